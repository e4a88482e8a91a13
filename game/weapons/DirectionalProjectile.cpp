/*
 * Flight runs on a clock that each aiming call restarts. SetDelay parks the projectile until its
 * Invoke aims it, SetDirection stores a unit direction and clears the delay, and Update then
 * chooses between out-and-back, homing and straight motion. HitEnemy spends penetration and chain,
 * and can end the flight early.
 */
#include "game/weapons/DirectionalProjectile.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/Weapon.h"

float DirectionalProjectile::SetDelay(float d) {
  time_ = 0;
  delay_ = d;
  Invoke(&DirectionalProjectile::DelayedAngle, d);
  return 0;
}

void DirectionalProjectile::DelayedAngle() {
  const tw::Vector3 player = PlayerPosition();
  const tw::Vector3 own = transform().position();
  SetDirection(std::atan2(player.y - own.y, player.x - own.x));
}

float DirectionalProjectile::SetDirection(float a) {
  PlayProjectileClip();
  angle_ = a;
  dx = std::cos(a);
  dy = std::sin(a);
  time_ = 0;
  delay_ = 0;
  return a;
}

float DirectionalProjectile::SetDirection(tw::Vector2 v, float randomRangeRadian) {
  time_ = 0;
  // Straight up with a range of 0.1 gives an angle between about 1.47 and 1.67 radians.
  const float a = std::atan2(v.y, v.x) + tw::Random::Range(-randomRangeRadian, randomRangeRadian);
  SetDirection(a);
  delay_ = 0;
  return a;
}

void DirectionalProjectile::Deactivate() { Projectile::Deactivate(); }

void DirectionalProjectile::HitEnemy(tw::GameObject& enemy) {
  // A count that starts at 0 skips this block, so such a projectile is not used up by hits. With
  // 2, the first hit leaves 1 and the second ends the flight.
  if (currentPenetrate >= 1) {
    currentPenetrate -= 1;
    if (currentPenetrate == 0) {
      currentPenetrate = penetrate;
      Deactivate();
    }
  }
  (void)enemy;
  if (chain >= 1) {
    // Lowered before the call, so a chain of 2 is already 1 when ChainAction runs.
    chain -= 1;
    if (Weapon* w = manager.Get()) w->ChainAction(*this, {0, 0});
  }
}

void DirectionalProjectile::Move(float sign) {
  const float step = tw::Time::deltaTime * speed * sign;
  const tw::Vector3 p = transform().localPosition();
  transform().SetLocalPosition({p.x + dx * step, p.y + dy * step, p.z});
}

void DirectionalProjectile::Update() {
  time_ += tw::Time::deltaTime;
  if (time_ <= delay_) return;
  if (comeback) {
    // With a duration of 3 it flies out until second 1, hangs until second 2, then returns.
    if (time_ < duration / 3) {
      Move(1);
    } else if (time_ > 2 * duration / 3) {
      Move(-1);
    }
  } else if (followPlayer) {
    const tw::Vector3 player = PlayerPosition();
    const tw::Vector3 own = transform().position();
    SetDirection(tw::Vector2{player.x - own.x, player.y - own.y}, 0);
    Move(1);
  } else {
    Move(1);
  }
}
