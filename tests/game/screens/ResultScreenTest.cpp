/*
 * Checks how a finished run turns into gold, totals, achievements and a history record, and what
 * the results screen shows of it. Finished() puts the run's figures into DataManager, and Screen()
 * opens the scene that books and shows them. The gold itself is paid later, by a button, an
 * advert's answer or a quit, and only once per run; BookRun() does booking and payment without the
 * screen. Adverts are scripted, so a test decides when and how they answer. The last test books
 * runs in child processes that it kills.
 */
#include <gtest/gtest.h>

#include "game/profile/RunHistory.h"
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Animator.h"
#include "engine/services/Adverts.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Dialogs.h"
#include "game/achievements/AchievementIds.h"
#include "game/achievements/AchievementManager.h"
#include "game/player/Player.h"
#include "game/profile/ProfileKeys.h"
#include "game/screens/ResultManager.h"
#include "game/screens/ResultWeapon.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

using tw::PlayerPrefs;

// A run as DataManager carries it to the results screen, without playing one.
class ResultTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // Adverts of this test answer at once, as the test says.
    auto adverts = std::make_unique<ScriptedAdverts>();
    // The raw pointer is taken before ownership moves to Adverts. Do not use it after another
    // Adverts has been installed, as one test below does.
    adverts_ = adverts.get();
    tw::Adverts::Install(std::move(adverts));
  }
  void TearDown() override {
    tw::Adverts::Install(nullptr);
    FrontEndTest::TearDown();
  }

  // Records the reward asked for and keeps the callback instead of calling it, so an advert counts
  // as still playing until the test calls pending with true (watched) or false (closed early).
  struct ScriptedAdverts : tw::Adverts {
    void Initialize() override {}
    bool IsRewardedReady() const override { return ready; }
    void ShowRewarded(const Reward& r, std::function<void(bool)> done) override {
      reward = r;
      pending = std::move(done);
    }
    Reward reward;
    bool ready = true;
    std::function<void(bool)> pending;
  };

  // With startingTime at 0, seconds is both the run's length and the moment it ended. Weapons are
  // added after this call, not before. Calling it again stands for a further run, which can be
  // booked anew.
  static void Finished(float seconds, float gold, int level = 3, int killed = 100) {
    DataManager& dm = DataManager::Instance();
    dm.InitializeDPS();
    dm.startingTime = 0;
    dm.timeElased = seconds;
    dm.goldEarned = gold;
    dm.levelReached = level;
    dm.enemyKilled = killed;
  }

  // Each call opens the scene afresh. It throws because gtest's ASSERT macros need a function
  // returning void; gtest reports the exception as a failure of the test.
  ResultManager& Screen() {
    Open("ResultScene");
    ResultManager* r = Find<ResultManager>();
    if (r == nullptr) throw std::runtime_error("no results screen");
    return *r;
  }

  // The title line is a ResultWeapon too, so it comes back as the first row.
  static std::vector<ResultWeapon*> Rows(const ResultManager& r) {
    std::vector<ResultWeapon*> rows;
    r.weaponResultPanel->GetComponentsInChildren(rows);
    return rows;
  }

  // A missing key reads as 0 and so counts as locked.
  static bool Unlocked(const AchievementId& a) {
    return PlayerPrefs::GetInt(std::string(ProfileKeys::AchievementPrefix) + a.value(), 0) == 1;
  }

  ScriptedAdverts* adverts_ = nullptr;
};

