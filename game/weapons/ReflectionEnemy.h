#pragma once
#include "game/weapons/Weapon.h"

/// A plain shooter: every `cool` seconds one projectile flies off in a random whole-degree
/// direction (its projectile chooses). Kind, numbers and projectiles all come from its
/// template; it has no sound and no level table. The first shot leaves `cool` seconds after it
/// starts.
class ReflectionEnemy : public Weapon {
 public:
  static constexpr int kPoolSize = 10;
  ReflectionEnemy() : Weapon(Cycle{.poolSize = kPoolSize, .setUpAtStart = true, .firstAfterCool = true}) {}
};
