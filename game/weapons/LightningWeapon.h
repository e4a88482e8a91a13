#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Bolts called down at random points around the player: with the cool-time sound, the
/// `projectileNumber` strikes of one activation fall one after another, filling half a
/// cool-down, each within `range` of the player on both axes. Evolved, every bolt then races
/// towards where the player stood when it struck. The first strike falls 0.5 s after the weapon
/// starts.
class LightningWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 20;
  LightningWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::Lightning, .setUpAtStart = true}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Strikes(); }

  float range = 8;
  TW_SETTINGS_WITH_BASE(Weapon, range)

 protected:
  /// Starts the strikes; strikes of the activation under way when the cycle stops still fall.
  void Fire() override { StartCoroutine(Strikes()); }

 private:
  tw::Routine Strikes();
};
