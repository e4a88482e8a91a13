#include "game/Game.h"

#include <filesystem>
#include <memory>

#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Dialogs.h"
#include "game/achievements/AchievementManager.h"
#include "game/achievements/Register.h"
#include "game/core/GameManager.h"
#include "game/core/Player.h"
#include "game/core/Register.h"
#include "game/core/RunCommandLine.h"
#include "game/frontend/Gallery.h"
#include "game/profile/DataManager.h"
#include "game/profile/Register.h"

namespace game {

namespace {

// The game-services stand-in keeps its records next to the profile, and its notices are the
// engine's toasts, as a platform's own banner would be.
void InstallLocalGameServices() {
  if (!tw::PlayerPrefs::IsOpen()) return;
  const std::filesystem::path profile = tw::PlayerPrefs::Store().Path().parent_path();
  auto services = std::make_unique<tw::LocalGameServices>(profile / "services");
  services->SetNotifier([](const std::string& message) { tw::ShowToast(message); });
  tw::GameServices::Install(std::move(services));
}

}  // namespace

void Register() {
  InstallLocalGameServices();
  RegisterProfileComponents();
  RegisterGalleryScene();
  RegisterCoreComponents();
  RegisterAchievementComponents();
  // The run reports its achievements (four weapons, weapon levels, evolutions) to the scene's
  // achievement manager, made on first use.
  Player::SetAchievementUnlocker(
      [](const std::string& identifier) { AchievementManager::Instance().UnlockAchievement(identifier); });
  RegisterGameScene();
}

std::string StartScene() {
  return tw::SceneManager::Exists("MainMenuScene") ? "MainMenuScene" : "Demo";
}

void ConfigureRun(const RunOptions& options) {
  SetDeveloperModeFromCommandLine(options.debug);
  ConfigureRunFromCommandLine(options.character, options.map, options.hard, options.invincible, options.bot);
}

void WriteSummary(nlohmann::json& out) { WriteRunSummary(out); }

std::string CodeList() { return ListCodes(); }

LiveCounts CountLive() {
  // Counted by the trigger tags the run's objects carry, so the count needs nothing from the
  // pools themselves: enemies "Enemy", gems and other pickups "Item", projectiles "Weapon".
  LiveCounts counts;
  if (DataManager::Existing() == nullptr || !DataManager::Existing()->gameManager) return counts;
  for (const auto& o : tw::World::Get().objects()) {
    if (!o->activeInHierarchy() || o->destroying()) continue;
    const std::string& tag = o->tag();
    if (tag == "Enemy") {
      ++counts.enemies;
    } else if (tag == "Item") {
      ++counts.gems;
    } else if (tag == "Weapon") {
      ++counts.projectiles;
    }
  }
  return counts;
}

}  // namespace game
