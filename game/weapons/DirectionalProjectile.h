#pragma once
#include "engine/core/Math.h"
#include "game/weapons/Projectile.h"

/// Straight flight along (dx, dy) at `speed`. With `comeback` it flies out for the first third
/// of its lifetime, hangs for the second and flies back for the last (relative to the weapon,
/// so it returns to where the player is); with `followPlayer` it re-aims at the player every
/// frame. SetDelay holds it still and then aims it at where the player is at that moment.
class DirectionalProjectile : public Projectile {
 public:
  float dx = 0;
  float dy = 0;
  bool comeback = false;
  bool followPlayer = false;
  TW_SETTINGS_WITH_BASE(Projectile, comeback, followPlayer)

  /// Holds still for `d` seconds, then aims at the player (DelayedAngle). Returns 0.
  float SetDelay(float d);
  void DelayedAngle();
  /// Flies at `angle` (radians) from now on and plays the weapon's projectile clip.
  float SetDirection(float angle);
  /// Flies along `v` turned by a random angle within +-randomRangeRadian; returns that angle.
  float SetDirection(tw::Vector2 v, float randomRangeRadian);
  void Deactivate() override;
  void HitEnemy(tw::GameObject& enemy) override;

  float angle() const { return angle_; }
  float time() const { return time_; }

 protected:
  void Update() override;

 private:
  void Move(float sign);
  float angle_ = 0;
  float time_ = 0;
  float delay_ = 0;
};
