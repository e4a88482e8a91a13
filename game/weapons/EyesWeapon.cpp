#include "game/weapons/EyesWeapon.h"

#include "engine/scene/GameObject.h"
#include "game/weapons/CircularProjectile.h"

void EyesWeapon::Awake() { InitializeSpawnPool(kPoolSize); }

void EyesWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void EyesWeapon::Activate() {
  StartCoroutine(Orbit());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void EyesWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine EyesWeapon::Orbit() {
  const tw::Vector2 facing = WeaponRun::Facing();
  for (int i = 0; i < projectileNumber; ++i) {
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      o->transform().SetLocalPosition({0, 0, 0});
      if (auto* c = o->GetComponent<CircularProjectile>()) {
        c->angularTransform = true;
        c->SetDirection(facing);
      }
    }
    co_await tw::WaitForSeconds{projectileNumber > 0 ? duration / static_cast<float>(projectileNumber) : 0.0f};
  }
}

void EyesWeapon::Upgrade() {
  Weapon::Upgrade();
  duration = 2 * duration;
  originCool = duration;
}

int EyesWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      AreaUpdate(0.1f);
      ProjectileSpeedUpdate(0.05f);
      break;
    case 3:
    case 7:
      ProjectileNumberUpdate(1);
      DamageUpdate(5);
      break;
    case 4:
      AreaUpdate(0.1f);
      DamageUpdate(5);
      break;
    case 5:
      ProjectileSpeedUpdate(0.05f);
      ActivateCoolTimeUpdate(-0.1f);
      break;
    case 6:
      DamageUpdate(5);
      ActivateCoolTimeUpdate(-0.2f);
      break;
    default:
      break;
  }
  return level;
}
