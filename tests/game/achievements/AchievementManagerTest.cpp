/*
 * Drives AchievementManager on the headless engine from an unlock to its results: a flag and gold
 * in the profile, then a queued alert when signed out or a progress report when signed in. Watch()
 * steps frames and records alerts in seen_, so alerts are noticed only while it runs. Service
 * answers arrive on a later frame, which is why a frame lies between a request and its check. The
 * manager lives as long as its scene, so tests that change scenes must fetch it again.
 */
#include <string>
#include <vector>

#include "app/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/achievements/AchievementIds.h"
#include "game/player/Player.h"
#include "game/profile/ProfileKeys.h"
#include "tests/game/achievements/AchievementTestFixture.h"

namespace achievements_test {
namespace {

using tw::PlayerPrefs;

// One headless step in seconds. It serves as the unit for timing tolerances and turns seconds into
// frame counts.
constexpr double kFrame = tw::HeadlessPlatform::kStep;

// Reads the profile directly instead of asking the manager, so a test sees what was really stored.
// An achievement that was never unlocked reads as 0.
int StoredFlag(const std::string& id) { return PlayerPrefs::GetInt(std::string(ProfileKeys::AchievementPrefix) + id); }

// Whether the stand-in's own record holds the achievement as completed (answers on a later frame).
bool CompletedOnServices(tw::GameServices& services, const std::string& id) {
  bool completed = false;
  services.LoadAchievements([&](std::vector<tw::ServiceAchievement> list) {
    for (const auto& a : list) completed = completed || (a.id == id && a.completed);
  });
  // The callback writes to the local `completed` by reference, so the answer has to arrive in this
  // frame, before the function returns. Each call therefore moves the engine on by one frame.
  tw::Engine::Frame();
  return completed;
}

TEST_F(AchievementTest, UnlockingTwicePaysOnceAndShowsOneAlert) {
  MakeCanvas();
  const std::string id = achievement_reach_level_5;
  const int reward = GoldOf(id);
  ASSERT_GT(reward, 0);
  // Starting from 7 tells adding the reward apart from setting the gold to it.
  DataManager::Instance().AddGold(7);

  AchievementManager& manager = AchievementManager::Instance();
  EXPECT_FALSE(manager.isUnlockAchievement(id));
  manager.UnlockAchievement(id);
  manager.UnlockAchievement(id);
  EXPECT_TRUE(manager.isUnlockAchievement(id));
  EXPECT_EQ(DataManager::Instance().GetGold(), 7 + reward);
  // No frame has run yet, so the queue still holds whatever was added. One entry shows that the
  // second call added nothing.
  EXPECT_EQ(manager.queue.size(), 1u);

  // An alert lives about 5.5 s, so 7 s sees it out and would also catch a second one starting
  // after it.
  Watch(7.0);
  manager.UnlockAchievement(id);  // again, after its alert has gone
  Watch(7.0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].title, "First Steps");
  EXPECT_EQ(DataManager::Instance().GetGold(), 7 + reward);

  // Both the flag and the gold were saved with the unlock.
  PlayerPrefs::Close();
  // Reopening the folder makes the checks below read stored values instead of those held in
  // memory.
  PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(StoredFlag(id), 1);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::Gold), 7 + reward);
}

