/*
 * Checks the loading screen at two levels: the choice of tip and the gauge's arithmetic are called
 * directly as static functions, then the whole scene is run through the fixture. The scene takes
 * the chosen character and the tip counter from global state, so the tests set these before
 * opening it. From there a run either replaces the screen once the gauge is full, or the load
 * fails and control returns to the main menu with a notice.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/player/Player.h"
#include "game/screens/LoadingManager.h"
#include "game/screens/MainMenu.h"
#include "game/profile/ProfileKeys.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

// The counter is taken modulo nine, and tips are numbered from one: order 8 gives Tip9 and order 9
// gives Tip1 again. C++'s % keeps the sign, so -1 needs extra care to land on Tip9.
TEST(LoadingTips, ComeInTurnAndWrapAfterNine) {
  const char* expected[] = {"Tip1", "Tip2", "Tip3", "Tip4", "Tip5", "Tip6", "Tip7", "Tip8", "Tip9", "Tip1"};
  for (int order = 0; order < 10; ++order) EXPECT_EQ(LoadingManager::TipTerm(order), expected[order]);
  EXPECT_EQ(LoadingManager::TipTerm(-1), "Tip9") << "a counter from outside may be negative";
}

TEST(LoadingGauge, FollowsTheProgressThenFillsOnceTheLoadWaits) {
  // StepGauge is not handed a time step; it reads this global, which is set back to zero at the
  // end. The fill and timer belong to the caller and carry the state from one call to the next.
  tw::Time::deltaTime = 0.5f;
  float fill = 0, timer = 0;
  EXPECT_FALSE(LoadingManager::StepGauge(0.45f, fill, timer));
  EXPECT_FLOAT_EQ(fill, 0.225f);  // half-way there at t = 0.5
  EXPECT_FALSE(LoadingManager::StepGauge(0.45f, fill, timer));
  EXPECT_FLOAT_EQ(fill, 0.45f);
  EXPECT_FLOAT_EQ(timer, 0) << "caught up: the timer starts again";
  EXPECT_FALSE(LoadingManager::StepGauge(0.9f, fill, timer));
  // At a progress of 0.9 the gauge aims for 1, not for 0.9: half of the remaining 0.55 brings it
  // from 0.45 to 0.725. The next half second completes it, and only then does the step return
  // true.
  EXPECT_FLOAT_EQ(fill, 0.45f + 0.55f * 0.5f);
  EXPECT_TRUE(LoadingManager::StepGauge(0.9f, fill, timer));
  EXPECT_FLOAT_EQ(fill, 1);
  tw::Time::deltaTime = 0;
}

class LoadingScreen : public FrontEndTest {};

TEST_F(LoadingScreen, ShowsTheChosenCharacterWalkingAndTheNextTip) {
  tw::Localization::LoadText("Term,English\nTip3,Third tip\n");
  // Order 11 leaves 2 after division by nine, which is the third tip, the only one in the table
  // loaded above. Opening the screen also stores the counter advanced by one.
  tw::PlayerPrefs::SetInt(ProfileKeys::TipOrder, 11);
  Select("Rogue", PlayerKind::Rogue);
  Open("LoadingScene");
  const LoadingManager* lm = Find<LoadingManager>();
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->tip->text, "Third tip");
  EXPECT_EQ(tw::PlayerPrefs::GetInt(ProfileKeys::TipOrder, 0), 12);
  ASSERT_EQ(lm->BG->transform().children().size(), 1u);
  tw::GameObject& figure = lm->BG->transform().children()[0]->gameObject();
  EXPECT_EQ(figure.GetComponent<Player>()->playerKind, PlayerKind::Rogue);
  EXPECT_EQ(figure.GetComponent<tw::Animator>()->CurrentState(), "Move");
  EXPECT_FLOAT_EQ(figure.transform().localScale().x, 250);
  for (tw::Transform* c : figure.transform().children()) {
    if (c->gameObject().name().starts_with("HPBar")) {
      EXPECT_FALSE(c->gameObject().activeSelf());
    }
  }
}

// A scene whose load takes many steps: the gauge climbs by interpolation and the run starts only
// once it is full.
TEST_F(LoadingScreen, GaugeFillsBeforeTheRunReplacesTheScreen) {
  Select("Priestess", PlayerKind::Priestess);
  // Sixty empty steps stretch the load over many frames, so the gauge can be watched while it
  // climbs.
  std::vector<tw::SceneManager::Builder> steps(60, [] {});
  tw::SceneManager::Register("GameScene", [] { tw::Templates::Instantiate("GameScene"); }, steps);
  Open("LoadingScene");
  const LoadingManager* lm = Find<LoadingManager>();
  ASSERT_NE(lm, nullptr);
  float last = 0;
  int frames = 0;
  // The frame limit turns a load that never finishes into a failed expectation instead of an
  // endless loop.
  while (tw::SceneManager::ActiveScene() == "LoadingScene" && frames < 600) {
    Frames(1);
    ++frames;
    // The frame just run may have swapped the scene, and the loading manager would be gone with
    // it. Leaving here keeps the fill of the last loading frame, which must be 1.
    if (tw::SceneManager::ActiveScene() != "LoadingScene") break;
    const float f = Find<LoadingManager>()->gauge->fillAmount;
    EXPECT_GE(f, last) << "frame " << frames;
    last = f;
  }
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "GameScene");
  EXPECT_FLOAT_EQ(last, 1);
  EXPECT_GT(frames, 60);
}

TEST_F(LoadingScreen, AFailedLoadGoesBackToTheMenuWithANotice) {
  // Nothing chosen: the run cannot start.
  Open("LoadingScene");
  // The notice is read only after the menu has come up and had a moment to show it.
  Play("until MainMenuScene 120\nwait 2");
  const MainMenu* menu = Find<MainMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->notice->gameObject().activeSelf());
  EXPECT_NE(menu->notice->text.find("no character chosen"), std::string::npos) << menu->notice->text;
}

}  // namespace
}  // namespace frontend_test
