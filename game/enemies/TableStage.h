#pragma once
#include <string>

#include "game/enemies/EnemySpawner.h"

/// A stage whose schedule table is named in its template ("schedule": "FenStage" reads
/// data/FenStage.csv): how a player's mod gives a new map its own stage.
class TableStage : public EnemySpawner {
 public:
  std::string schedule;
  TW_SETTINGS_WITH_BASE(EnemySpawner, schedule)

 protected:
  std::string_view ScheduleResource() const override { return schedule; }
};
