#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

class Enemy;

/// The named enemy templates of a run ("Undead102", ...), on a scene object. When created it
/// makes one object of each template under an inactive holder of its own: these never play,
/// they only carry the look and the numbers that pooled enemies take on at each spawn.
class EnemyData : public tw::Component {
 public:
  /// The named enemy templates; each object's name is the name the stage schedules use.
  std::vector<tw::TemplateRef> Enemies;
  TW_SETTINGS(Enemies)

  /// Writes "find enemy <name>" to the debug log and returns the first template object of that
  /// name, or null.
  tw::GameObject* GetPrefab(std::string_view name);
  /// The pooled `enemy` takes on `prefab` (Enemy::SetData); returns `enemy`.
  static tw::GameObject* SetPrefabData(tw::GameObject* enemy, const tw::GameObject& prefab, bool isBoss,
                                       int playerLevel);

  /// The template objects, in `Enemies` order (made on first use).
  const std::vector<tw::Ref<tw::GameObject>>& Prefabs();

 protected:
  void Awake() override { Prefabs(); }

 private:
  std::vector<tw::Ref<tw::GameObject>> prefabs_;
  tw::Ref<tw::GameObject> holder_;
  bool made_ = false;
  std::string logLine_;
};
