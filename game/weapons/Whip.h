#pragma once
#include "game/weapons/Weapon.h"

/// The plain whip: every `cool` seconds one strike of lifetime `duration`, placed at the player.
/// No sound and no level table of its own (levels only count). The first strike comes `cool`
/// seconds after the weapon starts. It is the base's plain cycle; the plain lightning circle,
/// Aura, runs the same cycle with its own kind.
class Whip : public Weapon {
 public:
  static constexpr int kPoolSize = 2;
  /// The plain cycle for a weapon of `ownKind`: pools built and kind set at start, the first
  /// shot `cool` seconds after it.
  static constexpr Cycle PlainCycle(WeaponKind ownKind) {
    return {.poolSize = kPoolSize, .ownKind = ownKind, .setUpAtStart = true, .firstAfterCool = true};
  }

  Whip() : Weapon(PlainCycle(WeaponKind::Whip)) {}
};
