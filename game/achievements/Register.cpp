/*
 * Registers two components by name and gives the profile layer a callback that fetches the
 * AchievementManager instance at each unlock, not at registration.
 */
#include "game/achievements/Register.h"

#include "engine/scene/Template.h"
#include "game/achievements/AchievementAlert.h"
#include "game/achievements/AchievementManager.h"
#include "game/profile/DataManager.h"

void RegisterAchievementComponents() {
  tw::ComponentRegistry::Add<AchievementManager>("AchievementManager");
  tw::ComponentRegistry::Add<AchievementAlert>("AchievementAlert");
  DataManager::SetAchievementUnlocker(
      [](const std::string& identifier) { AchievementManager::Instance().UnlockAchievement(identifier); });
}
