/*
 * Adds component types and two scene builders to the engine's registries under fixed names. Each
 * builder instantiates the template that bears its scene's name, and does so when it is called,
 * not during registration.
 */
#include "game/frontend/RegisterScreens.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/achievements/AchievementPanel.h"
#include "game/achievements/AchievementSceneManager.h"
#include "game/achievements/CollectionSceneManager.h"
#include "game/achievements/CollectionTile.h"
#include "game/frontend/BurstController.h"
#include "game/frontend/FireWork.h"
#include "game/frontend/NeonLights.h"
#include "game/frontend/OneFire.h"
#include "game/frontend/SettingPopup.h"

void RegisterScreens() {
  tw::ComponentRegistry::Add<SettingPopup>("SettingPopup");
  tw::ComponentRegistry::Add<AchievementPanel>("AchievementPanel");
  tw::ComponentRegistry::Add<AchievementSceneManager>("AchievementSceneManager");
  tw::ComponentRegistry::Add<CollectionTile>("CollectionTile");
  tw::ComponentRegistry::Add<CollectionSceneManager>("CollectionSceneManager");
  tw::ComponentRegistry::Add<FireWork>("FireWork");
  tw::ComponentRegistry::Add<OneFire>("OneFire");
  tw::ComponentRegistry::Add<NeonLights>("NeonLights");
  tw::ComponentRegistry::Add<BurstController>("BurstController");
  // RegisterFrontEndScenes registers this name and the next one too, with the same templates, so a
  // change to how either scene is built belongs in both places.
  tw::SceneManager::Register("AchievementScene", [] { tw::Templates::Instantiate("AchievementScene"); });
  tw::SceneManager::Register("CollectionScene", [] { tw::Templates::Instantiate("CollectionScene"); });
}
