/*
 * Hands out the spears from a coroutine, spaced out in the basic form and as one volley when
 * evolved.
 */
#include "game/weapons/ReflectingSpearWeapon.h"

#include "engine/core/Random.h"
#include "game/weapons/WeaponAudioClip.h"

tw::Routine ReflectingSpearWeapon::Throw() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  if (upgraded) {
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    // Each spear draws its own extra time, so a volley that leaves together doesn't vanish
    // together.
    for (int i = 0; i < projectileNumber; ++i) ActivateProjectile(duration + tw::Random::Range(0.1f, 1.0f), this);
  } else {
    for (int i = 0; i < projectileNumber; ++i) {
      co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
      ActivateProjectile(duration, this);
    }
  }
}
