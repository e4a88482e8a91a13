/*
 * Runs a lash cycle that feeds itself: Start queues the first Activate, which takes a pooled
 * projectile, turns it and queues the next call while duration is positive.
 */
#include "game/weapons/Whip2.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "game/weapons/WeaponAudioClip.h"

void Whip2::Awake() {
  kind = WeaponKind::Whip;
  InitializeSpawnPool(kPoolSize);
}

void Whip2::Start() { Invoke(&Weapon::Activate, 0.5f); }

void Whip2::Activate() {
  angle += kTurnDegrees;
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  // When no projectile is handed out there is nothing to turn, yet the cycle goes on.
  if (tw::GameObject* o = ActivateProjectile(duration, this)) {
    tw::Transform& t = o->transform();
    // Kept within one turn so a long run never loses precision.
    t.SetLocalRotation(std::fmod(t.localRotation() + kTurnDegrees, 360.0f));
  }
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void Whip2::Deactivate() { CancelInvoke(&Weapon::Activate); }

int Whip2::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(5);
      ActivateCoolTimeUpdate(-0.1f);
      break;
    case 3:
      DamageUpdate(10);
      break;
    case 4:
      AreaUpdate(0.2f);
      break;
    case 5:
      ActivateCoolTimeUpdate(-0.1f);
      DamageUpdate(5);
      break;
    // Both levels take this step, so reaching 7 has added damage 20 and area 0.2 here.
    case 6:
    case 7:
      DamageUpdate(10);
      AreaUpdate(0.1f);
      break;
    default:
      break;
  }
  return level;
}
