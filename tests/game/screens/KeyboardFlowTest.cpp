#include <gtest/gtest.h>

#include <string>

#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "game/profile/CSVObject.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/MapSelect.h"
#include "game/screens/UpgradeManager.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

using Event = tw::HeadlessPlatform::Event;
using tw::Key;
using tw::NavDirection;

/// A whole visit through the front end with the keyboard and a controller only: buy an upgrade,
/// a character and a map from a prepared profile, start a hard run with them and check what the
/// profile keeps.
class KeyboardFlowTest : public HandDrivenTest {
 protected:
  static std::string Focused() {
    const tw::Selectable* s = tw::UISystem::Focused();
    if (s == nullptr) return "";
    // Tiles carry their button on themselves or on their first child: name the tile.
    const tw::GameObject& o = s->gameObject();
    const std::string& own = o.name();
    if (own == "Button" && o.transform().parent() != nullptr) return o.transform().parent()->gameObject().name();
    return own;
  }
};

TEST_F(KeyboardFlowTest, BuyEverythingAndStartAHardRunWithoutAMouse) {
  SetGold(20000);

  // The shop: the first direction shows the focus on the first tile; Enter chooses it.
  Open("UpgradeScene");
  Tap(Key::Down);
  EXPECT_TRUE(tw::UISystem::FocusVisible());
  EXPECT_EQ(Focused(), "Upgrade_Deal");
  Tap(Key::Right);
  EXPECT_EQ(Focused(), "Upgrade_Armor");
  Tap(Key::Left);
  EXPECT_EQ(Focused(), "Upgrade_Deal");
  for (int i = 0; i < 3; ++i) Tap(Key::Right);
  EXPECT_EQ(Focused(), "Upgrade_Regeneration");
  Tap(Key::Right);
  EXPECT_EQ(Focused(), "Buy") << "past the last tile of the row lies the buy button";
  // The details followed the focus there; choosing a tile by key is the short way to buy it.
  EXPECT_EQ(FindComponent<UpgradeManager>()->selectedIndex, 4);
  Open("UpgradeScene");
  Tap(Key::Down);
  ASSERT_EQ(Focused(), "Upgrade_Deal");
  Tap(Key::Enter);
  EXPECT_EQ(FindComponent<UpgradeManager>()->selectedIndex, 1);
  EXPECT_EQ(Focused(), "Buy") << "a tile chosen by key hands the focus to the buy button";
  Tap(Key::Space);
  EXPECT_EQ(DataManager::Instance().GetUpgrade(DataManager::UpgradeName::Deal), 1);
  const int afterShop = Gold();
  EXPECT_LT(afterShop, 20000);
  Tap(Key::Escape);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");

  // The heroes: down the grid to the Rogue, scrolled into view, then buy and start on the pad.
  Open("CharacterScene");
  Pad(Event::Kind::Navigate, NavDirection::Down);
  EXPECT_EQ(Focused(), "Character_Priestess") << "the first direction shows where the focus is";
  Pad(Event::Kind::Navigate, NavDirection::Down);
  Pad(Event::Kind::Navigate, NavDirection::Down);
  Pad(Event::Kind::Navigate, NavDirection::Right);
  ASSERT_EQ(Focused(), "Character_Rogue");
  Frames(1);
  tw::Rect view = Find("Characters")->GetComponent<tw::RectTransform>()->screenRect();
  tw::Rect tile = tw::UISystem::Focused()->rectTransform()->screenRect();
  EXPECT_GE(tile.y, view.y) << "the list scrolled to keep the focused hero in view";
  EXPECT_LE(tile.y + tile.h, view.y + view.h);
  Pad(Event::Kind::Submit);
  ASSERT_TRUE(Shown("Buy"));
  Pad(Event::Kind::Navigate, NavDirection::Right);
  EXPECT_EQ(Focused(), "Character_Paladin");
  Pad(Event::Kind::Navigate, NavDirection::Right);
  Pad(Event::Kind::Navigate, NavDirection::Right);
  ASSERT_EQ(Focused(), "Buy") << "past the row's last hero lies the buy button";
  Pad(Event::Kind::Submit);
  EXPECT_EQ(Flag("CHAR_UNLOCKRogue"), 1);
  EXPECT_EQ(Focused(), "Start") << "start takes the buy button's place and its focus";
  Pad(Event::Kind::Submit);
  Frames(12);
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "MapScene");
  Frames(2);

  // The maps: buy the second one and start it hard.
  Tap(Key::Down);
  EXPECT_EQ(Focused(), "Map_Moor");
  Tap(Key::Down);
  EXPECT_EQ(Focused(), "Map_Lava");
  Tap(Key::Enter);
  Tap(Key::Right);
  ASSERT_EQ(Focused(), "Buy");
  Tap(Key::Enter);
  EXPECT_EQ(Flag("MAP_UNLOCKLava"), 1);
  EXPECT_EQ(Focused(), "Normal");
  Tap(Key::Down);
  ASSERT_EQ(Focused(), "Hard");
  Tap(Key::Enter);
  for (int i = 0; i < 6 && Run() == nullptr; ++i) Frames(1);
  Frames(1);
  ASSERT_NE(Run(), nullptr);

  const DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.selectedCharacter, "Rogue");
  EXPECT_EQ(dm.selectedCharacterKind, PlayerKind::Rogue);
  EXPECT_EQ(dm.selectedMap, "Lava");
  EXPECT_TRUE(dm.mapIsHard);
  EXPECT_NEAR(Run()->enemyHP, 1 + 0.25f + 0.4f, 1e-5) << "the map's row and hard mode both count";
  EXPECT_NEAR(Run()->enemySpeed, 1 + 0.1f + 0.15f, 1e-5);
  EXPECT_NEAR(Run()->damageAdjust, 1 + 0.05f + 0.1f, 1e-5) << "the bought level and the Rogue's attack";
  // What the two purchases cost is the tables' business; that both were paid is the flow's.
  ASSERT_TRUE(dm.selectedCharacterAdjust && dm.selectedMapAdjust);
  const int prices = CSVObject::Int(*dm.selectedCharacterAdjust, "Price").value_or(-1) +
                     CSVObject::Int(*dm.selectedMapAdjust, "Price").value_or(-1);
  EXPECT_GT(prices, 0);
  EXPECT_EQ(Gold(), afterShop - prices);
  // What the next launch finds.
  tw::PlayerPrefs::Close();
  tw::PlayerPrefs::Open(dir_ / "profile");
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Gold", 0), afterShop - prices);
  EXPECT_EQ(tw::PlayerPrefs::GetInt("Upgrade_Deal", 0), 1);
  EXPECT_EQ(tw::PlayerPrefs::GetInt("CHAR_UNLOCKRogue", 0), 1);
  EXPECT_EQ(tw::PlayerPrefs::GetInt("MAP_UNLOCKLava", 0), 1);
}

