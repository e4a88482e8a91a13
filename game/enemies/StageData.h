#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "game/enemies/EnemySpawner.h"

/// Map key (DataManager.selectedMap, the "Code" of the "Maps" table) to the stage that plays on it.
using StageMap = std::map<std::string, tw::Ref<EnemySpawner>, std::less<>>;

/// Template form: {"Moor": "Stages/Stage1", ...}, each value a path to an object with an
/// EnemySpawner. The references are resolved once the template tree exists, straight into the
/// map's own nodes (which never move), so the map is filled in place.
void from_json(const nlohmann::json& j, StageMap& stages);

/// The stages of "GameScene" by the map they play on.
class StageData : public tw::Component {
 public:
  StageMap stageDatas;
  TW_SETTINGS(stageDatas)

  /// The stage of a map key, or null when the key has none (or its object is gone).
  EnemySpawner* Get(std::string_view mapKey) const;
};
