/*
 * Unlocks achievements during a real run and checks what follows: gold in the profile, the
 * unlocked state, and the notice the player sees. Signed out, the game slides in its own alert
 * object; signed in to the game services, a platform notification takes its place, so the tests
 * count both kinds. The run must be started before anything is unlocked, and frames must pass
 * before a notice can be counted.
 */
#include <gtest/gtest.h>

#include "engine/ui/Dialogs.h"
#include "game/achievements/AchievementAlert.h"
#include "game/achievements/AchievementIds.h"
#include "game/achievements/AchievementManager.h"
#include "tests/game/run/RunFixture.h"

namespace core_test {
namespace {

// Alerts that are inactive or already being destroyed do not count, so the result is what can be
// on screen now.
int LiveAlerts() {
  int n = 0;
  for (const auto& o : tw::World::Get().objects()) {
    if (!o->destroying() && o->activeInHierarchy() && o->GetComponent<AchievementAlert>() != nullptr) ++n;
  }
  return n;
}

TEST_F(RunTest, UnlockDuringARunPaysOnceAndSlidesOneAlertOverTheHud) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  DataManager& dm = DataManager::Instance();
  const std::string& id = achievement_reach_level_5;
  ASSERT_FALSE(id.empty());
  const int gold = AchievementData::Instance().GetAchievementFromKey(id)->gold;
  ASSERT_GT(gold, 0);

  AchievementManager::Instance().UnlockAchievement(id);
  // The repeated call must add neither gold nor a second alert.
  AchievementManager::Instance().UnlockAchievement(id);
  EXPECT_EQ(dm.GetGold(), gold);
  EXPECT_TRUE(AchievementManager::Instance().isUnlockAchievement(id));
  Frames(60);
  EXPECT_EQ(LiveAlerts(), 1);
  EXPECT_EQ(tw::NotificationCount(), 0) << "signed out: only our own alert";
  // With the 60 frames above this makes 7 s, well past the alert's end.
  Frames(6 * 60);
  EXPECT_EQ(LiveAlerts(), 0) << "one alert, gone after its 5.5 s";
}

TEST_F(RunTest, SignedInTheStandInShowsItsOwnNotice) {
  tw::GameServices::Get().ManagedInitialize(nullptr);
  ASSERT_TRUE(tw::GameServices::Get().IsInitialized());
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  AchievementManager::Instance().UnlockAchievement(achievement_reach_level_10);
  Frames(30);
  EXPECT_EQ(LiveAlerts(), 0);
  EXPECT_EQ(tw::NotificationCount(), 1);
}

TEST_F(RunTest, FourthWeaponTakenUnlocksTheFourWeaponsAchievement) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  // Stand-ins for weapons and their HUD icons: the count that matters is the icons'.
  tw::Templates::AddText("StandInWeapon", R"({"name": "StandInWeapon"})");
  tw::Templates::AddText("StandInIcon", R"({"name": "StandInIcon"})");
  Player& p = ThePlayer();
  p.weaponDisplayPrefab = tw::TemplateRef{"StandInIcon"};
  const std::string& id = achievement_hold_4_weapons_at_once;
  const size_t held = p.weaponDisplays.size();
  // Tops up to three icons whatever the run started with, so the next weapon is the fourth.
  for (size_t i = held; i < 3; ++i) p.AddWeapon(tw::TemplateRef{"StandInWeapon"});
  EXPECT_FALSE(AchievementManager::Instance().isUnlockAchievement(id));
  p.AddWeapon(tw::TemplateRef{"StandInWeapon"});
  EXPECT_EQ(p.weaponDisplays.size(), 4u);
  EXPECT_TRUE(AchievementManager::Instance().isUnlockAchievement(id));
  EXPECT_EQ(DataManager::Instance().GetGold(), AchievementData::Instance().GetAchievementFromKey(id)->gold);
}

}  // namespace
}  // namespace core_test
