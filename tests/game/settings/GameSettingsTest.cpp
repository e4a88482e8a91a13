// The player's display, audio and gameplay settings: kept across a restart, read back safely, and
// the master volume over every sound, silenced while the window is in the background.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/core/Screen.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/settings/GameSettings.h"
#include "tests/game/run/RunFixture.h"

namespace {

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
    tw::PlayerPrefs::Save();
    tw::PlayerPrefs::Close();
    tw::PlayerPrefs::Open(dir_ / "profile");
  }
};

TEST_F(GameSettingsTest, ChoicesSurviveARestart) {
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
  EXPECT_TRUE(s.muteInBackground);
  EXPECT_FLOAT_EQ(s.choiceDelay, 0.3f);
}

TEST_F(GameSettingsTest, ValuesOutOfRangeFallBackToTheDefaults) {
  using K = GameSettings::Keys;
  const GameSettings d;
  tw::PlayerPrefs::SetInt(K::displayMode, 7);
  tw::PlayerPrefs::SetInt(K::vsync, 5);
  tw::PlayerPrefs::SetInt(K::frameCap, 75);
  tw::PlayerPrefs::SetInt(K::windowWidth, 10);
  tw::PlayerPrefs::SetInt(K::windowHeight, 900);
  tw::PlayerPrefs::SetFloat(K::masterVolume, std::numeric_limits<float>::quiet_NaN());
  tw::PlayerPrefs::SetInt(K::damageNumbers, -1);
  tw::PlayerPrefs::SetFloat(K::choiceDelay, 4.0f);
  tw::PlayerPrefs::SetInt(K::uiScale, 400);
  const GameSettings s = GameSettings::Load();
  EXPECT_EQ(s, d);
  // A string where a number belongs.
  tw::PlayerPrefs::SetString(K::masterVolume, "loud");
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
  tw::PlayerPrefs::SetInt(K::windowY, 200);
  const GameSettings placed = GameSettings::Load();
  EXPECT_TRUE(placed.windowPlaced);
  EXPECT_EQ(placed.windowX, 300);
  EXPECT_EQ(placed.windowY, 200);
}

// A window backend as far as the settings see it: where the window was when the game quit.
class QuittingWindow : public tw::HeadlessPlatform {
 public:
  int w = 0, h = 0, x = 0, y = 0;
  bool hasPlace = true;
  bool WindowedSize(int& width, int& height) const override {
    width = w;
    height = h;
    return true;
  }
  bool WindowedPosition(int& px, int& py) const override {
    px = x;
    py = y;
    return hasPlace;
  }
};

TEST_F(GameSettingsTest, QuittingRemembersTheWindowsSizeAndPlaceForTheNextStart) {
  QuittingWindow window;
  tw::Engine::SetPlatform(&window);
  window.w = 1366;
  window.h = 768;
  window.x = 250;
  window.y = -20;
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
  window.x = 900;
  tw::Engine::RaiseQuit();
  Restart();
  s = GameSettings::Load();
  EXPECT_EQ(s.windowWidth, 1366);
  EXPECT_EQ(s.windowX, 250);
  // A backend that knows no place keeps the size only.
  window.w = 1600;
  window.h = 900;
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
  s.Apply();
  source->PlayOneShot(hit);  // a hit sound: full volume, which the effect slider leaves alone
  ASSERT_FALSE(device.Voices().empty());
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.5f);

  tw::Engine::RaiseFocusChanged(false);
  Frames(1);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.0f) << "sounding voices follow the mute";
  source->PlayOneShot(hit);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.0f);
  tw::Engine::RaiseFocusChanged(true);
  Frames(1);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.5f);

  s.muteInBackground = false;
  s.Apply();
  tw::Engine::RaiseFocusChanged(false);
  source->PlayOneShot(hit);
  EXPECT_FLOAT_EQ(device.Voices().back().volume, 0.5f) << "muting in the background turned off";
  tw::Engine::RaiseFocusChanged(true);
  tw::AudioDevice::Set(nullptr);
}

}  // namespace
