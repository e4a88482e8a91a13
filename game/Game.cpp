#include "game/Game.h"

#include "engine/scene/SceneManager.h"

namespace game {

void Register() {}

std::string StartScene() {
  return tw::SceneManager::Exists("MainMenuScene") ? "MainMenuScene" : "Demo";
}

void ConfigureRun(const RunOptions&) {}

void WriteSummary(nlohmann::json&) {}

LiveCounts CountLive() { return {}; }

}  // namespace game
