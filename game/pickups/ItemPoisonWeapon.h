#pragma once
#include "game/weapons/Weapon.h"

/// The poison item's weapon, lent to the player for a few seconds (Player.AddItemWeapon): every
/// `cool` seconds it spits one cloud of poison the way the player walks. Its kind is Last, so it
/// keeps no damage record and shows no HUD icon.
class ItemPoisonWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 30;
  int PoolSize() const override { return kPoolSize; }

  void Activate() override;
  void Deactivate() override;

 protected:
  void Awake() override;
};
