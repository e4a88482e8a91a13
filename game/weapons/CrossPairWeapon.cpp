/*
 * Throws pairs of projectiles in opposite directions, spread over one cool-down. Pairs waits
 * before each throw and calls TurnAfterPairs once the last pair has left.
 */
#include "game/weapons/CrossPairWeapon.h"

#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

void CrossPairWeapon::Awake() {
  kind = ownKind_;
  InitializeSpawnPool(kPoolSize);
}

void CrossPairWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void CrossPairWeapon::Activate() {
  StartCoroutine(Pairs());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void CrossPairWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine CrossPairWeapon::Pairs() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  for (int i = 0; i < projectileNumber; ++i) {
    // The 0.01 s taken off lets the pairs finish before the next activation: with `cool` 2 and
    // four pairs each wait is 0.49 s, 1.96 s in all.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    Throw(angle);
    Throw(angle + 180);
  }
  TurnAfterPairs();
}

void CrossPairWeapon::Throw(float degrees) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  // Angles are kept in degrees here, while SetDirection is given radians.
  if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(degrees * std::numbers::pi_v<float> / 180.0f);
}
