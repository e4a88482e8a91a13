/*
 * Keeps a gem's picture in step with its worth: setExp replaces the worth, addExp adds to it, and
 * both finish in setColor.
 */
#include "game/pickups/EXP.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

int EXP::SpriteIndex(float e) {
  // The limits are inclusive: 2 gives 0, 2.5 and 15 give 1, and 16 gives 2.
  if (e <= kSmallMax) return 0;
  if (e <= kMediumMax) return 1;
  return 2;
}

void EXP::Awake() { sprite_ = gameObject().GetComponent<tw::SpriteRenderer>(); }

void EXP::Start() { kind = ItemKind::EXP; }

void EXP::setExp(float e) {
  exp = e;
  setColor();
}

void EXP::addExp(float e) {
  exp += e;
  setColor();
}

void EXP::setColor() {
  // Looked up here too, in case a worth is set before Awake has run.
  if (sprite_ == nullptr) sprite_ = gameObject().GetComponent<tw::SpriteRenderer>();
  const size_t i = static_cast<size_t>(SpriteIndex(exp));
  if (sprite_ != nullptr && i < expSprites.size()) sprite_->sprite = expSprites[i];
}
