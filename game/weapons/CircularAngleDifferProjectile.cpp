#include "game/weapons/CircularAngleDifferProjectile.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

void CircularAngleDifferProjectile::Update() {
  const float dt = tw::Time::deltaTime;
  // Kept within one turn, so a pooled projectile's angle never loses precision.
  transform().SetLocalRotation(std::fmod(transform().localRotation() - 20.0f * 40.0f * dt, 360.0f));
  timeElapsed += dt;
  const float theta = timeElapsed * speed / 2.5f / originSpeed * tw::kPi - angleAdjust * tw::kPi;
  const float k = speed / tw::kPi / 3 / 1.5f;
  const tw::Vector3 player = PlayerPosition();
  // The first x term carries no factor k, the first y term does: the curve is wider than tall.
  transform().SetPosition({player.x + 2 * std::cos(3 * theta) + 5 * k * std::cos(2 * theta),
                           player.y - 2 * k * std::sin(3 * theta) + 5 * k * std::sin(2 * theta), 0});
}
