#include "game/weapons/XCrossWeapon.h"

#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

void XCrossWeapon::Awake() {
  kind = WeaponKind::XCross;
  InitializeSpawnPool(kPoolSize);
}

void XCrossWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void XCrossWeapon::Activate() {
  StartCoroutine(Pairs());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void XCrossWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine XCrossWeapon::Pairs() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(upgraded);
  for (int i = 0; i < projectileNumber; ++i) {
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    Throw(angle);
    Throw(angle + 180);
  }
  angle = -angle;
}

void XCrossWeapon::Throw(float degrees) {
  tw::GameObject* o = ActivateProjectile(duration, this);
  if (o == nullptr) return;
  if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(degrees * std::numbers::pi_v<float> / 180.0f);
}

int XCrossWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      DamageUpdate(5);
      PenetrationUpdate(1);
      break;
    case 3:
      ProjectileNumberUpdate(1);
      break;
    case 4:
      DamageUpdate(10);
      AreaUpdate(0.2f);
      break;
    case 5:
      ProjectileNumberUpdate(1);
      DamageUpdate(5);
      break;
    case 6:
      DamageUpdate(10);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    case 7:
      PenetrationUpdate(2);
      ActivateCoolTimeUpdate(-0.05f);
      break;
    default:
      break;
  }
  return level;
}
