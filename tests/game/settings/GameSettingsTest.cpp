// The player's display, audio and gameplay settings: kept across a restart, read back safely, and
// the master volume over every sound, silenced while the window is in the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/core/Screen.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/settings/GameSettings.h"
#include "tests/game/run/RunFixture.h"

namespace {

// Checks that settings kept in PlayerPrefs come back unchanged, that unusable stored values give
// way to defaults with a logged line, and that the settings act on UI scale, window and sound.
// Values go in through GameSettings::Save, as raw entries under GameSettings::Keys, or by a quit
// that records the window. GameSettings::Load then reads them back. Master gain, UI scale and the
// current settings are static, so TearDown resets them for the next test. Restart reopens only the
// stored profile and leaves that static state alone, so a test must call Load after it.
class GameSettingsTest : public core_test::RunTest {
 protected:
  void TearDown() override {
    tw::AudioSource::SetMasterGain(1);
    GameSettings{}.Save();
    tw::Screen::SetUIScale(1);
    RunTest::TearDown();
  }

  // The profile closed and opened again, as a new start of the game would.
  void Restart() {
    // Saving comes before closing, so the reopened profile does not depend on Close to write
    // anything out.
    tw::PlayerPrefs::Save();
    tw::PlayerPrefs::Close();
    tw::PlayerPrefs::Open(dir_ / "profile");
  }
};

TEST_F(GameSettingsTest, ChoicesSurviveARestart) {
  // The fields set here differ from their defaults (vsync on, no cap, 1280 x 720, full volume), so
  // one that was not stored would come back as its default and fail the comparison.
  GameSettings s;
  s.displayMode = tw::DisplayMode::Exclusive;
  s.vsync = false;
  s.frameCap = 144;
  s.windowWidth = 1600;
  s.windowHeight = 900;
  s.windowPlaced = true;
  s.windowX = -1400;  // on a display left of the main one
  s.windowY = 60;
  s.masterVolume = 0.25f;
  s.muteInBackground = false;
  s.damageNumbers = false;
  s.screenFlashes = false;
  s.choiceDelay = 0.8f;
  // A whole percentage: 125 stored here is the factor 1.25 in tw::Screen.
  s.uiScale = 125;
  s.Save();
  Restart();
  EXPECT_EQ(GameSettings::Load(), s);
  EXPECT_EQ(GameSettings::Current(), s);
  EXPECT_FLOAT_EQ(tw::Screen::UIScale(), 1.25f) << "the UI is drawn at the scale read back";
}

TEST_F(GameSettingsTest, AnEmptyProfileGivesTheDefaults) {
  const GameSettings s = GameSettings::Load();
  EXPECT_EQ(s, GameSettings{});
  // Two defaults are also checked by value, because the comparison with GameSettings{} would still
  // hold if a default itself were changed.
  EXPECT_TRUE(s.muteInBackground);
  EXPECT_FLOAT_EQ(s.choiceDelay, 0.3f);
}

TEST_F(GameSettingsTest, ValuesOutOfRangeFallBackToTheDefaults) {
  using K = GameSettings::Keys;
  const GameSettings d;
  tw::PlayerPrefs::SetInt(K::displayMode, 7);
  tw::PlayerPrefs::SetInt(K::vsync, 5);
  // The cap has to be one of certain values, not just within a range: 75 lies between 60 and 144,
  // which other tests here load successfully, and is still refused.
  tw::PlayerPrefs::SetInt(K::frameCap, 75);
  // Width and height stand or fall together. Height 900 is fine beside width 1600 in the first
  // test, but beside width 10 it must be dropped too, or the result would not equal the defaults.
  tw::PlayerPrefs::SetInt(K::windowWidth, 10);
  tw::PlayerPrefs::SetInt(K::windowHeight, 900);
  // NaN makes both v < 0 and v > 1 false, so a range check written that way would let it through.
  // It would also never equal the default in the comparison below.
  tw::PlayerPrefs::SetFloat(K::masterVolume, std::numeric_limits<float>::quiet_NaN());
  tw::PlayerPrefs::SetInt(K::damageNumbers, -1);
  tw::PlayerPrefs::SetFloat(K::choiceDelay, 4.0f);
  tw::PlayerPrefs::SetInt(K::uiScale, 400);
  const GameSettings s = GameSettings::Load();
  EXPECT_EQ(s, d);
  // A string where a number belongs.
  tw::PlayerPrefs::SetString(K::masterVolume, "loud");
  // The opposite ends of two ranges: -0.5 after 4 for the delay, 50 after 400 for the scale. The
  // other bad entries are still stored, so this Load has to drop them all again.
  tw::PlayerPrefs::SetFloat(K::choiceDelay, -0.5f);
  tw::PlayerPrefs::SetInt(K::uiScale, 50);
  EXPECT_EQ(GameSettings::Load(), d);
  EXPECT_FLOAT_EQ(tw::Screen::UIScale(), 1);
  // Half a place, or one beyond any desktop, is no place: the window opens centred.
  tw::PlayerPrefs::SetInt(K::windowX, 300);
  EXPECT_FALSE(GameSettings::Load().windowPlaced);
  tw::PlayerPrefs::SetInt(K::windowY, 2000000000);
  EXPECT_FALSE(GameSettings::Load().windowPlaced);
  tw::PlayerPrefs::SetString(K::windowY, "top");
  EXPECT_FALSE(GameSettings::Load().windowPlaced);
  // X still holds 300 from above, so a usable Y completes the pair. Width 10 is still stored as
  // well, which shows that place and size are judged separately.
  tw::PlayerPrefs::SetInt(K::windowY, 200);
  const GameSettings placed = GameSettings::Load();
  EXPECT_TRUE(placed.windowPlaced);
  EXPECT_EQ(placed.windowX, 300);
  EXPECT_EQ(placed.windowY, 200);
}

// Every stored setting the game cannot use is named in the error log, one line each, with the
// value it held and what is used instead; settings never stored, or stored well, say nothing.
TEST_F(GameSettingsTest, EachValueThatFallsBackIsLoggedOnceWithWhatIsUsedInstead) {
  using K = GameSettings::Keys;
  // These helpers only build a step that the loop runs later, once the profile has been cleared.
  // The key is captured as a string_view, so its text must outlive the table; a temporary string
  // passed as the key would leave it dangling.
  const auto i = [](std::string_view key, int v) { return [key, v] { tw::PlayerPrefs::SetInt(key, v); }; };
  const auto f = [](std::string_view key, float v) { return [key, v] { tw::PlayerPrefs::SetFloat(key, v); }; };
  const auto t = [](std::string_view key, std::string v) { return [key, v] { tw::PlayerPrefs::SetString(key, v); }; };
  const std::string moveUp = GameSettings::KeyOf(tw::Action::MoveUp);
  const std::string moveDown = GameSettings::KeyOf(tw::Action::MoveDown);
  const std::string pause = GameSettings::KeyOf(tw::Action::Pause);
  const std::string confirm = GameSettings::KeyOf(tw::Action::Confirm);
  struct Case {
    std::function<void()> store;
    std::string line;  ///< the one error line, after "settings: "
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::string centred = "the window opens centred";
  // Each row stores just enough to cause one line. A bad width or height reports 1280 x 720
  // because the size falls back as a whole. Where one half of the place is bad, the other is
  // stored as 0, so that the line is about the bad value and not about a missing half. Two actions
  // on F clash as a pair, so they too give a single line.
  const Case cases[] = {
      {i(K::displayMode, 7), "settingsDisplayMode holds 7, which the game cannot use; using 0"},
      {i(K::vsync, 5), "settingsVsync holds 5, which the game cannot use; using 1"},
      {t(K::vsync, "yes"), "settingsVsync holds the text \"yes\", which the game cannot use; using 1"},
      {i(K::frameCap, 75), "settingsFrameCap holds 75, which the game cannot use; using 0"},
      {f(K::frameCap, 60.5f), "settingsFrameCap holds 60.5, which the game cannot use; using 0"},
      {i(K::windowWidth, 10), "settingsWindowWidth holds 10, which the game cannot use; using 1280 x 720"},
      {i(K::windowHeight, 99999), "settingsWindowHeight holds 99999, which the game cannot use; using 1280 x 720"},
      {t(K::windowWidth, "wide"), "settingsWindowWidth holds the text \"wide\", which the game cannot use; using 1280 x 720"},
      {i(K::windowX, 300), "settingsWindowX holds 300 but settingsWindowY nothing; " + centred},
      {[] { tw::PlayerPrefs::SetInt(K::windowX, 0); tw::PlayerPrefs::SetInt(K::windowY, 2000000000); },
       "settingsWindowY holds 2000000000, which the game cannot use; " + centred},
      {[] { tw::PlayerPrefs::SetString(K::windowX, "left"); tw::PlayerPrefs::SetInt(K::windowY, 0); },
       "settingsWindowX holds the text \"left\", which the game cannot use; " + centred},
      {f(K::masterVolume, nan), "settingsMasterVolume holds nan, which the game cannot use; using 1"},
      {f(K::masterVolume, 1.5f), "settingsMasterVolume holds 1.5, which the game cannot use; using 1"},
      {f(K::masterVolume, -0.25f), "settingsMasterVolume holds -0.25, which the game cannot use; using 1"},
      {t(K::masterVolume, "loud"), "settingsMasterVolume holds the text \"loud\", which the game cannot use; using 1"},
      {i(K::muteInBackground, -1), "settingsMuteInBackground holds -1, which the game cannot use; using 1"},
      {i(K::damageNumbers, 2), "settingsDamageNumbers holds 2, which the game cannot use; using 1"},
      {i(K::screenFlashes, 3), "settingsScreenFlashes holds 3, which the game cannot use; using 1"},
      {f(K::choiceDelay, 4.0f), "settingsChoiceDelay holds 4, which the game cannot use; using 0.3"},
      {f(K::touchStickDeadZone, 0.9f), "settingsTouchStickDeadZone holds 0.9, which the game cannot use; using 0.1"},
      {i(K::touchStickFloating, 9), "settingsTouchStickFloating holds 9, which the game cannot use; using 1"},
      {i(K::projectileOutline, 7), "settingsProjectileOutline holds 7, which the game cannot use; using 0"},
      {t(K::language, "Klingon"), "settingsLanguage holds the text \"Klingon\", which the game cannot use; using the system's language"},
      {i(K::language, 3), "settingsLanguage holds 3, which the game cannot use; using the system's language"},
      {t(moveUp, "Nope"), "settingsKeyMoveUp holds the text \"Nope\", which the game cannot use; using W"},
      {t(pause, "Escape"), "settingsKeyPause holds the text \"Escape\", which the game cannot use; using P"},
      {i(confirm, 5), "settingsKeyConfirm holds 5, which the game cannot use; using Space"},
      {[=] { tw::PlayerPrefs::SetString(moveUp, "F"); tw::PlayerPrefs::SetString(moveDown, "F"); },
       "settingsKeyMoveUp and settingsKeyMoveDown both hold \"F\"; every action takes its default key"},
      {i(K::uiScale, 400), "settingsUiScale holds 400, which the game cannot use; using 100"},
      {i(K::uiScale, 50), "settingsUiScale holds 50, which the game cannot use; using 100"},
      {t(K::uiScale, "big"), "settingsUiScale holds the text \"big\", which the game cannot use; using 100"},
  };
  for (const Case& c : cases) {
    // Without this, the bad value of an earlier row would still be stored and add its own line to
    // this one.
    tw::PlayerPrefs::DeleteAll();
    c.store();
    // Capturing starts after the store step and just before Load, so the text compared below is
    // what loading logged.
    tw::LogCapture log;
    EXPECT_EQ(GameSettings::Load(), GameSettings{}) << c.line;
    // The whole text is compared, so a missing, repeated or additional line fails the row.
    EXPECT_EQ(log.Errors(), "settings: " + c.line + "\n");
  }

  // Good values and a language chosen by its own name say nothing.
  tw::PlayerPrefs::DeleteAll();
  GameSettings good;
  good.frameCap = 60;
  good.uiScale = 125;
  good.windowPlaced = true;
  good.Save();
  // Written after Save, so that Save cannot replace it. Load accepts the language's own name in
  // lower case and gives back "German".
  tw::PlayerPrefs::SetString(K::language, "deutsch");
  tw::LogCapture quiet;
  EXPECT_EQ(GameSettings::Load().language, "German");
  EXPECT_EQ(quiet.Errors(), "");
}

// A value may be huge or binary: its line is cut short and every byte that is not plain text is
// escaped, so the log stays one readable line.
TEST_F(GameSettingsTest, AHugeOrBinaryValueIsCutAndEscapedInItsLogLine) {
  using K = GameSettings::Keys;
  // 1 << 20 is 1048576 bytes, the count the log line has to give after the first 64 characters.
  tw::PlayerPrefs::SetString(K::language, std::string(1 << 20, 'x'));
  // The length of 10 is needed because the text starts with a zero byte; without it the string
  // would end there and be empty.
  tw::PlayerPrefs::SetString(GameSettings::KeyOf(tw::Action::Item1), std::string("\0\x1b[31m\n\"\\\xff", 10));
  tw::LogCapture log;
  EXPECT_EQ(GameSettings::Load(), GameSettings{});
  const std::string& errors = log.Errors();
  EXPECT_LT(errors.size(), 500u);
  EXPECT_NE(errors.find("settingsLanguage holds the text \"" + std::string(64, 'x') + "\"... (1048576 bytes)"),
            std::string::npos) << errors;
  // The escapes are doubled in this literal. In the log the zero byte reads \x00 and the line
  // break reads \n as two visible characters, so a stored value cannot begin a log line of its
  // own.
  EXPECT_NE(errors.find("settingsKeyItem1 holds the text \"\\x00\\x1b[31m\\n\\\"\\\\\\xff\", which the game cannot use; using E"),
            std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << "two lines, nothing else";
  for (const char ch : errors) {
    // Where char is signed, byte 0xff would be -1; the cast makes the message show 255.
    const auto b = static_cast<unsigned char>(ch);
    EXPECT_TRUE(ch == '\n' || (b >= 0x20 && b < 0x7f)) << "byte " << static_cast<int>(b);
  }
}

// A window backend as far as the settings see it: where the window was when the game quit.
class QuittingWindow : public tw::HeadlessPlatform {
 public:
  int w = 0, h = 0, x = 0, y = 0;
  bool hasPlace = true;
  // Reports success even for 0 x 0, so the settings have to refuse such a size by its numbers.
  bool WindowedSize(int& width, int& height) const override {
    width = w;
    height = h;
    return true;
  }
  // The coordinates are filled in even when the result is false, so a caller that ignored the
  // result would pick up a wrong place.
  bool WindowedPosition(int& px, int& py) const override {
    px = x;
    py = y;
    return hasPlace;
  }
};

TEST_F(GameSettingsTest, QuittingRemembersTheWindowsSizeAndPlaceForTheNextStart) {
  QuittingWindow window;
  // The window is a local object, so platform_ has to be put back before the test ends.
  tw::Engine::SetPlatform(&window);
  window.w = 1366;
  window.h = 768;
  window.x = 250;
  window.y = -20;
  // Nothing in this test calls Save: the quit itself has to store the window's size and place,
  // which Load finds after the restart.
  tw::Engine::RaiseQuit();
  Restart();
  GameSettings s = GameSettings::Load();
  EXPECT_EQ(s.windowWidth, 1366);
  EXPECT_EQ(s.windowHeight, 768);
  EXPECT_TRUE(s.windowPlaced);
  EXPECT_EQ(s.windowX, 250);
  EXPECT_EQ(s.windowY, -20);

  // A size the window could not have (a minimised window's) keeps what was remembered.
  window.w = 0;
  window.h = 0;
  // A new x comes with the impossible size, so finding 250 afterwards shows that the place of such
  // a window is ignored too.
  window.x = 900;
  tw::Engine::RaiseQuit();
  Restart();
  s = GameSettings::Load();
  EXPECT_EQ(s.windowWidth, 1366);
  EXPECT_EQ(s.windowX, 250);
  // A backend that knows no place keeps the size only.
  window.w = 1600;
  window.h = 900;
  // x is still 900 from the step before. If the false result were ignored, windowX would become
  // 900 instead of staying at 250.
  window.hasPlace = false;
  tw::Engine::RaiseQuit();
  Restart();
  s = GameSettings::Load();
  EXPECT_EQ(s.windowWidth, 1600);
  EXPECT_EQ(s.windowX, 250);
  tw::Engine::SetPlatform(&platform_);
}

TEST_F(GameSettingsTest, TheMasterVolumeReachesSoundsAtFullVolumeAndMutesInTheBackground) {
  tw::RecordingAudioDevice device;
  tw::AudioDevice::Set(&device);
  const tw::AudioClip* hit = tw::AudioClip::Add("settings-test-hit", {});
  tw::GameObject* o = tw::World::Get().Create("Hits");
  auto* source = o->AddComponent<tw::AudioSource>();
  Frames(1);

  GameSettings s;
  s.masterVolume = 0.5f;
  // Apply puts the volume to use without storing it, which is enough here because nothing is
  // loaded again.
  s.Apply();
  source->PlayOneShot(hit);  // a hit sound: full volume, which the effect slider leaves alone
  ASSERT_FALSE(device.Voices().empty());
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.5f);

  tw::Engine::RaiseFocusChanged(false);
  // A voice that is already sounding gets the new gain during a frame, so one has to pass before
  // its volume is read.
  Frames(1);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.0f) << "sounding voices follow the mute";
  // A shot started while muted must begin at 0, with no frame in between to correct it.
  source->PlayOneShot(hit);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.0f);
  tw::Engine::RaiseFocusChanged(true);
  Frames(1);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.5f);

  s.muteInBackground = false;
  s.Apply();
  tw::Engine::RaiseFocusChanged(false);
  // No frame is needed here, since this new voice takes the gain as it starts: 0.5 times full
  // volume, despite the lost focus.
  source->PlayOneShot(hit);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.5f) << "muting in the background turned off";
  tw::Engine::RaiseFocusChanged(true);
  // The device is a local object, so the audio code must drop its pointer before the test returns.
  tw::AudioDevice::Set(nullptr);
}

}  // namespace
