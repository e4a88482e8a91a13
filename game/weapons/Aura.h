#pragma once
#include "game/weapons/Whip.h"

/// The plain lightning circle: every `cool` seconds one circle of lifetime `duration` round the
/// player, without chaining, sound or level table (levels only count). The first circle comes
/// `cool` seconds after the weapon starts: the plain whip's cycle with the lightning circle's
/// kind.
class Aura : public Weapon {
 public:
  static constexpr int kPoolSize = Whip::kPoolSize;
  Aura() : Weapon(Whip::PlainCycle(WeaponKind::CircleLightning)) {}
};
