#include "game/settings/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/settings/SettingsPage.h"

namespace {

GameSettings& Live() {
  static GameSettings settings;
  return settings;
}

bool focused = true;

bool ReadFlag(std::string_view key, bool fallback) {
  const int v = tw::PlayerPrefs::GetInt(key, fallback ? 1 : 0);
  return v == 0 || v == 1 ? v == 1 : fallback;
}

float ReadFraction(std::string_view key, float fallback, float max) {
  const float v = tw::PlayerPrefs::GetFloat(key, fallback);
  return std::isfinite(v) && v >= 0 && v <= max ? v : fallback;
}

void ApplyGain() {
  const GameSettings& s = Live();
  tw::AudioSource::SetMasterGain(s.muteInBackground && !focused ? 0.0f : s.masterVolume);
}

}  // namespace

GameSettings GameSettings::Load() {
  GameSettings s;
  const int mode = tw::PlayerPrefs::GetInt(Keys::displayMode, 0);
  if (mode >= 0 && mode <= 2) s.displayMode = static_cast<tw::DisplayMode>(mode);
  s.vsync = ReadFlag(Keys::vsync, s.vsync);
  const int cap = tw::PlayerPrefs::GetInt(Keys::frameCap, s.frameCap);
  if (std::find(kFrameCaps.begin(), kFrameCaps.end(), cap) != kFrameCaps.end()) s.frameCap = cap;
  const int w = tw::PlayerPrefs::GetInt(Keys::windowWidth, s.windowWidth);
  const int h = tw::PlayerPrefs::GetInt(Keys::windowHeight, s.windowHeight);
  if (w >= kMinWindowWidth && h >= kMinWindowHeight && w <= kMaxWindowSide && h <= kMaxWindowSide) {
    s.windowWidth = w;
    s.windowHeight = h;
  }
  s.masterVolume = ReadFraction(Keys::masterVolume, s.masterVolume, 1);
  s.muteInBackground = ReadFlag(Keys::muteInBackground, s.muteInBackground);
  s.damageNumbers = ReadFlag(Keys::damageNumbers, s.damageNumbers);
  s.screenFlashes = ReadFlag(Keys::screenFlashes, s.screenFlashes);
  s.choiceDelay = ReadFraction(Keys::choiceDelay, s.choiceDelay, 1);
  Live() = s;
  return s;
}

void GameSettings::Save() const {
  tw::PlayerPrefs::SetInt(Keys::displayMode, static_cast<int>(displayMode));
  tw::PlayerPrefs::SetInt(Keys::vsync, vsync ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::frameCap, frameCap);
  tw::PlayerPrefs::SetInt(Keys::windowWidth, windowWidth);
  tw::PlayerPrefs::SetInt(Keys::windowHeight, windowHeight);
  tw::PlayerPrefs::SetFloat(Keys::masterVolume, masterVolume);
  tw::PlayerPrefs::SetInt(Keys::muteInBackground, muteInBackground ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::damageNumbers, damageNumbers ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::screenFlashes, screenFlashes ? 1 : 0);
  tw::PlayerPrefs::SetFloat(Keys::choiceDelay, choiceDelay);
  Live() = *this;
}

const GameSettings& GameSettings::Current() { return Live(); }

tw::DisplayOptions GameSettings::Display() const { return {displayMode, vsync, frameCap}; }

void GameSettings::Apply() const {
  Save();
  ApplyGain();
  if (tw::Platform* p = tw::Engine::GetPlatform()) p->SetDisplay(Display());
}

void GameSettings::Register() {
  tw::ComponentRegistry::Add<SettingsPage>("SettingsPage");
  focused = true;
  ApplyGain();
  tw::Engine::OnFocusChanged([](bool now) {
    focused = now;
    ApplyGain();
  });
  // The window's size is remembered for the next start.
  tw::Engine::OnQuit([] {
    tw::Platform* p = tw::Engine::GetPlatform();
    int w = 0, h = 0;
    if (p == nullptr || !p->WindowedSize(w, h) || !tw::PlayerPrefs::IsOpen()) return;
    if (w < kMinWindowWidth || h < kMinWindowHeight || w > kMaxWindowSide || h > kMaxWindowSide) return;
    GameSettings s = Live();
    s.windowWidth = w;
    s.windowHeight = h;
    s.Save();
  });
}
