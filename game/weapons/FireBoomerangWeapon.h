#pragma once
#include "game/weapons/Weapon.h"

/// A fan of fire boomerangs thrown at once, 25 degrees apart on either side of where the player
/// faces and none straight ahead: (N + 1) / 2 to one side, N / 2 to the other. They fly out and
/// come back as their template says. The kind comes from the template. The first throw comes
/// 0.5 s after the weapon starts.
class FireBoomerangWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 40;
  /// Degrees between neighbouring boomerangs of a fan.
  static constexpr float kStep = 25;

  FireBoomerangWeapon() : Weapon(Cycle{.poolSize = kPoolSize}) {}

 protected:
  void Fire() override;

 private:
  void Throw(float radians);
};
