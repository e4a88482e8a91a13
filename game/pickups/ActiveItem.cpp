/*
 * Runs a container from closed to broken open. Weapon contacts reach Damage, which wears HP down
 * until Reveal swaps the picture and renews the contact with the pickup radius. ResetItem closes
 * the container again for reuse, and isRevealed keeps an open one from taking further hits.
 */
#include "game/pickups/ActiveItem.h"

#include "engine/core/Random.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "game/pickups/PickupRun.h"
#include "game/weapons/Projectile.h"

void ActiveItem::Awake() {
  sprite_ = gameObject().GetComponent<tw::SpriteRenderer>();
  collider_ = gameObject().GetComponent<tw::CircleCollider>();
}

const tw::Sprite* ActiveItem::SpriteAt(int index) const {
  return index >= 0 && index < static_cast<int>(activeItemSprites.size()) ? activeItemSprites[static_cast<size_t>(index)]
                                                                            : nullptr;
}

void ActiveItem::Show(int index) {
  if (sprite_ != nullptr) sprite_->sprite = SpriteAt(index);
}

void ActiveItem::ResetItem() {
  isRevealed = false;
  isEating = false;
  // The kind is drawn while the container is still closed; its number doubles as the sprite index,
  // so GOLD (1) later shows activeItemSprites[1].
  kind = static_cast<ItemKind>(tw::Random::Range(static_cast<int>(ItemKind::GOLD), static_cast<int>(ItemKind::LAST)));
  Show(0);
  if (collider_ != nullptr) collider_->SetEnabled(true);
}

void ActiveItem::Reveal() {
  isRevealed = true;
  if (PickupRun* run = PickupRun::Current()) run->ContainerOpened();
  Show(static_cast<int>(kind));
  if (collider_ != nullptr) collider_->SetEnabled(false);
  // ItemCollider reacts only on entering and ignores a closed container, so one already inside the
  // radius needs its collider switched off and on again to be noticed.
  Invoke(&ActiveItem::ColliderOn, 0);
}

void ActiveItem::ColliderOn() {
  if (collider_ != nullptr) collider_->SetEnabled(true);
}

void ActiveItem::OnTriggerEnter(tw::CircleCollider& other) {
  if (isRevealed) return;
  tw::GameObject& o = other.gameObject();
  if (!o.CompareTag("Weapon")) return;
  Projectile* p = o.GetComponent<Projectile>();
  // The collider may sit on a child object, with the Projectile on its parent.
  if (p == nullptr && o.transform().parent() != nullptr) p = o.transform().parent()->gameObject().GetComponent<Projectile>();
  if (p == nullptr) return;
  // The projectile's penetration is not spent on a container.
  Damage(tw::Random::Range(p->damageMin, p->damageMax));
}

void ActiveItem::Damage(int amount) {
  if (isRevealed) return;
  HP -= amount;
  if (HP <= 0) Reveal();
}
