/*
 * Repeats a strike: an activation with a positive duration schedules the next until Deactivate
 * cancels it.
 */
#include "game/weapons/Whip.h"

void Whip::Start() {
  kind = WeaponKind::Whip;
  InitializeSpawnPool(kPoolSize);
  Invoke(&Weapon::Activate, cool);
}

void Whip::Activate() {
  ActivateProjectile(duration, this);
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void Whip::Deactivate() { CancelInvoke(&Weapon::Activate); }
