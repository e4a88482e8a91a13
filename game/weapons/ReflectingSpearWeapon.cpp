/*
 * Throws bouncing spears in a self-renewing cycle. Start schedules the first activation; each one
 * starts the Throw coroutine and schedules its successor, so throwing and timing run side by side.
 * Movement is left to the projectiles.
 */
#include "game/weapons/ReflectingSpearWeapon.h"

#include "engine/core/Random.h"
#include "game/weapons/WeaponAudioClip.h"

void ReflectingSpearWeapon::Awake() {
  kind = WeaponKind::ReflectingSpear;
  InitializeSpawnPool(kPoolSize);
}

void ReflectingSpearWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void ReflectingSpearWeapon::Activate() {
  StartCoroutine(Throw());
  // A duration of zero or less ends the cycle after this activation.
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void ReflectingSpearWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine ReflectingSpearWeapon::Throw() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  if (upgraded) {
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    for (int i = 0; i < projectileNumber; ++i) ActivateProjectile(duration + tw::Random::Range(0.1f, 1.0f), this);
  } else {
    for (int i = 0; i < projectileNumber; ++i) {
      // With cool 3 and three spears the wait is 0.99 s, so the last leaves at about 2.97 s, just
      // before the next activation.
      co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
      ActivateProjectile(duration, this);
    }
  }
}

// Levels without a case still count but change no stats.
int ReflectingSpearWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(5);
      break;
    case 3:
    case 5:
      ProjectileNumberUpdate(1);
      AreaUpdate(0.2f);
      break;
    case 4:
    case 7:
      ProjectileSpeedUpdate(0.2f);
      DamageUpdate(10);
      break;
    case 6:
      ProjectileDurationAdjust(0.3f);
      DamageUpdate(10);
      break;
    default:
      break;
  }
  return level;
}
