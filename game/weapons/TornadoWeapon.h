#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Whirlwinds raised at the player that stand still for a second and then rush at where the
/// player is at that moment. The `projectileNumber` tornadoes of one activation rise one after
/// another over half a cool-down. Evolved, a tornado splits at its first hit into two half-size
/// ones that fly off at right angles to its path, one to each side; they split no further. The
/// first tornado rises 0.5 s after the weapon starts.
class TornadoWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 20;
  TornadoWeapon() : Weapon(Cycle{.poolSize = kPoolSize, .ownKind = WeaponKind::Tornado, .setUpAtStart = true}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Raise(); }

  /// An evolved tornado's first hit: sheds its two offspring.
  void ChainAction(Projectile& obj, tw::Vector2 position) override;

 protected:
  /// Starts raising; tornadoes of the activation under way when the cycle stops still rise.
  void Fire() override { StartCoroutine(Raise()); }

 private:
  tw::Routine Raise();
};
