// What the run's actors read of the run driver, each through its own narrow interface (the
// enemies', the weapons', the player's, the pickups' and the panels'), so that none of them
// includes the driver. The driver names itself the current run of every one as it starts.
#include "engine/scene/GameObject.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/run/GameManager.h"

void GameManager::LinkActors() {
  DataManager::Instance().gameManager = this;
  EnemyRun::SetCurrent(this, *this);
  WeaponRun::SetCurrent(this, *this);
  PlayerRun::SetCurrent(this, *this);
  PickupRun::SetCurrent(this, *this);
  PanelRun::SetCurrent(this, *this);
}

// ---- enemies ----

EnemyFactors GameManager::FactorsForEnemies() const {
  EnemyFactors f;
  f.enemySpeed = enemySpeed;
  f.enemyHP = enemyHP;
  f.damageAdjust = damageAdjust;
  f.vampiric = vampiric;
  f.criticalDamage = criticalDamage;
  f.knuckBackAdjust = knuckBackAdjust;
  f.criticalProbability = criticalProbability;
  return f;
}

// ---- weapons and projectiles ----

WeaponFactors GameManager::FactorsForWeapons() const {
  WeaponFactors f;
  f.coolAdjust = coolAdjust;
  f.projectileNumber = projectileNumber;
  f.projectileSize = projectileSize;
  f.projectileSpeed = projectileSpeed;
  f.projectileDuration = projectileDuration;
  f.penetrateAdjust = penetrateAdjust;
  return f;
}

tw::Vector2 GameManager::FacingOfPlayer() const {
  const Player* p = player.Get();
  return p != nullptr ? tw::Vector2{p->lastDirection.x, p->lastDirection.y} : tw::Vector2{1, 0};
}

tw::Vector3 GameManager::HolderPosition() const {
  return playerParent ? playerParent->transform().position() : tw::Vector3{};
}

// ---- the player ----

PlayerFactors GameManager::FactorsForPlayer() const {
  PlayerFactors f;
  f.damageGot = damageGot;
  f.playerArmor = playerArmor;
  return f;
}

tw::GameObject* GameManager::LentWeapon() const { return poisonWeapon.Get(); }

// ---- panels ----

RunSheet GameManager::SheetOfRun() const {
  RunSheet s;
  s.damageAdjust = damageAdjust;
  s.coolAdjust = coolAdjust;
  s.projectileSize = projectileSize;
  s.projectileNumber = projectileNumber;
  s.projectileDuration = projectileDuration;
  if (const Player* p = player.Get()) s.speed = p->speed;
  s.playerArmor = playerArmor;
  s.damageGot = damageGot;
  s.heal = heal;
  s.luck = luck;
  s.goldAdjust = goldAdjust;
  return s;
}

int GameManager::RestOf(Allowance allowance) const {
  switch (allowance) {
    case Allowance::Reroll:
      return rerollRest;
    case Allowance::Skip:
      return skipRest;
    case Allowance::Revive:
      return reviveRest;
    case Allowance::AdContinue:
      return adContinueRest;
  }
  return 0;
}

void GameManager::UseOne(Allowance allowance) {
  switch (allowance) {
    case Allowance::Reroll:
      rerollRest -= 1;
      break;
    case Allowance::Skip:
      skipRest -= 1;
      break;
    case Allowance::Revive:
      reviveRest -= 1;
      break;
    case Allowance::AdContinue:
      adContinueRest -= 1;
      break;
  }
}
