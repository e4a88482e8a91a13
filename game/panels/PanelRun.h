#pragma once
#include <string_view>
#include <vector>

#include "engine/scene/CurrentInstance.h"
#include "engine/scene/Object.h"
#include "game/profile/GameKinds.h"

class Player;
class Relic;
class RelicData;

/// What the in-run panels need of the run they stop: its player, what is left of its rerolls,
/// skips and revives, its gold, music and sound, its relics and the evolutions now due. The run
/// driver implements it and names itself the current run when it starts; panels never see the
/// driver.
/// The run's stat sheet as the panels show it (the same fields the run keeps).
struct RunSheet {
  float damageAdjust = 1;
  float coolAdjust = 1;
  float projectileSize = 1;
  int projectileNumber = 0;
  float projectileDuration = 1;
  /// The player's move speed.
  float speed = 1;
  int playerArmor = 0;
  float damageGot = 1;
  float heal = 0;
  float luck = 0;
  float goldAdjust = 1;
};

class PanelRun : public tw::CurrentInstance<PanelRun> {
 public:
  /// The run's allowances a panel spends: rerollRest, skipRest, reviveRest, adContinueRest.
  enum class Allowance { Reroll, Skip, Revive, AdContinue };

  virtual ~PanelRun() = default;

  /// The run's player, if there is one.
  virtual Player* PlayerOfRun() const = 0;
  /// What is left of an allowance.
  virtual int RestOf(Allowance allowance) const = 0;
  /// Spends one of an allowance (the panel has looked that one is left).
  virtual void UseOne(Allowance allowance) = 0;
  /// The run's gold factor, and gold chosen (times that factor).
  virtual float GoldFactor() const = 0;
  virtual void GetGold(int gold) = 0;
  /// A sound effect of the run by clip name, over whatever else sounds.
  virtual void PlaySound(std::string_view clip) = 0;
  virtual void ResumeMusic() = 0;
  virtual void StopMusic() = 0;
  /// The run's stat sheet now.
  virtual RunSheet SheetOfRun() const = 0;
  /// The sheet of the current run; the neutral one outside a run.
  static RunSheet Sheet() {
    const PanelRun* run = Current();
    return run != nullptr ? run->SheetOfRun() : RunSheet{};
  }
  /// The run's relic catalogue, if it has one.
  virtual RelicData* RelicDataOfRun() const = 0;
  /// Relics taken in the run, one object per take, in the order taken.
  virtual const std::vector<tw::Ref<Relic>>& OwnedRelics() const = 0;
  /// Applies a relic the chest granted (the evolution placeholder evolves its weapon).
  virtual void GetRelic(const Relic* r) = 0;
  /// A single-weapon evolution of `kind` may be offered now.
  virtual bool CanUpgradeWeapon(WeaponKind kind) const = 0;
  /// A two-weapon evolution into `kind` may be offered now.
  virtual bool CanUpgradeToThis(WeaponKind kind) const = 0;
  /// The player stands up again: the enemies pressing on it are thrown back, so the revive is a
  /// breath, not a return to where it fell.
  virtual void ClearAroundRevive() = 0;
};
