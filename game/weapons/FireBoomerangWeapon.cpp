/*
 * Throws the whole fan within one call, turning the facing into an angle and handing out one
 * projectile per offset.
 */
#include "game/weapons/FireBoomerangWeapon.h"

#include <cmath>
#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}  // namespace

void FireBoomerangWeapon::Fire() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  // Copied so that both loops split the same count, whatever the hand-outs do to the member.
  const int n = projectileNumber;
  const tw::Vector2 facing = WeaponRun::Facing();
  const float base = std::atan2(facing.y, facing.x);
  // Five give -25, -50 and -75 degrees here, then +25 and +50 below.
  for (int i = 1; i <= (n + 1) / 2; ++i) Throw(base - static_cast<float>(i) * kStep * kDegToRad);
  for (int j = 1; j <= n / 2; ++j) Throw(base + static_cast<float>(j) * kStep * kDegToRad);
}

void FireBoomerangWeapon::Throw(float radians) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(radians);
}
