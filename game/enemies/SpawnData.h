#pragma once
#include <string>

/// One entry of a stage schedule: at `time` seconds of run time, `number` enemies of the named
/// template enter, either one by one around the player or as one group sweeping across.
/// `EnemySpawner` re-exports it as `EnemySpawner::SpawnData`.
struct SpawnData {
  enum class Destination {
    /// Single spawns on an ellipse around the player; they chase the player.
    Player = 0,
    /// One packed group that walks from one side of the view to the far side.
    Across = 1,
  };

  float time = 0;
  std::string name;
  int number = 0;
  Destination kind = Destination::Player;
  bool isBoss = false;

  SpawnData() = default;
  SpawnData(float time_, std::string name_, int number_, Destination kind_, bool isBoss_)
      : time(time_), name(std::move(name_)), number(number_), kind(kind_), isBoss(isBoss_) {}
};
