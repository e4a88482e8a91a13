#pragma once
#include <vector>

#include "engine/render/Sprite.h"
#include "game/pickups/Item.h"

namespace tw {
class CircleCollider;
class SpriteRenderer;
}  // namespace tw

/// A breakable container lying in the field. Weapons wear its health down; at 0 it breaks open
/// and shows what it held (gold, a magnet, a bomb, poison or meat), which is then picked up like a
/// gem. Containers are pooled (ActiveItemPool) and keep their health when reused, so a reused one
/// opens at the first hit.
class ActiveItem : public Item {
 public:
  /// Health of a new container object; not restored on reuse.
  int HP = 5;
  /// 0 the closed container; 1 to 5 the revealed GOLD, MAGNET, BOMB, POISON and MEAT.
  std::vector<const tw::Sprite*> activeItemSprites;
  TW_SETTINGS_WITH_BASE(Item, HP, activeItemSprites)

  /// Closed again with a fresh random content; the health stays as it was.
  void ResetItem();
  /// Broken open: shows its content and makes a fresh contact with a pickup radius it lies in.
  void Reveal();
  void ColliderOn();
  /// A weapon's hit of `amount`: at 0 health or less a closed container breaks open.
  void Damage(int amount);
  /// The picture of slot `index` of activeItemSprites, or null.
  const tw::Sprite* SpriteAt(int index) const;

 protected:
  void Awake() override;
  void OnTriggerEnter(tw::CircleCollider& other) override;

 private:
  void Show(int index);
  tw::SpriteRenderer* sprite_ = nullptr;
  tw::CircleCollider* collider_ = nullptr;
};
