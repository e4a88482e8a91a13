#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Crosses thrown in back-to-back pairs: with the cool-time sound, `projectileNumber` pairs
/// leave one after another, `cool` / `projectileNumber` - 0.01 s apart, along `angle` and
/// `angle` + 180 degrees. The direction is turning 90 degrees after each activation, so the pairs alternate between the vertical and the horizontal axis.
/// The first pairs leave 0.5 s after the weapon starts.
class WoodenCrossWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 40;

  /// Direction of the current pairs, degrees; kept for the weapon's whole life.
  float angle = 90;
  TW_SETTINGS_WITH_BASE(Weapon, angle)

  void Activate() override;
  /// Stops the cycle; pairs under way still leave.
  void Deactivate() override;
  int LevelUp() override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  tw::Routine Pairs();
  void Throw(float degrees);
};
