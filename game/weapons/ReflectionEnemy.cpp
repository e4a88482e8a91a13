/*
 * Hands out one pooled projectile per activation and schedules the next while duration is above
 * zero.
 */
#include "game/weapons/ReflectionEnemy.h"

void ReflectionEnemy::Start() {
  InitializeSpawnPool(kPoolSize);
  Invoke(&Weapon::Activate, cool);
}

void ReflectionEnemy::Activate() {
  ActivateProjectile(duration, this);
  if (duration > 0) Invoke(&Weapon::Activate, cool);
}

void ReflectionEnemy::Deactivate() { CancelInvoke(&Weapon::Activate); }
