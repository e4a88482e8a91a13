#pragma once
#include "engine/core/Math.h"
#include "engine/scene/CurrentInstance.h"

/// The run's stat factors on weapons and their projectiles; neutral outside a run.
struct WeaponFactors {
  float coolAdjust = 1;
  int projectileNumber = 0;
  float projectileSize = 1;
  float projectileSpeed = 1;
  float projectileDuration = 1;
  int penetrateAdjust = 0;
};

/// What weapons and projectiles read of the run they fire in: its factors, where the player's
/// holder stands and which way the player faces, and the nearest enemy. The run driver
/// implements it and names itself the current run when it starts; weapons never see the driver
/// or the player.
class WeaponRun : public tw::CurrentInstance<WeaponRun> {
 public:
  virtual ~WeaponRun() = default;

  virtual WeaponFactors FactorsForWeapons() const = 0;
  /// The player's last movement step, (1, 0) when the run has no player.
  virtual tw::Vector2 FacingOfPlayer() const = 0;
  /// The world position of the player's holder (the player's), the origin without one.
  virtual tw::Vector3 HolderPosition() const = 0;
  /// The world position of the nearest enemy; (0, 0) means none.
  virtual tw::Vector2 ClosestEnemyPoint() const = 0;

  // The same for the current run, with the neutral answers outside a run.
  static WeaponFactors Factors() {
    const WeaponRun* run = Current();
    return run != nullptr ? run->FactorsForWeapons() : WeaponFactors{};
  }
  static tw::Vector2 Facing() {
    const WeaponRun* run = Current();
    return run != nullptr ? run->FacingOfPlayer() : tw::Vector2{1, 0};
  }
  static tw::Vector3 PlayerPosition() {
    const WeaponRun* run = Current();
    return run != nullptr ? run->HolderPosition() : tw::Vector3{};
  }
  static tw::Vector2 ClosestPoint() {
    const WeaponRun* run = Current();
    return run != nullptr ? run->ClosestEnemyPoint() : tw::Vector2{};
  }
};
