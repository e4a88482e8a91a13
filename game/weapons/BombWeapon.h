#pragma once
#include "engine/schedule/Routine.h"
#include "game/weapons/Weapon.h"

/// Bombs lobbed at the nearest enemy: the `projectileNumber` bombs of one activation leave one
/// after another, `cool` / `projectileNumber` s apart, so they fill one cool-down. Each hops to
/// the run's nearest-enemy point and bursts there; before any enemy has been seen it bursts where
/// it was thrown. Evolved, every blast throws another bomb 2 units off in a random direction,
/// which throws one more: three blasts per bomb. The kind comes from the template; the first
/// bomb leaves 0.5 s after the weapon starts.
class BombWeapon : public Weapon {
 public:
  static constexpr int kPoolSize = 25;
  BombWeapon() : Weapon(Cycle{.poolSize = kPoolSize}) {}
  void PrepareRoutines() override { tw::Routine unstarted = Lob(); }

  /// A blast with chain left throws the next bomb of the chain.
  void ChainAction(Projectile& obj, tw::Vector2 position) override;

 protected:
  /// Starts lobbing; bombs of the activation under way when the cycle stops still leave.
  void Fire() override { StartCoroutine(Lob()); }

 private:
  tw::Routine Lob();
};
