/*
 * Drives GameManager through a run, from its HUD and clock to level-ups, gold, death, the clear
 * and the summary. A run test first selects a character, then starts the run and steps frames, and
 * reads the outcome from the driver, the player and DataManager. Whatever shapes the start, such
 * as developer mode or a character kind without a template, has to be set before StartRun. Many
 * tests write the clock, experience or time scale directly to reach a boundary within a frame or
 * two. The time scale is shared by the whole engine: at 0 frames still run, but game time stands
 * still.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/profile/CSVReader.h"
#include "game/run/RunCommandLine.h"
#include "game/profile/ProfileKeys.h"
#include "game/panels/ClearPanel.h"
#include "game/panels/GameoverPanel.h"
#include "tests/game/run/RunFixture.h"
#include "tests/CaseName.h"

namespace core_test {
namespace {

/// How many live objects carry a T.
template <class T>
size_t Live() {
  size_t n = 0;
  // An object already marked for destruction can still be in the list, so it is left out of the
  // count.
  for (const auto& o : tw::World::Get().objects())
    if (!o->destroying() && o->GetComponent<T>() != nullptr) ++n;
  return n;
}

struct ClockCase {
  float seconds;
  const char* shown;
};

class ClockText : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockText, ShowsWholeMinutesAndSeconds) {
  // Starts with old text to show that FormatClock replaces the string and does not append to it.
  std::string out = "stale";
  GameManager::FormatClock(GetParam().seconds, out);
  EXPECT_EQ(out, GetParam().shown);
}

// Parts of a second are dropped, not rounded, so 59.9 shows 00:59. Minutes run on past an hour:
// 6000 seconds is 100:00. The rounding in the name generator clears float noise from names such as
// the one for 0.99.
INSTANTIATE_TEST_SUITE_P(Table, ClockText,
                         ::testing::Values(ClockCase{0, "00:00"}, ClockCase{0.99f, "00:00"}, ClockCase{59.9f, "00:59"},
                                           ClockCase{61, "01:01"}, ClockCase{1200, "20:00"},
                                           ClockCase{1200.5f, "20:00"}, ClockCase{6000, "100:00"}),
                         [](const auto& info) { return "Seconds_" + tw::test::CaseName(std::round(info.param.seconds * 100.0) / 100.0); });

TEST_F(RunTest, RunStartsWithItsHudAndItsCharacter) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  ASSERT_TRUE(gm.player);
  EXPECT_EQ(ThePlayer().charName, "Priestess");
  EXPECT_EQ(ThePlayer().transform().parent(), &gm.playerParent->transform());
  EXPECT_EQ(ThePlayer().level, 1);
  EXPECT_EQ(ThePlayer().MaxEXP, 6);
  EXPECT_EQ(gm.levelText->text, "Lv. 1");
  EXPECT_EQ(gm.timer->text, "00:00");
  EXPECT_EQ(gm.debugButtonText->text, "Debug Off");
  EXPECT_EQ(gm.EXPBar->transform().localScale().x, 0);
  EXPECT_FALSE(gm.cleared);
  // The camera shows 32 x 18 units, which the spawn and recycling distances assume.
  ASSERT_TRUE(gm.camera);
  // orthographicSize is half the height of the view, so 9 gives 18 units.
  EXPECT_EQ(gm.camera->orthographicSize, 9);
  // One unit less than the half height; the width is taken from this 8 as well, about 14.2 at
  // 16:9.
  EXPECT_FLOAT_EQ(gm.cameraHeight, 8);
  EXPECT_FLOAT_EQ(gm.cameraWidth, 8 * gm.camera->aspect);
  for (const auto& tile : gm.maps) EXPECT_TRUE(tile);
}

TEST_F(RunTest, ClockCountsGameTimeAndStopsWithTheTimeScale) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  // The clock may already have moved while the run started, so the test measures from here.
  const float start = gm.timeElapsed;
  // 61 frames of 1/60 make about 1.017 seconds. Exactly 60 could fall just short of a second
  // through float rounding and still show 00:00.
  Frames(61);
  EXPECT_NEAR(gm.timeElapsed - start, 61.0f / 60.0f, 1e-4);
  EXPECT_EQ(gm.timer->text, "00:01");
  EXPECT_FLOAT_EQ(DataManager::Instance().timeElased, gm.timeElapsed);

  tw::Time::timeScale = 0;
  const float frozen = gm.timeElapsed;
  Frames(30);
  EXPECT_EQ(gm.timeElapsed, frozen);
}

TEST_F(RunTest, MapClearsOnceStrictlyAfterTheClearTimeWithThePanelThatLeadsOn) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  // Exactly at the clear time is still play.
  tw::Time::timeScale = 0;
  // With the time scale at 0 the next frame adds nothing, so the driver compares exactly 1200 with
  // the clear time.
  gm.timeElapsed = static_cast<float>(GameManager::clearTime);
  tw::Engine::Frame();
  EXPECT_FALSE(gm.cleared);
  EXPECT_EQ(gm.timer->text, "20:00");

  tw::Time::timeScale = 1;
  // One frame of 1/60 takes the clock just past 1200, which is enough for the clear.
  tw::Engine::Frame();
  EXPECT_TRUE(gm.cleared);
  // Further frames give a repeated clear the chance to show up as a second panel.
  Frames(30);
  EXPECT_EQ(Live<ClearPanel>(), 1u) << "one clear panel";
  EXPECT_EQ(tw::Time::timeScale, 0) << "the clear panel holds the run";
  EXPECT_FALSE(DataManager::Instance().playerDead);

  tw::World::Get().FindObjectOfType<ClearPanel>()->okButton->GetComponent<tw::Button>()->Press();
  // Leaves frames for the press to take effect and the scene to change.
  Frames(2);
  EXPECT_EQ(tw::Time::timeScale, 1);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  EXPECT_EQ(Run(), nullptr) << "the run driver goes with its scene";
}

TEST_F(RunTest, HealthAtZeroOpensTheGameOverPanelOnceAndItsOkEndsTheRun) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun().reviveRest = 0;  // no free revive: OK leads on
  // Far more damage than the player has health; HP stops at 0 and does not go negative.
  ThePlayer().AddHP(-1000);
  EXPECT_EQ(ThePlayer().HP, 0);
  EXPECT_TRUE(DataManager::Instance().playerDead);
  ThePlayer().AddHP(-10);  // further hits while dead raise nothing more
  tw::Engine::Frame();
  ASSERT_EQ(Live<GameoverPanel>(), 1u);
  GameoverPanel& panel = *tw::World::Get().FindObjectOfType<GameoverPanel>();
  EXPECT_EQ(tw::Time::timeScale, 0);
  // The panel shows the driver's reviveRest, set to 0 above.
  EXPECT_EQ(panel.revive, 0);
  panel.OKButton->GetComponent<tw::Button>()->Press();
  Frames(2);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  // The summary outlives the run's scene.
  EXPECT_TRUE(DataManager::Instance().playerDead);
}

TEST_F(RunTest, DebugButtonTogglesTheShortClearAndTheDeathlessPlayer) {
  SetDeveloperModeFromCommandLine(true);  // the button is there for developers only
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  gm.debugButton->Press();
  EXPECT_TRUE(DataManager::Instance().debugOn);
  EXPECT_EQ(gm.debugButtonText->text, "Debug On");

  ThePlayer().AddHP(-1000);
  EXPECT_EQ(ThePlayer().HP, 0);
  EXPECT_FALSE(DataManager::Instance().playerDead) << "no death in debug mode";

  tw::Time::timeScale = 0;
  // The same strict comparison as for the normal clear: at the debug time itself the run goes on,
  // and one moving frame later it clears.
  gm.timeElapsed = GameManager::debugClearTime;
  tw::Engine::Frame();
  EXPECT_FALSE(gm.cleared);
  tw::Time::timeScale = 1;
  tw::Engine::Frame();
  EXPECT_TRUE(gm.cleared);

  // The second press turns the mode off again, which also keeps debugOn from staying set in
  // DataManager.
  gm.debugButton->Press();
  EXPECT_FALSE(DataManager::Instance().debugOn);
  EXPECT_EQ(gm.debugButtonText->text, "Debug Off");
  SetDeveloperModeFromCommandLine(false);
}

// One combination of the command line switch and the stored setting, with whether the button
// should then be visible.
struct DeveloperCase {
  const char* name;
  bool commandLine;
  int setting;
  bool shown;
};
class DebugButtonShown : public RunTest, public ::testing::WithParamInterface<DeveloperCase> {
 protected:
  // The command line switch outlives the run, so it is put back here even when a test stops early.
  void TearDown() override {
    SetDeveloperModeFromCommandLine(false);
    RunTest::TearDown();
  }
};
TEST_P(DebugButtonShown, OnlyInDeveloperMode) {
  SetDeveloperModeFromCommandLine(GetParam().commandLine);
  tw::PlayerPrefs::SetInt(ProfileKeys::DeveloperMode, GetParam().setting);
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  // The button exists in either case; developer mode decides only whether it is active.
  ASSERT_TRUE(gm.debugButton);
  EXPECT_EQ(gm.debugButton->gameObject().activeInHierarchy(), GetParam().shown);
}
// Either source is enough alone, but the setting counts only when it is 1: a stored 2 leaves the
// button hidden.
INSTANTIATE_TEST_SUITE_P(Table, DebugButtonShown,
                         ::testing::Values(DeveloperCase{"player", false, 0, false}, DeveloperCase{"option", true, 0, true},
                                           DeveloperCase{"setting", false, 1, true},
                                           DeveloperCase{"otherValue", false, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, ExperienceRaisesOneLevelAFrameAndTheBarFollows) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  gm.upgradeCanvas = {};  // the driver's own stepping, without the choice panel
  Player& p = ThePlayer();
  // The first level costs 6, so 20 leaves 14 towards the next, which costs 17. The bar then stands
  // at 14/17, about 0.82.
  p.EXP = 20;
  tw::Engine::Frame();
  EXPECT_EQ(p.level, 2);
  EXPECT_FLOAT_EQ(p.EXP, 14);
  EXPECT_FLOAT_EQ(p.MaxEXP, 17);
  EXPECT_EQ(gm.levelText->text, "Lv. 2");
  EXPECT_EQ(DataManager::Instance().levelReached, 2);
  EXPECT_NEAR(gm.EXPBar->transform().localScale().x, 14.0f / 17.0f, 1e-5);
  tw::Engine::Frame();
  EXPECT_EQ(p.level, 2) << "14 of 17 is not a level yet";

  // Two levels' worth: one level a frame.
  p.EXP = 17 + 28;
  tw::Engine::Frame();
  EXPECT_EQ(p.level, 3);
  tw::Engine::Frame();
  EXPECT_EQ(p.level, 4);
  EXPECT_EQ(gm.levelText->text, "Lv. 4");
}

TEST_F(RunTest, LevelUpWaitsWhileAChoicePanelIsOpen) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  tw::GameObject* panel = tw::World::Get().Create("RelicChestStandIn");
  // Any live object in popup holds level-ups back, so a bare one will do for a panel.
  gm.popup = panel;
  ThePlayer().EXP = 6;
  Frames(3);
  EXPECT_EQ(ThePlayer().level, 1);
  tw::Destroy(panel);
  // Once the object is destroyed popup counts as empty without being cleared by hand, and the
  // waiting 6 experience is spent.
  Frames(2);
  EXPECT_EQ(ThePlayer().level, 2);
}

TEST_F(RunTest, GoldIsScaledByTheRunsGoldFactor) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  gm.goldAdjust = 2.5f;
  // The factor applies to each pickup: 3 * 2.5 + 1 * 2.5 = 10, and the totals hold the scaled
  // amount.
  gm.GetGold(3);
  gm.GetGold(1);
  EXPECT_FLOAT_EQ(gm.goldGot, 10);
  EXPECT_FLOAT_EQ(DataManager::Instance().goldEarned, 10);
  EXPECT_EQ(gm.goldText->text, "10");
}

TEST_F(RunTest, SummaryReportsTheRunFields) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  // 120 frames at 1/60 are the 2 seconds expected below; the tolerance leaves room for frames
  // spent on starting.
  Frames(120);
  nlohmann::json out = nlohmann::json::object();
  game::WriteSummary(out);
  for (const char* key : {"timeElased", "levelReached", "goldEarned", "enemyKilled", "healedHP", "playerDead"})
    EXPECT_TRUE(out.contains(key)) << key;
  EXPECT_NEAR(out["timeElased"].get<double>(), 2.0, 0.05);
  EXPECT_EQ(out["levelReached"], 1);
  EXPECT_EQ(out["playerDead"], false);
  EXPECT_GE(out["healedHP"].get<double>(), 0.0) << "regeneration at full health heals nothing";
}

TEST_F(RunTest, MissingCharacterTemplateIsReportedAndTheRunGoesOnWithoutAPlayer) {
  Select("Priestess", PlayerKind::Priestess);
  // Last marks the end of the kinds and is no character. It is set after Select, which would
  // otherwise put a real kind in its place.
  DataManager::Instance().selectedCharacterKind = PlayerKind::Last;
  // Must exist before StartRun, since the error is logged while the run is being set up.
  tw::LogCapture log;
  GameManager& gm = StartRun();
  EXPECT_TRUE(log.HasError("no character template"));
  EXPECT_FALSE(gm.player);
  Frames(10);  // nothing to move, nothing breaks
}

TEST_F(RunTest, EveryListedCodeStartsARunFromTheCommandLine) {
  const std::string list = ListCodes();
  std::istringstream in(list);
  std::string line, section;
  int characters = 0, maps = 0;
  while (std::getline(in, line)) {
    // Lines without the two-space indent are headings; the indented lines below them belong to
    // that section until the next heading.
    if (!line.starts_with("  ")) {
      section = line;
      continue;
    }
    std::istringstream cells(line);
    std::string code;
    // Only the first word of a line is the code; the rest is ignored.
    cells >> code;
    if (section.starts_with("characters")) {
      // The code is tried alone, with the map left empty; the other branch does the reverse.
      EXPECT_TRUE(ConfigureRunFromCommandLine(code, "", false, false, "")) << code;
      ++characters;
    } else {
      EXPECT_TRUE(ConfigureRunFromCommandLine("", code, false, false, "")) << code;
      ++maps;
    }
  }
  // With the kinds numbered from 0, Last equals their count, so a new kind that is not listed
  // fails here.
  EXPECT_EQ(characters, static_cast<int>(PlayerKind::Last)) << "every character kind is listed";
  const CSVObject table = CSVReader::Read(tw::Resources::LoadText("Maps").value_or(""));
  EXPECT_EQ(maps, static_cast<int>(table.dict.size())) << "every map of the table is listed";
}


}  // namespace
}  // namespace core_test
