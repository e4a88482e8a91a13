#pragma once
#include "engine/scene/CurrentInstance.h"

class Enemy;
class EffectManager;
class Player;

/// The run's factors on enemies and on the hits they take; neutral outside a run.
struct EnemyFactors {
  float enemySpeed = 1;
  float enemyHP = 1;
  float damageAdjust = 1;
  float vampiric = 0;
  float criticalDamage = 1;
  float knuckBackAdjust = 1;
  int criticalProbability = 0;
};

/// What an enemy needs of the run it fights in: the run's factors, the player its hits heal, the
/// effects it shows, and where its death is reported. The run driver implements it and names
/// itself the current run (Current, SetCurrent) when it starts; enemies never see the driver.
class EnemyRun : public tw::CurrentInstance<EnemyRun> {
 public:
  virtual ~EnemyRun() = default;

  virtual EnemyFactors FactorsForEnemies() const = 0;
  /// The run's player, if there is one.
  virtual Player* PlayerOfRun() const = 0;
  /// The run's effect maker (fire hits, blood), if there is one.
  virtual EffectManager* EffectsOfRun() const = 0;
  /// A killed enemy starts to fade: its gem drops.
  virtual void GenerateExp(Enemy* e) = 0;
  /// A killed enemy has faded: it goes back to its pool.
  virtual void MonsterDead(Enemy* e) = 0;
  /// An enemy touches the player, just before the hit lands: the run keeps its kind as the
  /// cause of a fall that hit brings.
  virtual void PlayerTouchedBy(const Enemy& e) = 0;
};
