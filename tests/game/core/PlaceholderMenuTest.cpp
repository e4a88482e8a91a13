#include <gtest/gtest.h>

#include "engine/scene/World.h"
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

}  // namespace
}  // namespace core_test
