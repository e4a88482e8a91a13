#pragma once
#include "game/weapons/CircularProjectile.h"

/// A rose curve around the player's current position (not the launch point), spinning slower
/// than its parent class. Only the per-frame movement differs.
class CircularAngleDifferProjectile : public CircularProjectile {
 protected:
  void Update() override;
};
