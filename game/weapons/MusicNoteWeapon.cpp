/*
 * Activate starts one coroutine per stream and books the next stream on a separate timer. The
 * streams share `angle`, which stays fixed while notes leave and turns only after the last, so a
 * stream should be over before the next begins.
 */
#include "game/weapons/MusicNoteWeapon.h"

#include <numbers>

#include "engine/scene/GameObject.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/WeaponAudioClip.h"

void MusicNoteWeapon::Awake() {
  kind = WeaponKind::MusicNote;
  InitializeSpawnPool(kPoolSize);
}

void MusicNoteWeapon::Start() { Invoke(&Weapon::Activate, 0.5f); }

void MusicNoteWeapon::Activate() {
  StartCoroutine(Stream());
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void MusicNoteWeapon::Deactivate() { CancelInvoke(&Weapon::Activate); }

tw::Routine MusicNoteWeapon::Stream() {
  if (WeaponAudioClip* clip = audioClip()) clip->PlayNote();
  // The gap is read afresh before every note: a hand-out refreshes the count and the cool-down.
  for (int i = 0; i < projectileNumber; ++i) {
    // Waiting comes before each note, and the 0.01 s taken off ends the stream ahead of the next:
    // with `cool` 1.5 and 2 notes, they leave at 0.74 and 1.48 s.
    co_await tw::WaitForSeconds{cool / static_cast<float>(projectileNumber) - 0.01f};
    if (tw::GameObject* o = ActivateProjectile(duration, this)) {
      if (auto* d = o->GetComponent<DirectionalProjectile>()) d->SetDirection(angle * std::numbers::pi_v<float> / 180.0f);
    }
  }
  // The angle is not wrapped at 360, which the sine and cosine in SetDirection allow. A full turn
  // takes 8 streams, or 12 once evolved.
  angle += upgraded ? 30.0f : 45.0f;
}

int MusicNoteWeapon::LevelUp() {
  level += 1;
  switch (level) {
    case 2:
      ActivateCoolTimeUpdate(-0.2f);
      DamageUpdate(5);
      break;
    case 3:
      DamageUpdate(10);
      AreaUpdate(0.1f);
      break;
    case 4:
      PenetrationUpdate(1);
      DamageUpdate(5);
      break;
    case 5:
      ProjectileNumberUpdate(1);
      DamageUpdate(10);
      break;
    case 6:
      ActivateCoolTimeUpdate(-0.2f);
      DamageUpdate(10);
      break;
    case 7:
      AreaUpdate(0.1f);
      ProjectileNumberUpdate(1);
      break;
    default:
      break;
  }
  return level;
}
