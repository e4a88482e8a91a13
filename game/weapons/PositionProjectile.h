#pragma once
#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"
#include "game/weapons/Projectile.h"

/// The bouncing bomb: handed out, it hops along a straight line to the point given to
/// SetDestination in three hops of shrinking height, lands after 1 / speed seconds and explodes
/// there, hurting for `duration` seconds with its after-particles playing. In flight its
/// collider is off. Its penetration takes no part of the run's stat sheet.
class PositionProjectile : public Projectile {
 public:
  static constexpr int bounce = 3;
  static constexpr float amp = 0.4f;
  static constexpr float elast = 0.8f;

  tw::Vector3 dest;
  /// World units a second along the line.
  float dx = 0;
  float dy = 0;
  float activatedTime = 0;
  /// The point on the straight line under the hopping bomb.
  tw::Vector3 linePosition;
  tw::Ref<tw::ParticleSystem> afterParticle;
  bool bouncing = false;
  TW_SETTINGS_WITH_BASE(Projectile, afterParticle)

  void Activate(float _duration, Weapon* manager) override;
  /// Sets off towards `destination` (world): it lands there after 1 / speed seconds.
  void SetDestination(tw::Vector2 destination);
  void Explode();

  /// Height of the hop `activatedTime` seconds after setting off at `speed`.
  static float HopHeight(float activatedTime, float speed);

 protected:
  void Update() override;
};
