/*
 * Reads the player's settings from PlayerPrefs, keeps one live copy of them in memory and pushes
 * that copy into the engine. Load checks what is stored and publishes the result; a caller that
 * wants a change edits a copy and calls Apply, which saves it, makes it the live copy and then
 * updates gain, UI scale, display and language. Register hooks focus changes and quitting to the
 * live copy. Load has to run before Register, or the first language and gain come from the
 * defaults.
 */
#include "game/settings/GameSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/platform/Locales.h"
#include "engine/input/Input.h"
#include "engine/core/Screen.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/settings/ChoiceDelay.h"
#include "game/settings/SettingsPage.h"

namespace {

// Built with the defaults on first use, so a reader that comes before Load still gets usable
// settings.
GameSettings& Live() {
  static GameSettings settings;
  return settings;
}

// Set by the focus hook and read by ApplyGain; it is not a setting and is never stored.
bool focused = true;

// Only 0 and 1 count as a flag: a stored 2 gives the fallback, not true.
bool ReadFlag(std::string_view key, bool fallback) {
  const int v = tw::PlayerPrefs::GetInt(key, fallback ? 1 : 0);
  return v == 0 || v == 1 ? v == 1 : fallback;
}

// A value out of range is dropped, not clamped: with a max of 1, a stored 1.2 gives the fallback.
// The finite check also turns away NaN and infinity.
float ReadFraction(std::string_view key, float fallback, float max) {
  const float v = tw::PlayerPrefs::GetFloat(key, fallback);
  return std::isfinite(v) && v >= 0 && v <= max ? v : fallback;
}

// A stored key that is unknown or kept for menus leaves its action on the default; should two
// actions then share a key, every binding goes back to the defaults.
void LoadControls(GameSettings& s) {
  std::array<tw::Key, tw::KeyBindings::kActions> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto a = static_cast<tw::Action>(i);
    // The default goes in first, so an action with no usable stored key still takes part in the
    // check for shared keys. A stored key that equals another action's default therefore resets
    // every binding, unless that other action has a key of its own stored.
    keys[i] = tw::KeyBindings::Default(a);
    tw::Key k;
    const std::string name = tw::PlayerPrefs::GetString(GameSettings::KeyOf(a));
    if (!name.empty() && tw::KeyFromName(name, k) && !tw::KeyBindings::Reserved(k)) keys[i] = k;
  }
  if (!tw::KeyBindings::FromKeys(keys, s.keys)) s.keys = tw::KeyBindings{};
  tw::Input::SetBindings(s.keys);
  s.touchStickFloating = ReadFlag(GameSettings::Keys::touchStickFloating, s.touchStickFloating);
  s.touchStickDeadZone = ReadFraction(GameSettings::Keys::touchStickDeadZone, s.touchStickDeadZone, GameSettings::kMaxDeadZone);
  s.projectileOutline = ReadFlag(GameSettings::Keys::projectileOutline, s.projectileOutline);
}

// Keys are stored by name, which is the form LoadControls turns back with KeyFromName. The
// bindings also go to Input here, so a plain Save already changes which keys the game listens to.
void SaveControls(const GameSettings& s) {
  for (size_t i = 0; i < tw::KeyBindings::kActions; ++i) {
    const auto a = static_cast<tw::Action>(i);
    tw::PlayerPrefs::SetString(GameSettings::KeyOf(a), tw::KeyName(s.keys.Get(a)));
  }
  tw::PlayerPrefs::SetInt(GameSettings::Keys::touchStickFloating, s.touchStickFloating ? 1 : 0);
  tw::PlayerPrefs::SetFloat(GameSettings::Keys::touchStickDeadZone, s.touchStickDeadZone);
  tw::PlayerPrefs::SetInt(GameSettings::Keys::projectileOutline, s.projectileOutline ? 1 : 0);
  tw::Input::SetBindings(s.keys);
}

// Works from the live copy, so it has to follow whatever changed that copy or the focus. With a
// master volume of 0.8 and muting on, losing the focus gives 0 and regaining it gives 0.8 again.
void ApplyGain() {
  const GameSettings& s = Live();
  tw::AudioSource::SetMasterGain(s.muteInBackground && !focused ? 0.0f : s.masterVolume);
}

