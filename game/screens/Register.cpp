/*
 * Ties the front end's component classes and scenes to the names the engine looks them up by. The
 * first function fills the component registry and hooks the payment of a finished run into
 * quitting; the second gives each scene a loader that instantiates the template of the same name.
 * Components named in a template have to be registered before it is instantiated, so both
 * functions belong ahead of the first scene load.
 */
#include "game/screens/Register.h"
#include "game/screens/RunsScreen.h"

#include <array>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/audio/AudioClips.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/CharacterSelectButton.h"
#include "game/menus/CloseThis.h"
#include "game/screens/LoadingManager.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MapSelect.h"
#include "game/screens/MapSelectButton.h"
#include "game/screens/ModsSceneManager.h"
#include "game/audio/MusicManager.h"
#include "game/menus/OnlyIOS.h"
#include "game/menus/QuitButton.h"
#include "game/menus/SceneLink.h"
#include "game/screens/UpgradeButton.h"
#include "game/screens/UpgradeData.h"
#include "game/screens/UpgradeManager.h"
#include "game/screens/ResultManager.h"
#include "game/screens/ResultWeapon.h"

void RegisterFrontEndComponents() {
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
  // ModsListStep needs no entry, because ModsSceneManager adds it in code.
  tw::ComponentRegistry::Add<ModsSceneManager>("ModsSceneManager");
  tw::ComponentRegistry::Add<ResultManager>("ResultManager");
  tw::ComponentRegistry::Add<ResultWeapon>("ResultWeapon");
  tw::ComponentRegistry::Add<RunsScreen>("RunsScreen");
  // Quitting on the results screen still pays the run's gold, as the normal button would.
  tw::Engine::OnQuit([] { ResultManager::PayOnQuit(); });
}

void RegisterFrontEndScenes() {
  // Keep the size equal to the number of names: a larger one would leave null pointers at the end,
  // from which the string below cannot be built.
  static constexpr std::array<const char*, 10> kScenes = {
      "MainMenuScene", "CharacterScene",   "MapScene",        "LoadingScene", "ResultScene",
      "UpgradeScene",  "AchievementScene", "CollectionScene", "ModsScene",    "RunsScene",
  };
  for (const char* scene : kScenes) {
    const std::string name(scene);
    // The loader runs later, so it holds its own copy of the name.
    tw::SceneManager::Register(name, [name] { tw::Templates::Instantiate(name); });
  }
}
