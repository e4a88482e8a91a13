/*
 * Drops bolts one by one from a coroutine, reading the player's position afresh for each.
 */
#include "game/weapons/LightningWeapon.h"

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine LightningWeapon::Strikes() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  for (int i = 0; i < projectileNumber; ++i) {
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      // The weapon rides on the player's holder: its position is the player's.
      const tw::Vector3 player = transform().position();
      // Each axis is drawn separately, so the area is a square and a corner lies farther away than
      // `range`.
      const tw::Vector3 at{player.x + tw::Random::Range(-range, range), player.y + tw::Random::Range(-range, range),
                           0};
      o->transform().SetPosition(at);
      if (upgraded) {
        // The vector runs from bolt to player, with no random turn.
        if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection({player.x - at.x, player.y - at.y}, 0);
      }
    }
    // With 2 s and 4 strikes the gap is 0.25 s.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) * 0.5f};
  }
}
