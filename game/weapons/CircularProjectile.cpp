/*
 * Moves a projectile along a loop computed afresh each frame from the elapsed time, so position
 * errors do not build up. SetDirection must come after the projectile is placed, as it takes the
 * current local position for the origin.
 */
#include "game/weapons/CircularProjectile.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

float CircularProjectile::SetDirection(tw::Vector2 v) {
  angle_ = std::atan2(v.y, v.x);
  timeElapsed = 0;
  const tw::Vector3 p = transform().localPosition();
  originX = p.x;
  originY = p.y;
  return 0;
}

void CircularProjectile::Update() {
  const float dt = tw::Time::deltaTime;
  // Kept within one turn, so a pooled projectile's angle never loses precision.
  transform().SetLocalRotation(std::fmod(transform().localRotation() - 20.0f * 60.0f * dt, 360.0f));
  timeElapsed += dt;
  // At `speed` equal to originSpeed a full turn takes 2 s; twice the speed halves that and doubles
  // the radius.
  const float theta = timeElapsed * speed / originSpeed * tw::kPi - angleAdjust * tw::kPi;
  const float r = speed / tw::kPi;
  float x = originX + xRate * r * std::cos(theta) + r * xAdjust;
  float y = originY - r * std::sin(theta * angleRate);
  if (angularTransform) {
    const float c = std::cos(angle_);
    const float s = std::sin(angle_);
    const float rx = x * c - y * s;
    const float ry = x * s + y * c;
    x = rx;
    y = ry;
  }
  transform().SetLocalPosition({x, y, 0});
}
