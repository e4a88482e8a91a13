#pragma once
#include "game/weapons/CrossPairWeapon.h"

/// Cross pairs turning 90 degrees after each activation, so they alternate between the vertical
/// and the horizontal axis.
class WoodenCrossWeapon : public CrossPairWeapon {
 public:
  WoodenCrossWeapon() : CrossPairWeapon(WeaponKind::WoodenCross, 90) {}

 protected:
  void TurnAfterPairs() override { angle += 90; }
};
