/*
 * Spreads an activation over the cool-down in a coroutine and flips the cross once its last four
 * has left.
 */
#include "game/weapons/GoldenStarWeapon.h"

#include <numbers>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine GoldenStarWeapon::Fours() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  for (int i = 0; i < projectileNumber; ++i) {
    // With 1 s and 4 fours each wait is 0.24 s, 0.96 s in all, just short of the cool-down.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    static constexpr float kUpright[4] = {0, 90, 180, 270};
    static constexpr float kTilted[4] = {40, 140, 220, 320};
    const float* cross = direction == 1 ? kUpright : kTilted;
    // Drawn once per four, so the arms keep their angles to each other.
    const float r = tw::Random::Range(-3.0f, 3.0f);
    for (int k = 0; k < 4; ++k) Throw(r + cross[k]);
  }
  direction = 1 - direction;
}

void GoldenStarWeapon::Throw(float degrees) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(degrees * std::numbers::pi_v<float> / 180.0f);
}
