#include "game/weapons/FairyExplosionWeapon.h"

#include <cmath>
#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/WeaponAudioClip.h"

void FairyExplosionWeapon::Start() {
  kind = WeaponKind::FairyExplosion;
  InitializeSpawnPool(kPoolSize);
  Invoke(&Weapon::Activate, 0.5f);
}

void FairyExplosionWeapon::Activate() {
  StartCoroutine(Lap());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void FairyExplosionWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine FairyExplosionWeapon::Lap() {
  angle = 0;
  // The ring is spaced by the count the hand-outs will use, also on the first lap and on the
  // first lap after the count has grown.
  projectileNumber = originProjectileNumber + WeaponRun::Factors().projectileNumber;
  for (int i = 0; i < projectileNumber; ++i) {
    angle += 2 * std::numbers::pi_v<float> / static_cast<float>(projectileNumber);
    if (WeaponAudioClip* clip = audioClip()) clip->PlayProjectileClip(upgraded);
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      // The weapon rides on the player's holder: its position is the player's.
      const tw::Vector3 player = transform().position();
      o->transform().SetPosition({player.x + range * std::cos(angle), player.y + range * std::sin(angle), 0});
    }
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber)};
  }
}

int FairyExplosionWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(3);
      ActivateCoolTimeUpdate(-1);
      break;
    case 3:
      DamageUpdate(3);
      AreaUpdate(0.2f);
      break;
    case 4:
      ProjectileNumberUpdate(2);
      ActivateCoolTimeUpdate(-1);
      break;
    case 5:
      DamageUpdate(3);
      ProjectileDurationAdjust(0.1f);
      break;
    case 6:
      ActivateCoolTimeUpdate(-1);
      ProjectileDurationAdjust(0.15f);
      break;
    case 7:
      DamageUpdate(10);
      ActivateCoolTimeUpdate(-1);
      break;
    default:
      break;
  }
  return level;
}
