/*
 * Fires one cloud per Activate, which queues its own next call until Deactivate cancels it.
 */
#include "game/pickups/ItemPoisonWeapon.h"

#include "game/weapons/WeaponAudioClip.h"

void ItemPoisonWeapon::Awake() {
  kind = WeaponKind::Last;
  InitializeSpawnPool(kPoolSize);
}

void ItemPoisonWeapon::Activate() {
  upgraded = false;
  ActivateProjectile(duration, this);
  // Activate is virtual, so the call through Weapon comes back to this override.
  Invoke(&Weapon::Activate, cool);
  if (WeaponAudioClip* clip = audioClip()) clip->PlayCoolTimeClip(false);
}

void ItemPoisonWeapon::Deactivate() { CancelInvoke(); }
