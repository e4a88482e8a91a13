/*
 * Fires two blasts per activation from a coroutine, half a cool-down apart.
 */
#include "game/weapons/ShotgunWeapon.h"

#include <numbers>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine ShotgunWeapon::Blasts() {
  Blast(WeaponRun::Facing());
  co_await tw::WaitForSeconds{cool * 0.5f};
  // Read again after the wait: if the player has turned round meanwhile, this blast goes the same
  // way as the first.
  const tw::Vector2 facing = WeaponRun::Facing();
  Blast({-facing.x, -facing.y});
}

void ShotgunWeapon::Blast(tw::Vector2 direction) {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  const int n = projectileNumber;
  for (int i = 0; i < n; ++i) {
    tw::GameObject* o = ActivateProjectile(duration + tw::Random::Range(-0.05f, 0.05f), this);
    if (o == nullptr) continue;
    if (auto* d = o->GetComponent<DirectionalProjectile>()) {
      // Up to 45 degrees to either side, a cone of 90.
      const float a = d->SetDirection(direction, std::numbers::pi_v<float> / 4);
      // The angle comes back in radians and is turned into degrees: pi / 2 becomes 90.
      o->transform().SetLocalRotation(a * 180.0f / std::numbers::pi_v<float>);
    }
  }
}
