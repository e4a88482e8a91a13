#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Spears that bounce inside a box around the player, each setting off in a random direction.
/// With the cool-time sound, the `projectileNumber` spears of one activation leave one after
/// another, `cool` / `projectileNumber` - 0.01 s apart. Evolved, they all leave together after
/// one such interval and each lingers up to a second longer, for its own random time. The
/// first activation comes 0.5 s after the weapon starts.
class ReflectingSpearWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 25;
  ReflectingSpearWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::ReflectingSpear}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Throw(); }

 protected:
  /// Starts the throw; spears of the activation under way when the cycle stops still leave.
  void Fire() override { StartCoroutine(Throw()); }

 private:
  tw::Routine Throw();
};
