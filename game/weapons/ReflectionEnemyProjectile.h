#pragma once
#include "game/weapons/Projectile.h"

/// Straight flight in a random whole-degree direction drawn each time the object is enabled.
class ReflectionEnemyProjectile : public Projectile {
 public:
  float angle = 0;
  float dx = 1;
  float dy = 0;

 protected:
  void OnEnable() override;
  void Update() override;
};
