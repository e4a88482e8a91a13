#pragma once
#include "engine/core/Math.h"
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Two blasts per activation: `projectileNumber` pellets forward, spread up to 45 degrees either
/// side of where the player faces, and half a cool-down later as many backwards. Each pellet
/// lives `duration` give or take 0.05 s, so a blast frays out rather than vanishing at once. The
/// first blast comes 0.5 s after the weapon starts.
class ShotgunWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 40;
  ShotgunWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::ShotGun}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Blasts(); }

 protected:
  /// Starts a pair of blasts; a pair under way when the cycle stops still finishes.
  void Fire() override { StartCoroutine(Blasts()); }

 private:
  tw::Routine Blasts();
  void Blast(tw::Vector2 direction);
};
