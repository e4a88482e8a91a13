/*
 * Fills the map-to-stage table from JSON and finds stages by key; std::less<> lets find take the
 * string_view without building a string.
 */
#include "game/enemies/StageData.h"

void from_json(const nlohmann::json& j, StageMap& stages) {
  stages.clear();
  if (!j.is_object()) throw std::invalid_argument("expected an object of map key to stage");
  for (auto it = j.begin(); it != j.end(); ++it) tw::from_json(it.value(), stages[it.key()]);
}

EnemySpawner* StageData::Get(std::string_view mapKey) const {
  const auto it = stageDatas.find(mapKey);
  return it != stageDatas.end() ? it->second.Get() : nullptr;
}
