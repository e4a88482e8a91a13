#pragma once
#include "game/weapons/Weapon.h"

/// The whip: every `cool` seconds one lash of lifetime `duration` across the player, with its
/// cool-time sound. Each hand-out turns the lash 30 degrees further about its own axis; a pooled
/// lash keeps its rotation, so with the pool of two the lashes alternate and sweep round.
/// The first lash comes 0.5 s after the weapon starts. Evolved, it lashes with the Ult strike.
class Whip2 : public Weapon {
 public:
  static constexpr int kPoolSize = 2;
  static constexpr float kTurnDegrees = 30;

  Whip2() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::Whip}) {}

  /// Counts up by 30 degrees at every activation.
  float angle = 0;

 protected:
  void Fire() override;
};
