#pragma once
#include "game/weapons/CrossPairWeapon.h"

/// Cross pairs mirrored after each activation, so they alternate between the 40/220 and the
/// -40/140 degree diagonals.
class XCrossWeapon : public CrossPairWeapon {
 public:
  XCrossWeapon() : CrossPairWeapon(WeaponKind::XCross, 40) {}

 protected:
  void TurnAfterPairs() override { angle = -angle; }
};
