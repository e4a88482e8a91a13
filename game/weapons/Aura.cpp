/*
 * Repeats one lightning circle per cool-down: Activate schedules itself again as long as
 * `duration` is above zero.
 */
#include "game/weapons/Aura.h"

void Aura::Start() {
  kind = WeaponKind::CircleLightning;
  InitializeSpawnPool(kPoolSize);
  Invoke(&Weapon::Activate, cool);
}

void Aura::Activate() {
  ActivateProjectile(duration, this);
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void Aura::Deactivate() { CancelInvoke(&Weapon::Activate); }