TEST_F(ResultTest, ClearedRunWith523Point7GoldOffers1123And2246) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(1200.5f, 523.7f);
  ResultManager& r = Screen();
  // The clear bonus is 600: 523.7 + 600 = 1123.7, cut to 1,123. The advert doubles the cut figure
  // to 2,246; doubling first would give 2,247.
  EXPECT_EQ(r.goldEarned->text, "1,123 Gold Earned");
  EXPECT_EQ(r.normalGold->text, "Get 1,123 G");
  EXPECT_EQ(r.adGold->text, "Get 2,246 G");
  EXPECT_EQ(r.timeElased->text, "20:00 Survived");
  // The run's own 523.7 is below 1000, so this unlocks only if the bonus is counted in.
  EXPECT_TRUE(Unlocked(achievement_earn_1000_coin_in_a_single_run));
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalGold, 0), 1123) << "the totals see the bonus";
  const tw::Animator* figure = r.BGpanel->GetComponentInChildren<tw::Animator>();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->CurrentState(), "Sign");
  ASSERT_NE(r.celebration.Get(), nullptr);
  EXPECT_TRUE(r.celebration->activeInHierarchy()) << "fireworks for a cleared run";
  // Before a button only the achievements have paid their rewards.
  const int before = DataManager::Instance().GetGold();
  // Two methods share this name: the screen's GetGold() pays the run out, while DataManager's
  // returns the balance.
  r.GetGold();
  EXPECT_EQ(DataManager::Instance().GetGold(), before + 1123);
}

TEST_F(ResultTest, ADeathGetsNoBonusAndNoSign) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(605.2f, 40.9f);
  ResultManager& r = Screen();
  EXPECT_EQ(r.normalGold->text, "Get 40 G");
  // 605.2 seconds are 10 full minutes and 5 seconds; the fraction is dropped.
  EXPECT_EQ(r.timeElased->text, "10:05 Survived");
  EXPECT_NE(r.BGpanel->GetComponentInChildren<tw::Animator>()->CurrentState(), "Sign");
  ASSERT_NE(r.celebration.Get(), nullptr);
  EXPECT_FALSE(r.celebration->activeInHierarchy()) << "no fireworks after a death";
}

// The bonus used to need a character figure to celebrate with; every cleared run gets it now.
TEST_F(ResultTest, ClearBonusEvenWithoutACharacterFigure) {
  Select("Priestess", PlayerKind::Priestess);
  // Last stands for no playable character here, so the panel stays without a figure while the
  // bonus is still due: 10 + 600 = 610.
  DataManager::Instance().selectedCharacterKind = PlayerKind::Last;
  Finished(1201, 10);
  ResultManager& r = Screen();
  EXPECT_EQ(r.BGpanel->transform().children().size(), 0u);
  EXPECT_EQ(r.normalGold->text, "Get 610 G");
}

TEST_F(ResultTest, RowsOnlyForHeldWeaponsNormalBeforeEvolvedWithDamagePerSecondHeld) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(300, 0);
  DataManager& dm = DataManager::Instance();
  dm.startingTime = 0;
  // The whip held from 0 s to 100 s, then its evolved form to the end (300 s); a dagger taken
  // at 250 s that never hit.
  tw::Time::time = 0;
  // The clock is set by hand before each change of weapon, since the time a weapon was held is
  // what its damage is divided by.
  dm.AddWeapon(WeaponKind::Whip, false);
  dm.AddDeal(WeaponKind::Whip, false, 1000.9f);
  tw::Time::time = 100;
  dm.RemoveWeapon(WeaponKind::Whip, false);
  dm.AddWeapon(WeaponKind::Whip, true);
  dm.AddDeal(WeaponKind::Whip, true, 5000);
  tw::Time::time = 250;
  dm.AddWeapon(WeaponKind::Dagger, false);
  ResultManager& r = Screen();
  const std::vector<ResultWeapon*> rows = Rows(r);
  ASSERT_EQ(rows.size(), 4u) << "title, whip, evolved whip, dagger";
  EXPECT_TRUE(rows[0]->weaponName->bold);
  EXPECT_EQ(rows[1]->damage->text, "1,000");
  // 1000.9 damage over the 100 seconds held is 10.009, shown as 10.
  EXPECT_EQ(rows[1]->DPS->text, "10");
  EXPECT_EQ(rows[2]->damage->text, "5,000");
  // The evolved whip was held from 100 s to the end at 300 s: 5000 / 200 = 25. Dividing by the
  // whole run would give 16.
  EXPECT_EQ(rows[2]->DPS->text, "25");
  EXPECT_NE(rows[1]->weaponName->text, rows[2]->weaponName->text);
  EXPECT_EQ(rows[3]->damage->text, "0");
  EXPECT_EQ(rows[3]->DPS->text, "0");
  EXPECT_FALSE(rows[1]->weaponName->bold);
  EXPECT_EQ(rows[1]->weaponName->color, ResultWeapon::kRowColor);
}

