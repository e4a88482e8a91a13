/*
 * Swaps a map tile's own image as it is selected or unselected and keeps its lock, flag and price
 * in step.
 */
#include "game/screens/MapSelectButton.h"

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "game/audio/AudioClips.h"

namespace {

// A missing image component or sprite leaves the tile as it was.
void ShowSprite(tw::GameObject& tile, const tw::Sprite* sprite) {
  if (auto* image = tile.GetComponent<tw::Image>(); image != nullptr && sprite != nullptr) image->sprite = sprite;
}

}  // namespace

void MapSelectButton::Select() {
  AudioClips::PlayCurrent("Click");
  ShowSprite(gameObject(), selectedSprite);
}

void MapSelectButton::Unselect() { ShowSprite(gameObject(), notSelectedSprite); }

void MapSelectButton::SetLocked(bool locked) {
  isUnlocked = !locked;
  if (tw::GameObject* l = lockObj.Get()) l->SetActive(locked);
  // The price is read here, so it must be set before this call.
  if (tw::Text* t = priceText.Get()) t->SetText(tw::Localization::Number(price));
}
