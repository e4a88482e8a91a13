/*
 * Aims a poison cloud once, when it is enabled, then moves it in a straight line, so a reused
 * cloud gets a fresh direction.
 */
#include "game/pickups/ItemPoisonProjectile.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/pickups/PickupRun.h"
#include "game/player/Player.h"

void ItemPoisonProjectile::OnEnable() {
  const PickupRun* run = PickupRun::Current();
  const Player* p = run != nullptr ? run->PlayerOfRun() : nullptr;
  const tw::Vector3 d = p != nullptr ? p->lastDirection : tw::Vector3{1, 0, 0};
  // Walking straight up gives about 1.57 radians, so the cloud leaves at between roughly 1.22 and
  // 1.92.
  angle_ = std::atan2(d.y, d.x) + tw::Random::Range(-kSpread, kSpread);
  dx_ = std::cos(angle_);
  dy_ = std::sin(angle_);
}

void ItemPoisonProjectile::Update() {
  const float step = tw::Time::deltaTime * speed;
  const tw::Vector3 at = transform().localPosition();
  transform().SetLocalPosition({at.x + dx_ * step, at.y + dy_ * step, at.z});
}
