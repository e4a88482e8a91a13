#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Fairy bursts set off one by one on a ring of radius `range` around the player: the
/// `projectileNumber` bursts of one activation are evenly spaced, go counter-clockwise from the
/// angle 2 pi / N and fill one cool-down; each comes with its sound and moves with the player.
/// It never evolves. The first burst comes 0.5 s after the weapon starts.
class FairyExplosionWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 40;
  FairyExplosionWeapon()
      : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::FairyExplosion, .setUpAtStart = true}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Lap(); }

  float range = 3.5f;
  /// The angle of the latest burst in radians; back to 0 at every activation.
  float angle = 0;
  TW_SETTINGS_WITH_BASE(Weapon, range, angle)

 protected:
  /// Starts a lap; the lap under way when the cycle stops is finished.
  void Fire() override { StartCoroutine(Lap()); }

 private:
  tw::Routine Lap();
};
