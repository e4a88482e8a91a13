/*
 * Connects the front end to the engine by name. One function adds component types to the
 * ComponentRegistry and hooks the payout on quit; the other gives the SceneManager a builder for
 * each screen. No screen is built here: a builder instantiates its template only when it is
 * called.
 */
#include "game/frontend/Register.h"

#include <array>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/frontend/AudioClips.h"
#include "game/frontend/CharacterSelect.h"
#include "game/frontend/CharacterSelectButton.h"
#include "game/frontend/CloseThis.h"
#include "game/frontend/LoadingManager.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/MapSelect.h"
#include "game/frontend/MapSelectButton.h"
#include "game/frontend/MusicManager.h"
#include "game/frontend/OnlyIOS.h"
#include "game/frontend/QuitButton.h"
#include "game/frontend/SceneLink.h"
#include "game/frontend/UpgradeButton.h"
#include "game/frontend/UpgradeData.h"
#include "game/frontend/UpgradeManager.h"
#include "game/ui/run/ResultManager.h"
#include "game/ui/run/ResultWeapon.h"

void RegisterFrontEndComponents() {
  // The string is the key and does not depend on the C++ name, so renaming a class leaves its key
  // unchanged.
  tw::ComponentRegistry::Add<MusicManager>("MusicManager");
  tw::ComponentRegistry::Add<AudioClips>("AudioClips");
  tw::ComponentRegistry::Add<MainMenu>("MainMenu");
  tw::ComponentRegistry::Add<LoadingManager>("LoadingManager");
  tw::ComponentRegistry::Add<CloseThis>("CloseThis");
  tw::ComponentRegistry::Add<OnlyIOS>("OnlyIOS");
  tw::ComponentRegistry::Add<SceneLink>("SceneLink");
  tw::ComponentRegistry::Add<QuitButton>("QuitButton");
  tw::ComponentRegistry::Add<UpgradeData>("UpgradeData");
  tw::ComponentRegistry::Add<UpgradeManager>("UpgradeManager");
  tw::ComponentRegistry::Add<UpgradeButton>("UpgradeButton");
  tw::ComponentRegistry::Add<CharacterSelect>("CharacterSelect");
  tw::ComponentRegistry::Add<CharacterSelectButton>("CharacterSelectButton");
  tw::ComponentRegistry::Add<MapSelect>("MapSelect");
  tw::ComponentRegistry::Add<MapSelectButton>("MapSelectButton");
  tw::ComponentRegistry::Add<ResultManager>("ResultManager");
  tw::ComponentRegistry::Add<ResultWeapon>("ResultWeapon");
  // Quitting on the results screen still pays the run's gold, as the normal button would.
  tw::Engine::OnQuit([] { ResultManager::PayOnQuit(); });
}

void RegisterFrontEndScenes() {
  // The size is written out by hand. A ninth name fails to compile until it is raised, while
  // removing a name without lowering it leaves a null pointer, from which std::string must not be
  // built.
  static constexpr std::array<const char*, 8> kScenes = {
      "MainMenuScene", "CharacterScene", "MapScene",         "LoadingScene",
      "ResultScene",   "UpgradeScene",   "AchievementScene", "CollectionScene",
  };
  for (const char* scene : kScenes) {
    const std::string name(scene);
    // The lambda keeps its own copy of the name, since a reference would dangle once this pass of
    // the loop ends. The name serves as both scene key and template name.
    tw::SceneManager::Register(name, [name] { tw::Templates::Instantiate(name); });
  }
}
