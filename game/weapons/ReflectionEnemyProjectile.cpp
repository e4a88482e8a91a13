/*
 * Draws a heading whenever the pooled object is enabled, then follows it unchanged, so a reused
 * object gets a new direction.
 */
#include "game/weapons/ReflectionEnemyProjectile.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

void ReflectionEnemyProjectile::OnEnable() {
  angle = static_cast<float>(tw::Random::Range(0, 360)) * tw::kDeg2Rad;
  dx = std::cos(angle);
  dy = std::sin(angle);
}

void ReflectionEnemyProjectile::Update() {
  const float step = tw::Time::deltaTime * speed;
  // Local coordinates make the path relative to the parent.
  const tw::Vector3 p = transform().localPosition();
  transform().SetLocalPosition({p.x + dx * step, p.y + dy * step, p.z});
}