TEST_F(AchievementTest, UnlocksInOneFrameShowOneAfterAnotherInOrder) {
  MakeCanvas();
  AchievementManager& manager = AchievementManager::Instance();
  manager.UnlockAchievement(achievement_evolve_whip);
  manager.UnlockAchievement(achievement_reach_level_10);
  manager.UnlockAchievement(achievement_get_bandage);
  const double start = tw::Time::time;
  // Three alerts of 5.5 s take 16.5 s; the rest is margin for the last one to go.
  Watch(18.0);

  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0].title, "Bloodthirsty Lash");
  EXPECT_EQ(seen_[1].title, "Getting Stronger");
  EXPECT_EQ(seen_[2].title, "Patched Up");
  EXPECT_EQ(maxAtOnce_, 1u) << "alerts never overlap";
  EXPECT_NEAR(seen_[0].appeared - start, 0.0, 2 * kFrame);
  for (size_t i = 0; i < seen_.size(); ++i) {
    // Life and spacing are both 5.5 s, so each alert starts as the one before it ends: at about 0,
    // 5.5 and 11 s. The tolerance of four frames is there because changes can only happen on whole
    // frames.
    EXPECT_NEAR(seen_[i].lastSeen - seen_[i].appeared, 5.5, 4 * kFrame) << i;
    if (i > 0) {
      EXPECT_NEAR(seen_[i].appeared - seen_[i - 1].appeared, 5.5, 4 * kFrame) << i;
    }
  }
  EXPECT_TRUE(manager.queue.empty());
  EXPECT_FALSE(manager.isShowing);
}

TEST_F(AchievementTest, ARunKeepsOneAlertForAllItsAchievements) {
  MakeCanvas();
  AchievementManager& manager = AchievementManager::Instance();
  manager.PrepareForRun();
  ASSERT_TRUE(LiveAlerts().empty()) << "made switched off";
  manager.UnlockAchievement(achievement_evolve_whip);
  manager.UnlockAchievement(achievement_reach_level_10);
  Watch(12.0);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].title, "Bloodthirsty Lash");
  EXPECT_EQ(seen_[1].title, "Getting Stronger");
  // An equal slot and generation mean the same object, not a new one in a reused slot. Watch()
  // still lists two alerts because it starts a new entry when an alert was out of sight for at
  // least one frame.
  EXPECT_EQ(seen_[0].id.slot, seen_[1].id.slot);
  EXPECT_EQ(seen_[0].id.generation, seen_[1].id.generation);
  for (const SeenAlert& a : seen_) EXPECT_NEAR(a.lastSeen - a.appeared, 5.5, 4 * kFrame) << a.title;
  EXPECT_TRUE(LiveAlerts().empty()) << "switched off again, not destroyed";
  int alerts = 0;
  // This count includes inactive objects, which LiveAlerts() leaves out, so it finds the
  // switched-off alert and shows that no second one was made.
  for (const auto& o : tw::World::Get().objects()) alerts += !o->destroying() && o->GetComponent<AchievementAlert>() != nullptr;
  EXPECT_EQ(alerts, 1);
  // Gold and flags of both were saved.
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(StoredFlag(achievement_evolve_whip), 1);
  EXPECT_EQ(StoredFlag(achievement_reach_level_10), 1);
  EXPECT_EQ(DataManager::Instance().GetGold(), GoldOf(achievement_evolve_whip) + GoldOf(achievement_reach_level_10));
}

TEST_F(AchievementTest, UnlocksAndAlertsOfARunAllocateNothing) {
#ifndef TW_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in this build";
#else
  MakeCanvas();
  AchievementManager& manager = AchievementManager::Instance();
  // As a run loads.
  Player::SetAchievementPreparer([] { AchievementManager::Instance().PrepareForRun(); });
  // Goes through the player's hook, as a run does, and then clears it so that the static does not
  // reach into later tests.
  Player::PrepareAchievements();
  Player::SetAchievementPreparer(nullptr);
  // Steady play: the scene has run routines and tweens before (here, one alert of its own).
  manager.UnlockAchievement(achievement_get_bandage);
  // Six seconds outlast the 5.5 s of this first alert, so it is gone and the buffers it needed
  // have grown before counting starts.
  for (int i = 0; i < static_cast<int>(6.0 / kFrame); ++i) tw::Engine::Frame();
  // Bound before the count is read, so that any conversion from the constants stays out of the
  // measured stretch.
  const std::string& first = achievement_evolve_whip;
  const std::string& second = achievement_reach_level_5;
  const uint64_t before = tw::AllocationCount();
  manager.UnlockAchievement(first);
  manager.UnlockAchievement(second);
  // Frames are stepped by hand because Watch() fills vectors and strings, and those allocations
  // would be counted too. Two alerts need 11 of the 12 s.
  for (int i = 0; i < static_cast<int>(12.0 / kFrame); ++i) tw::Engine::Frame();
  EXPECT_EQ(tw::AllocationCount() - before, 0u);
  EXPECT_TRUE(manager.queue.empty());
  EXPECT_FALSE(manager.isShowing);
  EXPECT_EQ(StoredFlag(first), 1);
  EXPECT_EQ(StoredFlag(second), 1);
#endif
}

