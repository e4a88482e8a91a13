#include "game/weapons/SickleWeapon.h"

#include "engine/scene/GameObject.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

void SickleWeapon::Awake() { InitializeSpawnPool(kPoolSize); }

void SickleWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void SickleWeapon::Activate() {
  StartCoroutine(Volley());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void SickleWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine SickleWeapon::Volley() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  // The number and the lifetime are read afresh at every blade: a level-up in the middle of a
  // volley shows at once.
  for (int i = 0; i < projectileNumber; ++i) {
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      if (auto* c = o->GetComponent<CircularProjectile>()) c->SetDirection(WeaponRun::Facing());
    }
    co_await tw::WaitForSeconds{projectileNumber > 0 ? duration / static_cast<float>(projectileNumber) : 0.0f};
  }
}

int SickleWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
    case 5:
      ProjectileNumberUpdate(1);
      break;
    case 3:
    case 6:
      DamageUpdate(5);
      AreaUpdate(0.2f);
      break;
    case 4:
      ProjectileDurationAdjust(-0.2f);
      DamageUpdate(5);
      break;
    case 7:
      ProjectileDurationAdjust(-0.2f);
      ProjectileNumberUpdate(1);
      break;
    default:
      break;
  }
  return level;
}
