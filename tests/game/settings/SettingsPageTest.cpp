// The settings popup's second page, driven from the main menu as a player would.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Screen.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/frontend/SettingPopup.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsPage.h"
#include "tests/game/frontend/FrontEndFixture.h"

namespace frontend_test {
namespace {

class SettingsPageTest : public FrontEndTest {
 protected:
  void TearDown() override {
    tw::AudioSource::SetMasterGain(1);
    GameSettings{}.Save();
    tw::Screen::SetUIScale(1);
    FrontEndTest::TearDown();
  }
};

TEST_F(SettingsPageTest, TheSecondPageStepsAndKeepsItsValuesAndBackReturnsToTheFirst) {
  Open("MainMenuScene");
  Play("click Options\nwait 1\nclick MoreButton\nwait 1");
  SettingsPage* page = tw::World::Get().FindObjectOfType<SettingsPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsOpen());
  EXPECT_FALSE(page->frame->activeSelf()) << "the first page gives way";

  ASSERT_TRUE(page->PressRow("Frame rate cap"));   // unlimited -> 30
  ASSERT_TRUE(page->PressRow("Frame rate cap"));   // -> 60
  ASSERT_TRUE(page->PressRow("Master volume"));    // 100 % wraps to 0 %
  ASSERT_TRUE(page->PressRow("Master volume"));    // -> 10 %
  ASSERT_TRUE(page->PressRow("Damage numbers"));
  ASSERT_TRUE(page->PressRow("Display"));
  ASSERT_TRUE(page->PressRow("UI scale"));  // 100 % -> 110 %
  ASSERT_TRUE(page->PressRow("UI scale"));  // -> 125 %
  EXPECT_FALSE(page->PressRow("No such row"));
  EXPECT_EQ(tw::PlayerPrefs::GetInt(GameSettings::Keys::frameCap, -1), 60);
  EXPECT_NEAR(tw::PlayerPrefs::GetFloat(GameSettings::Keys::masterVolume, -1), 0.1f, 1e-5);
  EXPECT_NEAR(tw::AudioSource::MasterGain(), 0.1f, 1e-5) << "applied at once";
  EXPECT_EQ(tw::PlayerPrefs::GetInt(GameSettings::Keys::damageNumbers, -1), 0);
  EXPECT_EQ(GameSettings::Load().displayMode, tw::DisplayMode::Borderless);
  EXPECT_EQ(tw::PlayerPrefs::GetInt(GameSettings::Keys::uiScale, -1), 125);
  EXPECT_FLOAT_EQ(tw::Screen::UIScale(), 1.25f) << "applied at once";

  // Back leaves the page for the first one; the popup stays up. A second back closes the popup.
  Play("key escape\nwait 2");
  EXPECT_FALSE(page->IsOpen());
  const SettingPopup* popup = tw::World::Get().FindObjectOfType<SettingPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject().activeInHierarchy());
  EXPECT_TRUE(page->frame->activeSelf());
  Play("key escape\nwait 2");
  EXPECT_FALSE(popup->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace frontend_test