// The window's place: both corners' coordinates or neither, within what any desktop could span.
void ReadWindowPlace(GameSettings& s) {
  using K = GameSettings::Keys;
  if (!tw::PlayerPrefs::HasKey(K::windowX) || !tw::PlayerPrefs::HasKey(K::windowY)) return;
  // This fallback lies outside the accepted range, so a coordinate that reads back as the fallback
  // counts as no place. 0 could not serve, being a valid coordinate, as negative ones are too.
  constexpr int kMissing = std::numeric_limits<int>::min();
  const int x = tw::PlayerPrefs::GetInt(K::windowX, kMissing);
  const int y = tw::PlayerPrefs::GetInt(K::windowY, kMissing);
  const auto inRange = [](int v) { return v >= -GameSettings::kMaxWindowSide && v <= GameSettings::kMaxWindowSide; };
  if (!inRange(x) || !inRange(y)) return;
  s.windowPlaced = true;
  s.windowX = x;
  s.windowY = y;
}
// The setting is a whole percent and Screen takes a factor: 125 becomes 1.25.
void ApplyUIScale() { tw::Screen::SetUIScale(static_cast<float>(Live().uiScale) / 100.0f); }

}  // namespace

GameSettings GameSettings::Load() {
  GameSettings s;
  const int mode = tw::PlayerPrefs::GetInt(Keys::displayMode, 0);
  // Checked before the cast, so no number outside 0 to 2 ever becomes a DisplayMode.
  if (mode >= 0 && mode <= 2) s.displayMode = static_cast<tw::DisplayMode>(mode);
  s.vsync = ReadFlag(Keys::vsync, s.vsync);
  const int cap = tw::PlayerPrefs::GetInt(Keys::frameCap, s.frameCap);
  // Only a cap from the list is taken; a stored 75 leaves the default of 0, no cap.
  if (std::find(kFrameCaps.begin(), kFrameCaps.end(), cap) != kFrameCaps.end()) s.frameCap = cap;
  const int w = tw::PlayerPrefs::GetInt(Keys::windowWidth, s.windowWidth);
  const int h = tw::PlayerPrefs::GetInt(Keys::windowHeight, s.windowHeight);
  // Width and height stand or fall together: a stored 1920 by 100 gives the default 1280 by 720,
  // not a mix of the two.
  if (w >= kMinWindowWidth && h >= kMinWindowHeight && w <= kMaxWindowSide && h <= kMaxWindowSide) {
    s.windowWidth = w;
    s.windowHeight = h;
  }
  ReadWindowPlace(s);
  s.masterVolume = ReadFraction(Keys::masterVolume, s.masterVolume, 1);
  s.muteInBackground = ReadFlag(Keys::muteInBackground, s.muteInBackground);
  s.damageNumbers = ReadFlag(Keys::damageNumbers, s.damageNumbers);
  s.screenFlashes = ReadFlag(Keys::screenFlashes, s.screenFlashes);
  s.choiceDelay = ReadFraction(Keys::choiceDelay, s.choiceDelay, 1);
  // Turns a stored name or code into the tables' own column name. A name the tables lack leaves
  // the choice empty, which means the system's language.
  s.language = LanguageByName(tw::PlayerPrefs::GetString(Keys::language)).value_or("");
  LoadControls(s);
  const int scale = tw::PlayerPrefs::GetInt(Keys::uiScale, s.uiScale);
  if (scale >= kMinUIScale && scale <= kMaxUIScale) s.uiScale = scale;
  // Published before ApplyUIScale, which reads the live copy and not `s`.
  Live() = s;
  ApplyUIScale();
  return s;
}

void GameSettings::Save() const {
  tw::PlayerPrefs::SetInt(Keys::displayMode, static_cast<int>(displayMode));
  tw::PlayerPrefs::SetInt(Keys::vsync, vsync ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::frameCap, frameCap);
  tw::PlayerPrefs::SetInt(Keys::windowWidth, windowWidth);
  tw::PlayerPrefs::SetInt(Keys::windowHeight, windowHeight);
  if (windowPlaced) {
    tw::PlayerPrefs::SetInt(Keys::windowX, windowX);
    tw::PlayerPrefs::SetInt(Keys::windowY, windowY);
  } else {
    // Without the deletes, a place stored earlier would come back at the next Load.
    tw::PlayerPrefs::DeleteKey(Keys::windowX);
    tw::PlayerPrefs::DeleteKey(Keys::windowY);
  }
  tw::PlayerPrefs::SetFloat(Keys::masterVolume, masterVolume);
  tw::PlayerPrefs::SetInt(Keys::muteInBackground, muteInBackground ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::damageNumbers, damageNumbers ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::screenFlashes, screenFlashes ? 1 : 0);
  tw::PlayerPrefs::SetFloat(Keys::choiceDelay, choiceDelay);
  // An empty choice is not written, so a stored name that the tables lacked at load stays in the
  // profile.
  if (!language.empty()) tw::PlayerPrefs::SetString(Keys::language, language);
  SaveControls(*this);
  tw::PlayerPrefs::SetInt(Keys::uiScale, uiScale);
  // The steps of Apply after Save read the live copy, so it must hold the new values by the time
  // Save returns.
  Live() = *this;
}

