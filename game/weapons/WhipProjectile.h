#pragma once
#include "game/weapons/Projectile.h"

/// A flickering strike: every 0.2 s it turns to a new random angle.
class WhipProjectile : public Projectile {
 public:
  float prevTime = 0;
  float passedTime = 0;

 protected:
  void Update() override;
};
