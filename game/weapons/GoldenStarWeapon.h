#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Golden stars thrown in fours, the evolution of the wooden cross and the X cross: with the
/// cool-time sound, `projectileNumber` fours leave one after another, `cool` / `projectileNumber`
/// - 0.01 s apart. A four flies along an upright cross (0, 90, 180, 270 degrees) or a tilted one
/// (40, 140, 220, 320), all four turned by the same small random jitter of up to 3 degrees;
/// activations alternate between the two. The first four leave 0.5 s after the weapon starts.
class GoldenStarWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 80;
  GoldenStarWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::GoldenStar}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Fours(); }

  /// 1: the next activation throws the upright cross; 0: the tilted one.
  int direction = 1;
  TW_SETTINGS_WITH_BASE(Weapon, direction)

 protected:
  /// Starts the fours; fours under way when the cycle stops still leave.
  void Fire() override { StartCoroutine(Fours()); }

 private:
  tw::Routine Fours();
  void Throw(float degrees);
};