TEST_F(ResultTest, NormalButtonPaysOnceEvenWhenPressedTwice) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(100, 321.5f);
  ResultManager& r = Screen();
  const int before = DataManager::Instance().GetGold();
  r.GetGold();
  r.GetGold();
  // The advert button must stay dead after the normal one has paid, or the run would pay out
  // again.
  r.GetGoldAD();
  EXPECT_EQ(DataManager::Instance().GetGold(), before + 321);
  Frames(2);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}

TEST_F(ResultTest, AdvertWatchedPaysDoubleOnceAndLeaves) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(100, 50);
  ResultManager& r = Screen();
  r.GetGoldAD();
  ASSERT_TRUE(adverts_->pending);
  r.GetGold();  // pressed while the advert plays: ignored
  // A copy, so that it can be called twice whatever happens to the stored callback after the first
  // answer.
  auto done = adverts_->pending;
  done(true);
  done(true);  // a platform that answers twice
  // Exactly 2 x 50: neither the press during the advert nor the second answer added anything.
  EXPECT_EQ(DataManager::Instance().GetGold(), 100);
  Frames(2);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}

TEST_F(ResultTest, AdvertClosedEarlyPaysNothingAndKeepsBothButtons) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(100, 50);
  ResultManager& r = Screen();
  r.GetGoldAD();
  adverts_->pending(false);
  Frames(2);
  EXPECT_EQ(DataManager::Instance().GetGold(), 0);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  EXPECT_GE(tw::ToastCount(), 1);
  // An advert closed early must release the block on the buttons, so the plain 50 can still be
  // taken.
  r.GetGold();
  EXPECT_EQ(DataManager::Instance().GetGold(), 50);
}

// The stand-in's card once kept the last words it was given: the game-over panel's revive.
TEST_F(ResultTest, TheAdvertIsWatchedForTheDoubledGoldAndTheCardSaysSo) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(100, 120);
  Screen().GetGoldAD();
  EXPECT_EQ(adverts_->reward.title, "Double Gold");
  EXPECT_EQ(adverts_->reward.line, "The 120 gold of this run become 240 in a moment");

  auto local = std::make_unique<tw::LocalAdverts>();
  tw::LocalAdverts* ads = local.get();
  // Replaces the scripted adverts with the engine's local ones, which draw a real card. From here
  // on adverts_ must not be used.
  tw::Adverts::Install(std::move(local));
  Finished(100, 120);
  ResultManager& r = Screen();
  r.GetGoldAD();
  ASSERT_TRUE(ads->showing());
  std::vector<std::string> titles;
  for (const auto& o : tw::World::Get().objects()) {
    const tw::Text* t = o->GetComponent<tw::Text>();
    // Other objects may be called Title too, so only one directly under a Card counts. Objects
    // already being destroyed can still be in the list and are skipped.
    if (t != nullptr && !o->destroying() && o->name() == "Title" && o->transform().parent() != nullptr &&
        o->transform().parent()->gameObject().name() == "Card")
      titles.push_back(t->text);
  }
  // Comparing the whole list fails on a missing card as well as on a second one.
  EXPECT_EQ(titles, std::vector<std::string>{"Double Gold"});
  ads->CloseEarly();
  Frames(2);
  EXPECT_EQ(DataManager::Instance().GetGold(), 0) << "stopped: nothing paid";
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  tw::Localization::SetLanguage("German");
  // The same screen asks again, which also shows that closing early left the button working.
  r.GetGoldAD();
  Frames(1);
  bool german = false;
  for (const auto& o : tw::World::Get().objects()) {
    const tw::Text* t = o->GetComponent<tw::Text>();
    if (t != nullptr && !o->destroying() && t->text == "Doppeltes Gold") german = true;
  }
  EXPECT_TRUE(german) << "the card speaks the player's language";
  // The language is global state, so it is put back for the tests that follow.
  tw::Localization::SetLanguage("English");
}

