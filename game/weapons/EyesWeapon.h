#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Eyes that circle the player. Every `cool` seconds a set of `projectileNumber` eyes leaves the
/// player one after another, `duration` / `projectileNumber` seconds apart, so the set spreads
/// evenly along one orbit, all turned towards where the player faced when the set began. The
/// first set comes 0.5 s after the weapon starts. Evolved, the eyes live twice as long and a new
/// set follows when the old one ends. No sound of its own.
class EyesWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 20;
  EyesWeapon() : Weapon(Cycle{.poolSize = kPoolSize}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Orbit(); }

  /// The base evolution, then the lifetime doubles and the cool-down becomes that lifetime.
  void Upgrade() override;

 protected:
  /// Starts a set; a set under way when the cycle stops still finishes.
  void Fire() override { StartCoroutine(Orbit()); }

 private:
  tw::Routine Orbit();
};
