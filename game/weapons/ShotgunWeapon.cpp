#include "game/weapons/ShotgunWeapon.h"

#include <numbers>

#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

void ShotgunWeapon::Awake() {
  kind = WeaponKind::ShotGun;
  InitializeSpawnPool(kPoolSize);
}

void ShotgunWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void ShotgunWeapon::Activate() {
  StartCoroutine(Blasts());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void ShotgunWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine ShotgunWeapon::Blasts() {
  Blast(WeaponRun::Facing());
  co_await tw::WaitForSeconds{cool * 0.5f};
  const tw::Vector2 facing = WeaponRun::Facing();
  Blast({-facing.x, -facing.y});
}

void ShotgunWeapon::Blast(tw::Vector2 direction) {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  const int n = projectileNumber;
  for (int i = 0; i < n; ++i) {
    tw::GameObject* o = ActivateProjectile(duration + tw::Random::Range(-0.05f, 0.05f), this);
    if (o == nullptr) continue;
    if (auto* d = o->GetComponent<DirectionalProjectile>()) {
      const float a = d->SetDirection(direction, std::numbers::pi_v<float> / 4);
      o->transform().SetLocalRotation(a * 180.0f / std::numbers::pi_v<float>);
    }
  }
}

int ShotgunWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      ProjectileNumberUpdate(1);
      DamageUpdate(1);
      break;
    case 3:
      ProjectileNumberUpdate(1);
      ActivateCoolTimeUpdate(-0.2f);
      break;
    case 4:
      PenetrationUpdate(1);
      DamageUpdate(4);
      break;
    case 5:
      ProjectileDurationAdjust(0.1f);
      ActivateCoolTimeUpdate(-0.2f);
      break;
    case 6:
      ProjectileNumberUpdate(1);
      PenetrationUpdate(1);
      break;
    case 7:
      ProjectileDurationAdjust(0.2f);
      DamageUpdate(5);
      break;
    default:
      break;
  }
  return level;
}
