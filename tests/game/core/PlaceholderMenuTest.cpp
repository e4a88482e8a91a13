#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Notices.h"
#include "engine/scene/World.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Button.h"
#include "tests/game/core/RunFixture.h"

namespace core_test {
namespace {

// A fresh profile has no selection; the menu's start button must still open a playable run.
TEST_F(RunTest, MenuStartWithNoSelectionOpensThePriestessOnTheMoor) {
  tw::SceneManager::LoadScene("MainMenuScene");
  Frames(2);
  tw::Button* start = tw::World::Get().FindObjectOfType<tw::Button>();
  ASSERT_NE(start, nullptr);
  start->Press();
  for (int i = 0; i < 10 && Run() == nullptr; ++i) Frames(1);
  ASSERT_NE(Run(), nullptr);
  const DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.selectedCharacter, "Priestess");
  EXPECT_EQ(dm.selectedMap, "Moor");
  EXPECT_TRUE(dm.selectedMapAdjust.has_value());
  EXPECT_NE(Run()->spawner, nullptr);
}

// What went wrong with the profile before any scene existed is told on the scene the player lands on.
TEST_F(RunTest, TheOpeningSceneShowsPendingProfileNotices) {
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  tw::Notices::Add({"Notice_ProfileMovedAside", {"/home/wren/profile.db.corrupt-1"}});
  tw::SceneManager::LoadScene(game::StartScene());
  Frames(2);
  EXPECT_EQ(tw::OpenAlertCount(), 1);
  EXPECT_TRUE(tw::Notices::Pending().empty());
  tw::CloseTopAlert();
}

TEST_F(RunTest, ACharacterTemplateWithACharNameOfTheWrongTypeDoesNotStopTheGame) {
  tw::Templates::AddText("Priestess", R"({"name": "Priestess", "components": [{"type": "Player", "charName": 5}]})");
  tw::SetErrorLogToStderr(false);
  game::RunOptions run;
  run.character = "Priestess";
  EXPECT_FALSE(game::ConfigureRun(run));  // reported, not thrown
  tw::SetErrorLogToStderr(true);
  // The shipped character comes back for the tests that follow.
  tw::Templates::Clear();
  tw::Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
}

}  // namespace
}  // namespace core_test
