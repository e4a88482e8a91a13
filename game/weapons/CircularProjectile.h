#pragma once
#include "engine/core/Math.h"
#include "game/weapons/Projectile.h"

/// A loop relative to where it was launched: half a circle of radius originSpeed / pi a second
/// at the template speed, spinning as it goes. xRate, xAdjust, angleAdjust and angleRate bend the
/// loop; with angularTransform the loop is turned towards the direction given to SetDirection.
class CircularProjectile : public Projectile {
 public:
  bool angularTransform = false;
  float originX = 0;
  float originY = 0;
  float timeElapsed = 0;
  float xAdjust = 0;
  float xRate = 1;
  float angleAdjust = 0;
  float angleRate = 1;
  TW_SETTINGS_WITH_BASE(Projectile, angularTransform, xAdjust, xRate, angleAdjust, angleRate)

  /// Fixes the loop's orientation (atan2 of v) and its start at the current local position.
  /// Returns 0.
  float SetDirection(tw::Vector2 v);

  float angle() const { return angle_; }

 protected:
  void Update() override;
  float angle_ = 0;
};
