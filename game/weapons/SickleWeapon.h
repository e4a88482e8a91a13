#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Blades that loop out in front of the player and back: the sickle, the scythe and the
/// butterfly blades, which differ only by their templates (the kind and the projectiles' loop).
/// Every `cool` seconds a volley: with the cool-time sound, `projectileNumber` blades leave one
/// after another, `duration` / `projectileNumber` seconds apart, each looping towards where the
/// player faces at its own launch. The first volley comes 0.5 s after the weapon starts.
class SickleWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 20;
  SickleWeapon() : Weapon(Cycle{.poolSize = kPoolSize}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Volley(); }

 protected:
  /// Starts a volley; a volley under way when the cycle stops still finishes.
  void Fire() override { StartCoroutine(Volley()); }

 private:
  tw::Routine Volley();
};
