/*
 * Registers the settings popup, the achievement and collection components and the decorative
 * effects, then the two scenes of those screens.
 */
#include "game/screens/RegisterScreens.h"

#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "game/screens/AchievementPanel.h"
#include "game/screens/AchievementSceneManager.h"
#include "game/screens/CollectionSceneManager.h"
#include "game/screens/CollectionTile.h"
#include "game/decor/BurstController.h"
#include "game/decor/FireWork.h"
#include "game/decor/NeonLights.h"
#include "game/decor/OneFire.h"
#include "game/settings/SettingPopup.h"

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
  // RegisterFrontEndScenes registers these two names as well, with loaders that do the same, so
  // the order of the two calls does not change what is built. A change to how either scene is made
  // has to be carried out in both places.
  tw::SceneManager::Register("AchievementScene", [] { tw::Templates::Instantiate("AchievementScene"); });
  tw::SceneManager::Register("CollectionScene", [] { tw::Templates::Instantiate("CollectionScene"); });
}
