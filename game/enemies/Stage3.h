#pragma once
#include "game/enemies/EnemySpawner.h"

/// The schedule of the snowfield: the lava zone's schedule after an opening of ice and sea creatures.
class Stage3 : public EnemySpawner {
 protected:
  std::string_view ScheduleResource() const override { return "Stage3"; }
};
