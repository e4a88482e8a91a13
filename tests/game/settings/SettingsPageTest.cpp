// The settings popup's second page, driven from the main menu as a player would.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Localization.h"
#include "engine/platform/Locales.h"
#include "engine/core/Screen.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/settings/SettingPopup.h"
#include "game/settings/GameSettings.h"
#include "game/settings/SettingsPage.h"
#include "tests/game/screens/ScreenFixture.h"
#include "tests/CaseName.h"

namespace frontend_test {
namespace {

// Drives the second settings page from the main menu and checks that a changed row is stored,
// takes effect at once and shows in the right language. Play scripts open the page by clicks,
// PressRow steps a row by its English name, and the results are read from PlayerPrefs, the
// engine's static state and the texts on screen. A table of cases also checks how the starting
// language follows from the stored choice and the system's locales. Locales, language, gain and UI
// scale are shared by the whole process, so TearDown resets them before the base class cleans up.
class SettingsPageTest : public FrontEndTest {
 protected:
  void TearDown() override {
    tw::SetStandInLocales({});
    tw::Localization::SetLanguage("English");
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
  // A step past the last value starts again at the first, so two presses take the volume from 100
  // % to 0 % and then to 10 %.
  ASSERT_TRUE(page->PressRow("Master volume"));    // 100 % wraps to 0 %
  ASSERT_TRUE(page->PressRow("Master volume"));    // -> 10 %
  ASSERT_TRUE(page->PressRow("Damage numbers"));
  ASSERT_TRUE(page->PressRow("Display"));
  ASSERT_TRUE(page->PressRow("UI scale"));  // 100 % -> 110 %
  ASSERT_TRUE(page->PressRow("UI scale"));  // -> 125 %
  // An unknown name is reported by false, which is why the presses above are asserted: a misspelt
  // row would otherwise go unnoticed.
  EXPECT_FALSE(page->PressRow("No such row"));
  // The fallback of -1 is not a value these rows store, so an entry that was never written fails
  // the check.
  EXPECT_EQ(tw::PlayerPrefs::GetInt(GameSettings::Keys::frameCap, -1), 60);
  // 0.1 has no exact binary form, so the volume is compared within a small tolerance.
  EXPECT_NEAR(tw::PlayerPrefs::GetFloat(GameSettings::Keys::masterVolume, -1), 0.1f, 1e-5);
  EXPECT_NEAR(tw::AudioSource::MasterGain(), 0.1f, 1e-5) << "applied at once";
  EXPECT_EQ(tw::PlayerPrefs::GetInt(GameSettings::Keys::damageNumbers, -1), 0);
  EXPECT_EQ(GameSettings::Load().displayMode, tw::DisplayMode::Borderless);
  EXPECT_EQ(tw::PlayerPrefs::GetInt(GameSettings::Keys::uiScale, -1), 125);
  EXPECT_FLOAT_EQ(tw::Screen::UIScale(), 1.25f) << "applied at once";

  // Back leaves the page for the first one; the popup stays up. A second back closes the popup.
  Play("key escape\nwait 2");
  // The same key does two things in turn: the first press closes only this page and shows the
  // first page's frame again, the second closes the popup.
  EXPECT_FALSE(page->IsOpen());
  const SettingPopup* popup = tw::World::Get().FindObjectOfType<SettingPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->gameObject().activeInHierarchy());
  EXPECT_TRUE(page->frame->activeSelf());
  Play("key escape\nwait 2");
  EXPECT_FALSE(popup->gameObject().activeInHierarchy());
}

struct LanguageCase {
  std::vector<std::string> locales;
  const char* stored;  ///< the settingsLanguage value; null: none
  const char* shown;
};
// GoogleTest finds this function by the type's namespace and uses it to describe a case; without
// it a failure would print the struct's raw bytes.
void PrintTo(const LanguageCase& c, std::ostream* os) {
  *os << (c.locales.empty() ? "no locale" : c.locales.front()) << ", stored " << (c.stored ? c.stored : "nothing");
}

class StartLanguage : public SettingsPageTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StartLanguage, TheSavedChoiceElseTheSystemsLocaleElseEnglish) {
  tw::SetStandInLocales(GetParam().locales);
  // Null means that no entry is written at all, which is a different case from an entry the game
  // cannot use, such as "Klingon".
  if (GetParam().stored != nullptr) tw::PlayerPrefs::SetString(GameSettings::Keys::language, GetParam().stored);
  // Language() gives the language in effect, after falling back if need be, whereas the language
  // field holds the saved choice.
  EXPECT_EQ(GameSettings::Load().Language(), GetParam().shown);
}

// Locales are tried in order and the region does not matter: fr_FR is passed over and de_CH gives
// German. A stored choice wins over the locale, as with English on de_DE, but "Klingon" is no
// language of the game, so de_DE decides and the result is German. The index in front keeps the
// case names distinct.
INSTANTIATE_TEST_SUITE_P(
    Table, StartLanguage,
    ::testing::Values(LanguageCase{{"de_DE", "en_US"}, nullptr, "German"}, LanguageCase{{"fr_FR", "de_CH"}, nullptr, "German"},
                      LanguageCase{{"fr_FR"}, nullptr, "English"}, LanguageCase{{}, nullptr, "English"},
                      LanguageCase{{"de_DE"}, "English", "English"}, LanguageCase{{"en_GB"}, "German", "German"},
                      LanguageCase{{"en_GB"}, "de", "German"}, LanguageCase{{"de_DE"}, "Klingon", "German"},
                      LanguageCase{{"en_GB"}, "", "English"}),
                         [](const auto& info) { return std::to_string(info.index) + "_" + tw::test::CaseName(info.param.locales) + "_stored_" + tw::test::CaseName(info.param.stored == nullptr ? "none" : info.param.stored); });

TEST_F(SettingsPageTest, TheLanguageRowSwitchesEveryShownTextAtOnceAndIsKept) {
  Open("MainMenuScene");
  Play("click Options\nwait 1\nclick MoreButton\nwait 1");
  SettingsPage* page = tw::World::Get().FindObjectOfType<SettingsPage>();
  ASSERT_NE(page, nullptr);
  // Objects keep their English names in each language, so the later lookups work while the page is
  // in German.
  const tw::GameObject* heading = tw::World::Get().Find("Language");
  ASSERT_NE(heading, nullptr);
  // The pointer is kept across the switches, so the later checks show that this same text object
  // changes in place.
  const tw::Text* label = heading->GetComponent<tw::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Language");

  ASSERT_TRUE(page->PressRow("Language"));
  Play("wait 1");
  EXPECT_EQ(tw::Localization::Language(), "German");
  EXPECT_EQ(label->text, "Sprache") << "the row's own label follows in the next frame";
  const tw::GameObject* value = tw::World::Get().Find("Language Value");
  ASSERT_NE(value, nullptr);
  // A language is shown under its own name, "Deutsch", but stored as "German".
  EXPECT_EQ(value->GetComponentInChildren<tw::Text>()->text, "Deutsch");
  const tw::GameObject* start = tw::World::Get().Find("StartButton");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->GetComponentInChildren<tw::Text>()->text, "Spielen") << "the title screen under the popup too";
  EXPECT_EQ(tw::PlayerPrefs::GetString(GameSettings::Keys::language), "German");

  Play("key escape\nwait 2");  // back to the first page, whose texts follow as well
  const tw::GameObject* more = tw::World::Get().Find("MoreButton");
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->GetComponentInChildren<tw::Text>()->text, "Mehr ...");

  Play("click MoreButton\nwait 1");
  // The row goes round, so one more press on German comes back to English.
  ASSERT_TRUE(page->PressRow("Language"));  // and round again to English
  Play("wait 1");
  EXPECT_EQ(tw::Localization::Language(), "English");
  EXPECT_EQ(label->text, "Language");
  // English is now stored as an explicit choice and no longer left to the system's locale.
  EXPECT_EQ(GameSettings::Load().language, "English");
}

}  // namespace
}  // namespace frontend_test