// The title screen, its settings popup and the two browsing screens, with the keyboard and a
// controller only: every screen has the focus somewhere sensible and Escape (or B) goes back.
TEST_F(KeyboardFlowTest, TheTitleScreenItsPopupAndTheBrowsingScreensWithoutAMouse) {
  tw::PlayerPrefs::SetInt("TutorialShowed", 1);
  Open("MainMenuScene");
  EXPECT_EQ(Focused(), "StartButton") << "the title screen starts on Start";
  // The next row down comes first, not the row under it that lines up a little better.
  Tap(Key::Down);
  EXPECT_EQ(Focused(), "UpgradeButton");
  Tap(Key::Down);
  EXPECT_EQ(Focused(), "CollectionButton");
  Tap(Key::Right);
  ASSERT_EQ(Focused(), "OptionButton");

  // Options: the popup takes the focus on its first slider; Escape closes it and gives the focus
  // back to the button that opened it.
  Tap(Key::Enter);
  ASSERT_TRUE(Shown("SettingCanvas"));
  EXPECT_EQ(Focused(), "MusicSlider");
  Tap(Key::Escape);
  EXPECT_FALSE(Shown("SettingCanvas"));
  EXPECT_EQ(Focused(), "OptionButton");
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene") << "the menu itself ignores the back key";

  // The achievements and the collection open from the pad and close with its back button.
  Tap(Key::Left);
  ASSERT_EQ(Focused(), "CollectionButton");
  Pad(Event::Kind::Submit);
  Frames(12);
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "CollectionScene");
  Frames(2);
  Pad(Event::Kind::Navigate, NavDirection::Down);
  EXPECT_NE(Focused(), "") << "the collection's tiles take the focus";
  Pad(Event::Kind::Back);
  Frames(12);
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
  Frames(2);
  Tap(Key::Up);
  Tap(Key::Right);
  ASSERT_EQ(Focused(), "AchievementButton");
  Tap(Key::Enter);
  Frames(12);
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "AchievementScene");
  Tap(Key::Escape);
  Frames(12);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}


/// A button of the title screen and where it leads: a scene the back key returns from, or a
/// popup it closes.
struct AwayCase {
  const char* button;
  const char* scene;  ///< empty for a popup over the title screen
};
void PrintTo(const AwayCase& c, std::ostream* os) { *os << c.button; }
class ComingBack : public KeyboardFlowTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(ComingBack, TheFocusIsOnTheButtonThatLedAway) {
  const AwayCase& c = GetParam();
  Open("MainMenuScene");
  tw::GameObject* button = Find(c.button);
  ASSERT_NE(button, nullptr);
  button->GetComponent<tw::Selectable>()->Select();
  Tap(Key::Enter);
  Frames(12);
  if (*c.scene != 0) {
    ASSERT_EQ(tw::SceneManager::ActiveScene(), c.scene);
  }
  Tap(Key::Escape);
  Frames(12);
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
  Frames(2);
  EXPECT_EQ(Focused(), c.button);
  Tap(Key::Enter);
  Frames(12);
  if (*c.scene != 0) {
    EXPECT_EQ(tw::SceneManager::ActiveScene(), c.scene) << "a confirm goes the same way again";
  }
}

INSTANTIATE_TEST_SUITE_P(TitleButtons, ComingBack,
                         ::testing::Values(AwayCase{"StartButton", "CharacterScene"},
                                           AwayCase{"UpgradeButton", "UpgradeScene"},
                                           AwayCase{"AchievementButton", "AchievementScene"},
                                           AwayCase{"CollectionButton", "CollectionScene"}, AwayCase{"OptionButton", ""},
                                           AwayCase{"InfoButton", ""}),
                         [](const auto& info) { return std::string(info.param.button); });

}  // namespace
}  // namespace frontend_test
