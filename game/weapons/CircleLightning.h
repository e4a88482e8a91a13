#pragma once
#include "game/weapons/Weapon.h"

/// The lightning circle: every `cool` seconds one circle of lifetime `duration` round the
/// player. Evolved, each circle carries two chain charges: the first two enemies it touches each
/// get a copy of it, living half as long, at their position; copies do not chain. The first
/// circle comes 0.5 s after the weapon starts. No sound of its own.
class CircleLightning : public Weapon {
 public:
  static constexpr int kPoolSize = 5;
  /// Chain charges of an evolved circle.
  static constexpr int kUltChain = 2;

  CircleLightning()
      : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::CircleLightning, .setUpAtStart = true}) {}

  /// Drops a half-lived copy at `position` while `obj` still has a charge, and spends it.
  void ChainAction(Projectile& obj, tw::Vector2 position) override;

 protected:
  void Fire() override;
};
