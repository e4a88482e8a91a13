#pragma once
#include "game/enemies/EnemySpawner.h"

/// The schedule of the grassy moor: Undead first, then caves and jungle, the devils and the field beasts at the end.
class Stage1 : public EnemySpawner {
 protected:
  std::string_view ScheduleResource() const override { return "Stage1"; }
};