TEST_F(AchievementTest, AlertSlidesInStaysAndSlidesOutOnGameTime) {
  tw::GameObject* canvas = MakeCanvas();
  AchievementManager::Instance().UnlockAchievement(achievement_get_wizard_hat);
  tw::Engine::Frame();
  auto alerts = LiveAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  AchievementAlert* alert = alerts[0];
  EXPECT_EQ(alert->transform().parent(), &canvas->transform());
  // This raw pointer is good only while the alert exists, so it is not read after the last Watch()
  // below.
  auto* rect = alert->gameObject().GetComponent<tw::RectTransform>();
  ASSERT_NE(rect, nullptr);
  EXPECT_GT(rect->anchoredPosition.y, 100.0f) << "starts just above the top edge";
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0.0f);

  Watch(2.0);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, AchievementManager::kShownY);

  // A paused game holds the alert where it is.
  tw::Time::timeScale = 0;
  // Watch() counts frames, so ten seconds' worth of them run while game time stands still. An
  // alert timed by anything but game time would be gone by now.
  Watch(10.0);
  ASSERT_EQ(LiveAlerts().size(), 1u);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, AchievementManager::kShownY);
  tw::Time::timeScale = 1;

  Watch(2.4);  // 4.4 s of game time shown: on its way out
  ASSERT_EQ(LiveAlerts().size(), 1u);
  EXPECT_GT(rect->anchoredPosition.y, AchievementManager::kShownY);
  Watch(0.3);  // out of sight, waiting its last second
  ASSERT_EQ(LiveAlerts().size(), 1u);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, AchievementManager::kHiddenY);
  // The total is now about 5.7 s of game time, just past the alert's life of 5.5 s.
  Watch(1.0);
  EXPECT_TRUE(LiveAlerts().empty());
}

// Only the scene name is an input; scale and shownY are what the alert is expected to have there.
struct SceneCase {
  const char* scene;
  float scale;
  float shownY;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, so it
// has to stay in the namespace of SceneCase.
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene << ": scale " << c.scale << ", shown at " << c.shownY; }

class AlertSceneTest : public AchievementTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(AlertSceneTest, ResultsScreenShowsSmallerAlertsHigher) {
  const SceneCase c = GetParam();
  // The canvas is made by the scene's own builder, so it belongs to the scene the alert will
  // appear in.
  tw::SceneManager::Register(c.scene, [] { MakeCanvas(); });
  tw::SceneManager::LoadScene(c.scene);
  tw::Engine::Frame();
  ASSERT_EQ(tw::SceneManager::ActiveScene(), c.scene);

  AchievementManager::Instance().UnlockAchievement(achievement_reach_level_5);
  Watch(2.0);
  const auto alerts = LiveAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  const tw::Transform& t = alerts[0]->transform();
  EXPECT_FLOAT_EQ(t.localScale().x, c.scale);
  EXPECT_FLOAT_EQ(t.localScale().y, c.scale);
  EXPECT_FLOAT_EQ(alerts[0]->gameObject().GetComponent<tw::RectTransform>()->anchoredPosition.y, c.shownY);
}