TEST_F(ResultTest, NoAdvertReadyPaysDoubleAtOnce) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(100, 50);
  // With no advert to wait for, the callback plays no part and 2 x 50 is paid within the press.
  adverts_->ready = false;
  Screen().GetGoldAD();
  EXPECT_EQ(DataManager::Instance().GetGold(), 100);
}

// Closing the game on this screen used to lose the whole run's gold.
TEST_F(ResultTest, QuittingOnTheScreenPaysTheGoldOnce) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(100, 75);
  ResultManager& r = Screen();
  tw::Engine::RaiseQuit();
  EXPECT_EQ(DataManager::Instance().GetGold(), 75);
  // The quit has already paid, so neither the button nor a second quit may add to the 75.
  r.GetGold();
  tw::Engine::RaiseQuit();
  EXPECT_EQ(DataManager::Instance().GetGold(), 75);
}

TEST_F(ResultTest, BookRunDoesWhatTheScreenAndItsNormalButtonDo) {
  Select("Rogue", PlayerKind::Rogue, "Lava", true);
  // Chosen to satisfy each achievement below: 960 s is 16 minutes, level 21 is past 20, and 3000
  // kills just meet the mark.
  Finished(960, 200.4f, 21, 3000);
  EXPECT_EQ(ResultManager::BookRun(), 200) << "no clear bonus at 960 s";
  // Not an exact figure, because unlocked achievements pay rewards into the same balance.
  EXPECT_GE(DataManager::Instance().GetGold(), 200);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0), 3000);
  for (const AchievementId* a : {&achievement_reach_level_20_with_ned, &achievement_reach_level_20_in_lava_zone,
                                 &achievement_survive_15_minutes_in_lava_zone, &achievement_survive_15_minutes_in_hard_mode,
                                 &achievement_defeat_3000_monsters_in_a_single_run}) {
    EXPECT_TRUE(Unlocked(*a)) << a->constant();
  }
}

// The results screen opened again for a run already booked (a picture of the screen, say) books
// nothing more: no second clear bonus, no second totals, and no gold that was paid already.
TEST_F(ResultTest, ARunIsBookedOnceWhateverOpensItsScreen) {
  Select("Priestess", PlayerKind::Priestess);
  Finished(1200.5f, 100, 3, 40);
  ResultManager& first = Screen();
  EXPECT_EQ(first.Gold(), 700);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0), 40);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalGold, 0), 700);
  ResultManager& second = Screen();
  EXPECT_EQ(second.Gold(), 700) << "one clear bonus";
  EXPECT_EQ(second.goldEarned->text, "700 Gold Earned");
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0), 40);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalGold, 0), 700);
  // Despite its name this is the balance before the payment, so the checks below measure only what
  // the run adds.
  const int rewards = DataManager::Instance().GetGold();
  second.GetGold();
  EXPECT_EQ(DataManager::Instance().GetGold(), rewards + 700);
  EXPECT_EQ(ResultManager::BookRun(), 0) << "paid already";
  EXPECT_EQ(DataManager::Instance().GetGold(), rewards + 700);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0), 40);
  // The run's history record is written with its booking, once.
  std::vector<RunRecord> runs = RunHistory::Recent(10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].cleared);
  // The record keeps the gold picked up apart from the sum with the bonus: 100 and 100 + 600.
  EXPECT_EQ(runs[0].gold, 100);
  EXPECT_EQ(runs[0].goldWithBonus, 700);
  EXPECT_EQ(runs[0].kills, 40);
  EXPECT_EQ(runs[0].character, "Priestess");

  // The next run is booked again.
  Finished(100, 20, 2, 5);
  EXPECT_EQ(ResultManager::BookRun(), 20);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled, 0), 45);
  runs = RunHistory::Recent(10);
  ASSERT_EQ(runs.size(), 2u);
  // Recent() gives the newest run first, so index 0 is now the second run.
  EXPECT_FALSE(runs[0].cleared);
  EXPECT_EQ(runs[0].goldWithBonus, 20);
}

