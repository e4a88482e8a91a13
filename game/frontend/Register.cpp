#include "game/frontend/Register.h"

#include <string>

#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/frontend/CharacterSelect.h"
#include "game/frontend/CharacterSelectButton.h"
#include "game/frontend/MapSelect.h"
#include "game/frontend/MapSelectButton.h"
#include "game/frontend/MenuSound.h"
#include "game/frontend/UpgradeButton.h"
#include "game/frontend/UpgradeData.h"
#include "game/frontend/UpgradeManager.h"

void RegisterFrontendComponents() {
  tw::ComponentRegistry::Add<MenuSound>("MenuSound");
  tw::ComponentRegistry::Add<UpgradeData>("UpgradeData");
  tw::ComponentRegistry::Add<UpgradeManager>("UpgradeManager");
  tw::ComponentRegistry::Add<UpgradeButton>("UpgradeButton");
  tw::ComponentRegistry::Add<CharacterSelect>("CharacterSelect");
  tw::ComponentRegistry::Add<CharacterSelectButton>("CharacterSelectButton");
  tw::ComponentRegistry::Add<MapSelect>("MapSelect");
  tw::ComponentRegistry::Add<MapSelectButton>("MapSelectButton");
}

void RegisterSelectionScenes() {
  for (const char* scene : {"CharacterScene", "MapScene", "UpgradeScene"}) {
    tw::SceneManager::Register(scene, [name = std::string(scene)] { tw::Templates::Instantiate(name); });
  }
}