// The results screen uses 0.625 for both size and height: -180 * 0.625 = -112.5. The scene names
// become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, AlertSceneTest,
                         ::testing::Values(SceneCase{"ResultScene", 0.625f, -112.5f},
                                           SceneCase{"GameScene", 1.0f, -180.0f},
                                           SceneCase{"MainMenuScene", 1.0f, -180.0f}),
                         [](const auto& info) { return std::string(info.param.scene); });

TEST_F(AchievementTest, SignedInReportsToServicesAndQueuesNoAlert) {
  MakeCanvas();
  // Signing in comes before the first use of the manager, so that its start-up synchronisation
  // already finds the services ready.
  SignIn();
  std::vector<std::string> notices;
  services_->SetNotifier([&](const std::string& m) { notices.push_back(m); });
  const std::string id = achievement_reach_level_10;
  const int gold = DataManager::Instance().GetGold();

  tw::LogCapture log;
  AchievementManager& manager = AchievementManager::Instance();
  tw::Engine::Frame();  // the manager's own synchronisation answers
  manager.UnlockAchievement(id);
  EXPECT_TRUE(manager.queue.empty());
  // The text stops before True or False, so this rules out either answer having been logged yet.
  EXPECT_FALSE(log.HasDebug("achievement " + id)) << "the answer comes on a later frame";
  Watch(7.0);

  EXPECT_TRUE(log.HasDebug("achievement " + id + " True")) << log.Debug();
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(DataManager::Instance().GetGold(), gold + GoldOf(id));
  EXPECT_EQ(StoredFlag(id), 1);
  EXPECT_TRUE(CompletedOnServices(*services_, id));
  // The stand-in shows its own notice, titled from our definitions.
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Getting Stronger"), std::string::npos) << notices[0];
}

TEST_F(AchievementTest, FailedReportIsLoggedFalse) {
  // A client that says it is signed in but whose reports fail (a dropped connection).
  class FlakyServices : public tw::LocalGameServices {
   public:
    using LocalGameServices::LocalGameServices;
    bool IsInitialized() const override { return true; }
    void ReportProgress(const std::string&, double, std::function<void(bool)> done) override {
      // The failure is posted, not called at once, so it arrives on a later frame like a real
      // answer. `done` is captured by copy because the parameter is gone by then.
      tw::Engine::Post([done] { done(false); });
    }
  };
  tw::GameServices::Install(std::make_unique<FlakyServices>(dir_ / "flaky"));
  tw::LogCapture log;
  const std::string id = achievement_hold_4_weapons_at_once;
  AchievementManager::Instance().UnlockAchievement(id);
  tw::Engine::Frame();
  EXPECT_TRUE(log.HasDebug("achievement " + id + " False")) << log.Debug();
  EXPECT_EQ(StoredFlag(id), 1) << "the profile keeps it for the next synchronisation";
}

TEST_F(AchievementTest, CompletedOnServicesIsTakenOverWithoutGold) {
  const std::string id = achievement_survive_15_minutes_in_hard_mode;
  SignIn();
  // Reporting straight to the services bypasses the manager, so their record is complete while the
  // profile's flag is still 0.
  services_->ReportProgress(id, 100, nullptr);  // earned on another device
  tw::Engine::Frame();
  const int gold = DataManager::Instance().GetGold();
  ASSERT_EQ(StoredFlag(id), 0);

  AchievementManager& manager = AchievementManager::Instance();
  tw::Engine::Frame();
  tw::Engine::Frame();
  EXPECT_TRUE(manager.isUnlockAchievement(id));
  EXPECT_EQ(DataManager::Instance().GetGold(), gold);
  EXPECT_TRUE(manager.queue.empty());

  PlayerPrefs::Close();  // it was saved
  PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(StoredFlag(id), 1);
}

