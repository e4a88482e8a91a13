#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// One finished run as the profile's history keeps it (RunHistory): what was played, how it
/// ended, what the player held and how the run went minute by minute.
struct RunRecord {
  /// The history's own number of the record; 0 before it is stored.
  int64_t id = 0;
  /// When the run was booked, UTC, "2027-01-04T01:59:01Z".
  std::string date;
  /// Character and map codes ("Priestess", "Moor").
  std::string character;
  std::string map;
  bool hard = false;
  /// Seconds survived.
  float seconds = 0;
  int level = 1;
  int kills = 0;
  /// Gold earned in the run, without and with the clear bonus.
  int gold = 0;
  int goldWithBonus = 0;
  bool cleared = false;
  /// The player fell with no revive left (a run neither cleared nor lost was stopped short: a
  /// simulation's time ran out).
  bool dead = false;
  /// The enemy kind of the last hit of a lost run; empty for a cleared one or when unknown.
  std::string killedBy;
  /// The UTC day of a daily run ("2027-01-04"); empty for other runs.
  std::string daily;
  /// The day's first attempt, the one that counts; later ones are practice.
  bool dailyCounts = false;
  /// The file name of the run's replay in the profile folder; empty when none was written.
  std::string replay;
  /// The mods the run played with as a player reads them ("Fen 1.0.0, Moss 2.1") and the set's
  /// hash; both empty for a run without mods.
  std::string mods;
  std::string modSet;

  /// A weapon held at the end, with the damage its form dealt in the run.
  struct Weapon {
    int kind = 0;
    bool ult = false;
    int level = 1;
    float damage = 0;
  };
  std::vector<Weapon> weapons;
  struct Relic {
    int kind = 0;
    int level = 1;
  };
  std::vector<Relic> relics;
  /// The run clock at each level-up, in order.
  std::vector<float> levelUps;
  /// Enemies killed in each minute of the run.
  std::vector<int> killsPerMinute;
  /// Damage of one weapon form in each minute of the run.
  struct Damage {
    int kind = 0;
    bool ult = false;
    std::vector<float> perMinute;
  };
  std::vector<Damage> damage;

  /// The level reached by the run clock `seconds` (1 before the first level-up).
  int LevelAt(float seconds) const;
  /// The damage of every form over the whole run.
  float TotalDamage() const;
};
