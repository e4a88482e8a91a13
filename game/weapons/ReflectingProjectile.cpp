/*
 * Flies a projectile whose heading is a unit vector drawn at activation. Every frame Update tests
 * the coming step against a box centred on the player's current position, reflects the heading
 * where the step would leave it, then moves.
 */
#include "game/weapons/ReflectingProjectile.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

void ReflectingProjectile::Activate(float _duration, Weapon* weapon) {
  Projectile::Activate(_duration, weapon);
  angle_ = tw::Random::Range(0.0f, 2 * tw::kPi);
  dx_ = std::cos(angle_);
  dy_ = std::sin(angle_);
}

void ReflectingProjectile::Turn() {
  // The angle comes from the reflected vector, since angle_ still holds the activation draw.
  const float a = std::atan2(dy_, dx_) + tw::Random::Range(-0.1f, 0.1f);
  dx_ = std::cos(a);
  dy_ = std::sin(a);
}

void ReflectingProjectile::Update() {
  const float dt = tw::Time::deltaTime;
  if (transform().childCount() > 0) {
    tw::Transform* spin = transform().GetChild(0);
    // 1440 degrees a second is four turns; fmod keeps the stored angle below 360.
    spin->SetLocalRotation(std::fmod(spin->localRotation() + 1440.0f * dt, 360.0f));
  }
  const tw::Vector3 player = PlayerPosition();
  const tw::Vector3 own = transform().position();
  // At most one axis reflects in a frame, x first.
  if (std::fabs(player.x - (own.x + dx_ * dt * speed)) > xRange) {
    dx_ = -dx_;
    Turn();
  } else if (std::fabs(player.y - (own.y + dy_ * dt * speed)) > yRange) {
    dy_ = -dy_;
    Turn();
  }
  transform().SetPosition({own.x + dx_ * dt * speed, own.y + dy_ * dt * speed, own.z});
}
