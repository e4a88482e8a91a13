/*
 * Throws opposed pairs of crosses from a coroutine, then lets the subclass turn the axis for the
 * next activation.
 */
#include "game/weapons/CrossPairWeapon.h"

#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine CrossPairWeapon::Pairs() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  for (int i = 0; i < projectileNumber; ++i) {
    // The wait comes before the throw: with cool 2 and four pairs they leave about 0.49 s apart,
    // the last near 1.96 s, just inside the cool-down.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    Throw(angle);
    Throw(angle + 180);
  }
  TurnAfterPairs();
}

void CrossPairWeapon::Throw(float degrees) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(degrees * std::numbers::pi_v<float> / 180.0f);
}