const GameSettings& GameSettings::Current() { return Live(); }

std::string GameSettings::KeyOf(tw::Action a) { return std::string(Keys::keyPrefix) + std::string(tw::ActionId(a)); }

tw::DisplayOptions GameSettings::Display() const { return {displayMode, vsync, frameCap}; }

void GameSettings::Apply() const {
  Save();
  // Written through at once: a choice made just before the game is closed or killed is kept.
  if (tw::PlayerPrefs::IsOpen()) tw::PlayerPrefs::Save();
  ApplyGain();
  ApplyUIScale();
  if (tw::Platform* p = tw::Engine::GetPlatform()) p->SetDisplay(Display());
  tw::Localization::SetLanguage(Language());
}

// The choice is looked up again on each call, so one the tables do not have falls through to the
// system's locales.
std::string GameSettings::Language() const {
  if (!language.empty()) {
    if (auto chosen = LanguageByName(language)) return *chosen;
  }
  return tw::Localization::PickLanguage(tw::PreferredLocales());
}

std::optional<std::string> GameSettings::LanguageByName(std::string_view name) {
  const auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = lower(name);
  if (wanted.empty()) return std::nullopt;
  for (const std::string& column : tw::Localization::Languages()) {
    if (lower(column) == wanted || lower(tw::Localization::NativeName(column)) == wanted) return column;
  }
  // A bare code ("de"); PickLanguage answers English for a code it does not know.
  if (wanted.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) return std::nullopt;
  const std::string byCode = tw::Localization::PickLanguage({wanted});
  // An answer of English counts only when "en" was asked for. So "DE" gives German if the tables
  // have it, while an unknown "xx" gives nothing instead of passing for English.
  if (byCode != "English" || wanted == "en") return byCode;
  return std::nullopt;
}

std::string GameSettings::LanguageList() {
  std::string out;
  for (const std::string& column : tw::Localization::Languages()) out += (out.empty() ? "" : ", ") + column;
  return out;
}

void GameSettings::Register() {
  tw::ComponentRegistry::Add<SettingsPage>("SettingsPage");
  tw::Localization::SetLanguage(Live().Language());
  {
    std::string locales;
    for (const std::string& l : tw::PreferredLocales()) locales += (locales.empty() ? "" : ", ") + l;
    tw::LogDebug("language: " + tw::Localization::Language() + (Live().language.empty() ? " (the system's locales: " + locales + ")" : " (chosen)"));
  }
  tw::ComponentRegistry::Add<ChoiceDelay>("ChoiceDelay");
  // Starts as focused, so the gain is not muted before the first focus event arrives.
  focused = true;
  ApplyGain();
  tw::Engine::OnFocusChanged([](bool now) {
    focused = now;
    ApplyGain();
  });
  // The window's size and place are remembered for the next start.
  tw::Engine::OnQuit([] {
    tw::Platform* p = tw::Engine::GetPlatform();
    int w = 0, h = 0;
    // With no platform, no windowed size to report or a closed store there is nothing to keep, and
    // the stored size stays as it was.
    if (p == nullptr || !p->WindowedSize(w, h) || !tw::PlayerPrefs::IsOpen()) return;
    if (w < kMinWindowWidth || h < kMinWindowHeight || w > kMaxWindowSide || h > kMaxWindowSide) return;
    // Starts from the live copy because Save writes every setting, not only the window's.
    GameSettings s = Live();
    s.windowWidth = w;
    s.windowHeight = h;
    int x = 0, y = 0;
    // A place that cannot be read or is out of range leaves the earlier one, while the new size is
    // still kept.
    if (p->WindowedPosition(x, y) && x >= -kMaxWindowSide && x <= kMaxWindowSide && y >= -kMaxWindowSide &&
        y <= kMaxWindowSide) {
      s.windowPlaced = true;
      s.windowX = x;
      s.windowY = y;
    }
    // Save and not Apply, so quitting does not set the display or the language again.
    s.Save();
  });
}
