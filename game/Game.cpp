#include "game/Game.h"

#include "engine/scene/SceneManager.h"
#include "game/profile/Register.h"

namespace game {

void Register() { RegisterProfileComponents(); }

std::string StartScene() {
  return tw::SceneManager::Exists("MainMenuScene") ? "MainMenuScene" : "Demo";
}

void ConfigureRun(const RunOptions&) {}

void WriteSummary(nlohmann::json&) {}

LiveCounts CountLive() { return {}; }

}  // namespace game
