#include "game/weapons/WoodenCrossWeapon.h"

#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

void WoodenCrossWeapon::Awake() {
  kind = WeaponKind::WoodenCross;
  InitializeSpawnPool(kPoolSize);
}

void WoodenCrossWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void WoodenCrossWeapon::Activate() {
  StartCoroutine(Pairs());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void WoodenCrossWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine WoodenCrossWeapon::Pairs() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  for (int i = 0; i < projectileNumber; ++i) {
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    Throw(angle);
    Throw(angle + 180);
  }
  angle += 90;
}

void WoodenCrossWeapon::Throw(float degrees) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(degrees * std::numbers::pi_v<float> / 180.0f);
}

int WoodenCrossWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(5);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    case 3:
      DamageUpdate(5);
      PenetrationUpdate(1);
      break;
    case 4:
      ProjectileNumberUpdate(1);
      break;
    case 5:
      DamageUpdate(10);
      AreaUpdate(0.2f);
      break;
    case 6:
      PenetrationUpdate(2);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    case 7:
      ProjectileNumberUpdate(1);
      DamageUpdate(10);
      break;
    default:
      break;
  }
  return level;
}