TEST_F(AchievementTest, LocalUnlocksReachServicesInTheNextSceneOnceSignedIn) {
  MakeCanvas();
  const std::string id = achievement_unlock_5_characters;
  AchievementManager::Instance().UnlockAchievement(id);  // signed out: an alert instead
  // Read after the unlock, so the reward is already included and the last check would notice a
  // second payment.
  const int gold = DataManager::Instance().GetGold();
  Watch(6.0);
  ASSERT_EQ(seen_.size(), 1u);

  SignIn();
  // Signing in uploads nothing by itself; the report is left to the manager that the next scene
  // creates.
  EXPECT_FALSE(CompletedOnServices(*services_, id));
  tw::SceneManager::Register("MainMenuScene", [] {});
  tw::SceneManager::LoadScene("MainMenuScene");
  tw::Engine::Frame();
  // Existing() only looks, whereas Instance() would create a manager and hide the result.
  ASSERT_EQ(AchievementManager::Existing(), nullptr) << "the manager went with its scene";

  tw::LogCapture log;
  // Called for its effect alone: creating the manager starts the synchronisation.
  AchievementManager::Instance();
  tw::Engine::Frame();  // the list arrives, the report goes out
  tw::Engine::Frame();  // the report answers
  EXPECT_TRUE(CompletedOnServices(*services_, id));
  EXPECT_TRUE(log.HasDebug("achievement " + id + " True"));
  EXPECT_EQ(DataManager::Instance().GetGold(), gold) << "nothing is paid twice";
}

TEST_F(AchievementTest, QueuedAlertsAreDroppedWithTheScene) {
  // Both scenes get a canvas, so the missing alerts later on cannot be put down to having nowhere
  // to show them.
  tw::SceneManager::Register("UpgradeScene", [] { MakeCanvas(); });
  tw::SceneManager::Register("MainMenuScene", [] { MakeCanvas(); });
  tw::SceneManager::LoadScene("UpgradeScene");
  tw::Engine::Frame();
  AchievementManager& first = AchievementManager::Instance();
  first.UnlockAchievement(achievement_complete_upgrading_luck);
  first.UnlockAchievement(achievement_complete_upgrading_skip);
  Watch(1.0);
  ASSERT_EQ(seen_.size(), 1u);

  tw::SceneManager::LoadScene("MainMenuScene");
  tw::Engine::Frame();
  // Forgets the alert seen in the first scene. `first` belonged to that scene too and must not be
  // used from here on.
  seen_.clear();
  AchievementManager& second = AchievementManager::Instance();
  EXPECT_TRUE(second.queue.empty());
  Watch(12.0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(second.isUnlockAchievement(achievement_complete_upgrading_skip)) << "still unlocked";
}

TEST_F(AchievementTest, UnknownIdentifierUnlocksButPaysAndShowsNothing) {
  MakeCanvas();
  const int gold = DataManager::Instance().GetGold();
  AchievementManager& manager = AchievementManager::Instance();
  // No row has this identifier, so there is neither a reward nor a title. The flag is stored all
  // the same.
  manager.UnlockAchievement("NOT_A_DEPLOYED_ID");
  EXPECT_TRUE(manager.isUnlockAchievement("NOT_A_DEPLOYED_ID"));
  EXPECT_TRUE(manager.queue.empty());
  Watch(6.0);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(DataManager::Instance().GetGold(), gold);
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(StoredFlag("NOT_A_DEPLOYED_ID"), 1) << "saved";
}

TEST_F(AchievementTest, FirstRelicPickupUnlocksItsAchievement) {
  MakeCanvas();
  const std::string id = achievement_get_wizard_hat;
  const int gold = DataManager::Instance().GetGold();
  // The manager is never called here: DataManager has to pass the relic on and bring the manager
  // into being. The repeated pickup must not pay again.
  DataManager::Instance().Unlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name");
  DataManager::Instance().Unlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name");
  ASSERT_NE(AchievementManager::Existing(), nullptr) << "made on first use";
  EXPECT_TRUE(AchievementManager::Existing()->isUnlockAchievement(id));
  EXPECT_EQ(DataManager::Instance().GetGold(), gold + GoldOf(id));
  Watch(6.0);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].title, "Pointy and Proud");
}

}  // namespace
}  // namespace achievements_test
