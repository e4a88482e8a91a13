#pragma once
#include "game/weapons/Projectile.h"

/// A cloud of poison drifting away from the player along the way they walk, spread a little.
class ItemPoisonProjectile : public Projectile {
 public:
  /// Half the spread, in radians, around the walking direction.
  static constexpr float kSpread = 0.35f;

  float angle() const { return angle_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float angle_ = 0;
  float dx_ = 1;
  float dy_ = 0;
};
