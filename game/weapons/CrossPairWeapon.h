#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Crosses thrown in back-to-back pairs: with the cool-time sound, `projectileNumber` pairs
/// leave one after another, `cool` / `projectileNumber` - 0.01 s apart, along `angle` and
/// `angle` + 180 degrees. After each activation the kind turns `angle` its own way (TurnAfterPairs),
/// so its pairs alternate between two axes. The first pairs leave 0.5 s after the weapon starts.
class CrossPairWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 40;
  void PrepareRoutines() override { tw::Routine unstarted = Pairs(); }

  /// Direction of the current pairs, degrees; kept for the weapon's whole life.
  float angle = 0;
  TW_SETTINGS_WITH_BASE(Weapon, angle)

 protected:
  CrossPairWeapon(WeaponKind ownKind, float startAngle)
      : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = ownKind}), angle(startAngle) {}
  /// Starts the pairs; pairs under way when the cycle stops still leave.
  void Fire() override { StartCoroutine(Pairs()); }
  /// Moves `angle` on to the other axis once an activation's pairs have all left.
  virtual void TurnAfterPairs() = 0;

 private:
  tw::Routine Pairs();
  void Throw(float degrees);
};
