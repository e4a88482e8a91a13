#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

/// One stage of the game, on an object that sits inactive in "GameScene" until the run driver
/// activates the stage of the selected map. So far a stage supplies the run's map tile template
/// and its music; the spawn schedule joins it with the enemies.
class EnemySpawner : public tw::Component {
 public:
  /// The map tile template: an object with a TileMap (on itself or its first child).
  tw::TemplateRef tilePrefab;
  /// Name of the stage's music clip ("stage1").
  std::string music;
  TW_SETTINGS(tilePrefab, music)
};
