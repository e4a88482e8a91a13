#pragma once
#include "game/weapons/Projectile.h"

/// Bounces inside a box of +-xRange by +-yRange that travels with the player, starting in a
/// random direction; each bounce turns it by up to 0.1 rad more. Its first child spins.
class ReflectingProjectile : public Projectile {
 public:
  float xRange = 6;
  float yRange = 5;
  TW_SETTINGS_WITH_BASE(Projectile, xRange, yRange)

  void Activate(float _duration, Weapon* manager) override;

  float dx() const { return dx_; }
  float dy() const { return dy_; }
  float angle() const { return angle_; }

 protected:
  void Update() override;

 private:
  void Turn();
  float angle_ = 0;
  float dx_ = 1;
  float dy_ = 0;
};
