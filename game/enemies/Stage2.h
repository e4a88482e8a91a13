#pragma once
#include "game/enemies/EnemySpawner.h"

/// The schedule of the lava zone: fuller from the first second, with more sweeping groups.
class Stage2 : public EnemySpawner {
 protected:
  std::string_view ScheduleResource() const override { return "Stage2"; }
};
