#pragma once
#include "game/weapons/Weapon.h"

/// Daggers thrown all at once along where the player faces, each scattered within `area` of the
/// player. From three daggers on, some go backwards: of N daggers, (N + 2) / 2 fly forward and
/// (N - 1) / 2 back. The first throw comes 0.5 s after the weapon starts.
class DaggerWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 25;
  DaggerWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::Dagger}) {}

 protected:
  void Fire() override;

 private:
  void Throw(tw::Vector2 direction);
};