// Booking a run is one transaction: a process killed at any moment of it leaves the whole run in
// the profile (its totals and its gold) or none of it. Each round a child books runs until it is
// killed; after each kill the profile's gold is exactly its lifetime gold, run by run.
TEST_F(ResultTest, ABookingKilledAtAnyMomentIsInTheProfileWholeOrNotAtAll) {
  constexpr int kRounds = 12;
  constexpr int kGold = 7;
  const std::filesystem::path shm = "/dev/shm";
  // Uses the memory-backed folder where it can be written, otherwise the temporary one. The
  // process id keeps test processes running side by side apart.
  const std::filesystem::path dir =
      (access(shm.c_str(), W_OK | X_OK) == 0 ? shm : std::filesystem::temp_directory_path()) /
      ("tw-booking-kill-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  Select("Priestess", PlayerKind::Priestess);
  // Closed before the fork so that no child inherits an open store; each child opens the profile
  // itself.
  PlayerPrefs::Close();
  // A fixed seed repeats the same draws, though the exact moment of each kill still depends on
  // scheduling.
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> acksBeforeKill(1, 40);
  // A pause of up to 1.5 ms after the last awaited acknowledgement spreads the kills over
  // different moments of a booking.
  std::uniform_int_distribution<int> pauseMicros(0, 1500);
  int booked = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t child = fork();
    // The child never returns to the test code: it loops until killed or leaves by _exit, which
    // skips the exit handlers inherited from the parent.
    if (child == 0) {
      close(acks[0]);
      tw::SetErrorLogToStderr(false);
      PlayerPrefs::Open(dir);
      for (int run = 0;; ++run) {
        // A short run: no single-run achievement, one healed point to count it by.
        Finished(10, kGold + 0.25f, 1, 0);
        DataManager::Instance().healedHP = 1;
        if (ResultManager::BookRun() != kGold) _exit(2);
        // Written only after BookRun() has returned, so each number in the pipe stands for a
        // completed booking.
        if (::write(acks[1], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) _exit(3);
      }
    }
    ASSERT_GT(child, 0);
    // The parent must drop its own write end, or the reads after the kill would wait for ever
    // instead of reaching the end of the pipe.
    close(acks[1]);
    int value = 0;
    int acked = 0;
    for (int n = acksBeforeKill(random); n > 0 && read(acks[0], &value, sizeof value) == sizeof value; --n) ++acked;
    usleep(static_cast<useconds_t>(pauseMicros(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells the intended kill from a child that gave up: exit code 2 is a wrong amount booked, 3 a
    // failed write to the pipe.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    while (read(acks[0], &value, sizeof value) == sizeof value) ++acked;
    close(acks[0]);
    // Includes the acknowledgements that were still in the pipe when the child died.
    booked += acked;

    // Opened only after the child is gone, and closed at the end of the round, before the next
    // fork.
    tw::PreferenceStore store(dir / "profile.db");
    const int gold = store.GetInt(ProfileKeys::Gold);
    // Each run heals one point, so the healed total is the number of runs booked.
    const int runs = static_cast<int>(store.GetFloat(ProfileKeys::TotalHealed));
    ASSERT_EQ(store.GetInt(ProfileKeys::TotalGold), gold) << "the gold and the totals are booked together";
    // Five runs must have left exactly 35 gold; any other sum means a run was stored in part.
    ASSERT_EQ(gold, runs * kGold);
    ASSERT_GE(runs, booked) << "an acknowledged booking was lost";
    ASSERT_LE(runs, booked + 1) << "only the booking under way at the kill may have landed unacknowledged";
    // Goes on from what the profile really holds. With 30 booked and 12 acknowledged, 43 runs may
    // be found, and the next round then counts from 43.
    booked = runs;
  }
  std::filesystem::remove_all(dir);
  // Reopens the fixture's own profile, closed before the first fork, for whatever runs after this
  // test body.
  PlayerPrefs::Open(dir_ / "profile");
}

}  // namespace
}  // namespace frontend_test
