#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/profile/GameKinds.h"
#include "game/relics/Relic.h"

/// Loot of one run, counted for the simulator's report.
struct LootCounts {
  int boxesDropped = 0;
  int boxesOpened = 0;
  int gemsDropped = 0;
  int gemsCollected = 0;
  int containersOpened = 0;
  std::array<int, 7> itemsUsed{};  // by item kind, LAST included
  /// The run clock at each level-up, in order.
  std::vector<float> levelUpTimes;
  /// The run clock at each fall to 0 health, revived or not, in order.
  std::vector<float> deathTimes;
  /// Beside each fall, the enemy kind (its template's name, "Undead102") whose touch it was.
  std::vector<std::string> deathCauses;
};

/// What the player held when the run was last cleared or lost (or asked for the report), for
/// the simulator's report once the scene is gone.
struct RunSnapshot {
  struct HeldWeapon {
    WeaponKind kind;
    int level;
    bool upgraded;
  };
  struct OwnedRelicLevel {
    RelicKind kind;
    int level;
  };
  std::vector<HeldWeapon> weapons;
  /// One entry per take, in order; the first of a kind carries the number of takes.
  std::vector<OwnedRelicLevel> relics;
  LootCounts loot;
};
