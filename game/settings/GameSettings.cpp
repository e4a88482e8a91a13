/*
 * Carries the player's settings between the profile store, one live copy and the engine. Load
 * starts from the defaults, replaces each with its stored value if that passes a check, and makes
 * the result the live copy. Save goes the other way, and Apply saves before it pushes sound,
 * scale, display and language to the engine. The helpers that set gain and UI scale read the live
 * copy, so it has to be replaced before they run. Register adds the hooks that act later, on a
 * focus change and on quit.
 */
#include "game/settings/GameSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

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

// Built at the first call, so it holds the defaults until Load or Save replaces it.
GameSettings& Live() {
  static GameSettings settings;
  return settings;
}

// Written by the focus hook and read by ApplyGain, which has no other way to know whether the
// window is in front.
bool focused = true;

// A stored setting the game cannot use is named in the error log, one line for each, with what is
// used instead; the value is shown quoted and cut (a damaged profile may hold anything). A setting
// never stored is simply the default, and says nothing.
void SettingsError(const std::string& line) { tw::LogError("settings: " + line); }

void FellBack(std::string_view key, std::string_view instead) {
  SettingsError(std::string(key) + " holds " + tw::PlayerPrefs::Describe(key) + ", which the game cannot use; " +
                std::string(instead));
}

std::string Using(std::string_view what) { return "using " + std::string(what); }
std::string Using(int v) { return Using(std::to_string(v)); }
// With %g a default of 0.3f reads "using 0.3", where std::to_string would give "0.300000".
std::string Using(float v) {
  char digits[32];
  const int n = std::snprintf(digits, sizeof digits, "%g", static_cast<double>(v));
  return Using(std::string_view(digits, n > 0 ? static_cast<size_t>(n) : 0));
}

template <class Ok>
int ReadInt(std::string_view key, int fallback, Ok ok) {
  // Three outcomes: a missing key gives the fallback silently, a value that passes `ok` is
  // returned, and one of the wrong kind or out of range is logged before the fallback is returned.
  if (!tw::PlayerPrefs::HasKey(key)) return fallback;
  const std::optional<int32_t> v = tw::PlayerPrefs::FindInt(key);
  if (v && ok(*v)) return *v;
  FellBack(key, Using(fallback));
  return fallback;
}

bool ReadFlag(std::string_view key, bool fallback) {
  // Only 0 and 1 count as stored flags: a stored 2 is reported and gives the fallback, not true.
  return ReadInt(key, fallback ? 1 : 0, [](int v) { return v == 0 || v == 1; }) == 1;
}

float ReadFraction(std::string_view key, float fallback, float max) {
  if (!tw::PlayerPrefs::HasKey(key)) return fallback;
  const std::optional<float> v = tw::PlayerPrefs::FindFloat(key);
  if (v && std::isfinite(*v) && *v >= 0 && *v <= max) return *v;
  FellBack(key, Using(fallback));
  return fallback;
}

// A stored key that is unknown or kept for menus leaves its action on the default; should two
// actions then share a key, every binding goes back to the defaults.
void LoadControls(GameSettings& s) {
  std::array<tw::Key, tw::KeyBindings::kActions> keys{};
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto a = static_cast<tw::Action>(i);
    const tw::Key fallback = tw::KeyBindings::Default(a);
    // The default goes in first, so every path that skips or refuses the stored name still leaves
    // this action with a key.
    keys[i] = fallback;
    const std::string key = GameSettings::KeyOf(a);
    if (!tw::PlayerPrefs::HasKey(key)) continue;
    const std::optional<std::string> name = tw::PlayerPrefs::FindString(key);
    tw::Key k;
    if (name && tw::KeyFromName(*name, k) && !tw::KeyBindings::Reserved(k)) {
      keys[i] = k;
    } else {
      FellBack(key, Using(tw::KeyName(fallback)));
    }
  }
  // Falling back can itself cause a clash: if one action is stored on another's default key and
  // that other's own stored key is unusable, both end up on the same key.
  if (!tw::KeyBindings::FromKeys(keys, s.keys)) {
    for (size_t i = 0; i < keys.size(); ++i) {
      // Each key is compared only with those before it, which names every clashing pair once;
      // three actions on one key give three lines.
      for (size_t j = 0; j < i; ++j) {
        if (keys[j] != keys[i]) continue;
        SettingsError(GameSettings::KeyOf(static_cast<tw::Action>(j)) + " and " +
                      GameSettings::KeyOf(static_cast<tw::Action>(i)) + " both hold " +
                      tw::LogQuoted(tw::KeyName(keys[i])) + "; every action takes its default key");
      }
    }
    s.keys = tw::KeyBindings{};
  }
  // Input gets the bindings as part of loading, after any reset above, so it never receives a set
  // with a shared key from here.
  tw::Input::SetBindings(s.keys);
  s.touchStickFloating = ReadFlag(GameSettings::Keys::touchStickFloating, s.touchStickFloating);
  s.touchStickDeadZone = ReadFraction(GameSettings::Keys::touchStickDeadZone, s.touchStickDeadZone, GameSettings::kMaxDeadZone);
  s.projectileOutline = ReadFlag(GameSettings::Keys::projectileOutline, s.projectileOutline);
}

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

void ApplyGain() {
  const GameSettings& s = Live();
  // With a master volume of 0.8 the gain is 0.8, and 0 while the window is unfocused if muting is
  // on; the volume setting itself stays untouched, so regaining focus restores it.
  tw::AudioSource::SetMasterGain(s.muteInBackground && !focused ? 0.0f : s.masterVolume);
}

// The window's place: both corners' coordinates or neither, within what any desktop could span.
void ReadWindowPlace(GameSettings& s) {
  using K = GameSettings::Keys;
  const bool hasX = tw::PlayerPrefs::HasKey(K::windowX), hasY = tw::PlayerPrefs::HasKey(K::windowY);
  if (!hasX && !hasY) return;
  constexpr std::string_view kCentred = "the window opens centred";
  if (!hasX || !hasY) {
    const std::string_view held = hasX ? K::windowX : K::windowY, missing = hasX ? K::windowY : K::windowX;
    SettingsError(std::string(held) + " holds " + tw::PlayerPrefs::Describe(held) + " but " + std::string(missing) +
                  " nothing; " + std::string(kCentred));
    return;
  }
  const auto inRange = [](int v) { return v >= -GameSettings::kMaxWindowSide && v <= GameSettings::kMaxWindowSide; };
  const std::optional<int32_t> x = tw::PlayerPrefs::FindInt(K::windowX), y = tw::PlayerPrefs::FindInt(K::windowY);
  // Both coordinates are checked before giving up, so a profile with two bad values gets a line
  // for each.
  bool good = true;
  if (!x || !inRange(*x)) {
    FellBack(K::windowX, kCentred);
    good = false;
  }
  if (!y || !inRange(*y)) {
    FellBack(K::windowY, kCentred);
    good = false;
  }
  if (!good) return;
  // Set only together with two usable coordinates; on every earlier return the settings keep their
  // unplaced default. Negative values pass, as a desktop can extend left of or above its origin.
  s.windowPlaced = true;
  s.windowX = *x;
  s.windowY = *y;
}

// The window's size: both sides from the profile, or the default size when either is unusable.
void ReadWindowSize(GameSettings& s) {
  using K = GameSettings::Keys;
  // Made before either side is replaced, so the message names the default size.
  const std::string fallback = Using(std::to_string(s.windowWidth) + " x " + std::to_string(s.windowHeight));
  // A missing side gives its default and an unusable one gives nothing, which drops both. A stored
  // width of 1600 with no height yields 1600 x 720; a width of 300 with a height of 900 yields
  // 1280 x 720 and one error line, for the width.
  const auto side = [](std::string_view key, int fallbackSide, int least) -> std::optional<int> {
    if (!tw::PlayerPrefs::HasKey(key)) return fallbackSide;
    const std::optional<int32_t> v = tw::PlayerPrefs::FindInt(key);
    if (v && *v >= least && *v <= GameSettings::kMaxWindowSide) return *v;
    return std::nullopt;
  };
  const std::optional<int> w = side(K::windowWidth, s.windowWidth, GameSettings::kMinWindowWidth);
  const std::optional<int> h = side(K::windowHeight, s.windowHeight, GameSettings::kMinWindowHeight);
  if (!w) FellBack(K::windowWidth, fallback);
  if (!h) FellBack(K::windowHeight, fallback);
  if (!w || !h) return;
  s.windowWidth = *w;
  s.windowHeight = *h;
}

// A setting of 125 percent becomes a factor of 1.25.
void ApplyUIScale() { tw::Screen::SetUIScale(static_cast<float>(Live().uiScale) / 100.0f); }

}  // namespace

GameSettings GameSettings::Load() {
  GameSettings s;
  // The range is checked on the plain number, so the cast only ever sees 0, 1 or 2.
  s.displayMode = static_cast<tw::DisplayMode>(
      ReadInt(Keys::displayMode, static_cast<int>(s.displayMode), [](int v) { return v >= 0 && v <= 2; }));
  s.vsync = ReadFlag(Keys::vsync, s.vsync);
  // Membership in the list is required, not just a range: 75 falls back, while 0 passes because
  // the list contains it.
  s.frameCap = ReadInt(Keys::frameCap, s.frameCap,
                       [](int v) { return std::find(kFrameCaps.begin(), kFrameCaps.end(), v) != kFrameCaps.end(); });
  ReadWindowSize(s);
  ReadWindowPlace(s);
  s.masterVolume = ReadFraction(Keys::masterVolume, s.masterVolume, 1);
  s.muteInBackground = ReadFlag(Keys::muteInBackground, s.muteInBackground);
  s.damageNumbers = ReadFlag(Keys::damageNumbers, s.damageNumbers);
  s.screenFlashes = ReadFlag(Keys::screenFlashes, s.screenFlashes);
  s.choiceDelay = ReadFraction(Keys::choiceDelay, s.choiceDelay, 1);
  if (tw::PlayerPrefs::HasKey(Keys::language)) {
    const std::optional<std::string> name = tw::PlayerPrefs::FindString(Keys::language);
    const std::optional<std::string> column = name ? LanguageByName(*name) : std::nullopt;
    // An empty choice is how a profile says "the system's language".
    if (column) {
      // The column name is kept, whatever form was stored: "de" becomes "German" when the tables
      // have it.
      s.language = *column;
    } else if (!name || !name->empty()) {
      FellBack(Keys::language, "using the system's language");
    }
  }
  LoadControls(s);
  s.uiScale = ReadInt(Keys::uiScale, s.uiScale, [](int v) { return v >= kMinUIScale && v <= kMaxUIScale; });
  // Must come before ApplyUIScale, which reads the live copy and would otherwise set the previous
  // scale. Display, master gain and language are not touched by loading.
  Live() = s;
  ApplyUIScale();
  return s;
}

// Fills the store and the live copy but does not flush the store; Apply does that itself.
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
    // Old coordinates left behind would be read as a valid place at the next load; with both gone,
    // the window is centred without an error line.
    tw::PlayerPrefs::DeleteKey(Keys::windowX);
    tw::PlayerPrefs::DeleteKey(Keys::windowY);
  }
  tw::PlayerPrefs::SetFloat(Keys::masterVolume, masterVolume);
  tw::PlayerPrefs::SetInt(Keys::muteInBackground, muteInBackground ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::damageNumbers, damageNumbers ? 1 : 0);
  tw::PlayerPrefs::SetInt(Keys::screenFlashes, screenFlashes ? 1 : 0);
  tw::PlayerPrefs::SetFloat(Keys::choiceDelay, choiceDelay);
  if (!language.empty()) tw::PlayerPrefs::SetString(Keys::language, language);
  SaveControls(*this);
  tw::PlayerPrefs::SetInt(Keys::uiScale, uiScale);
  Live() = *this;
}

const GameSettings& GameSettings::Current() { return Live(); }

std::string GameSettings::KeyOf(tw::Action a) { return std::string(Keys::keyPrefix) + std::string(tw::ActionId(a)); }

tw::DisplayOptions GameSettings::Display() const { return {displayMode, vsync, frameCap}; }

void GameSettings::Apply() const {
  // Comes first because ApplyGain and ApplyUIScale take their values from the live copy, not from
  // this object.
  Save();
  // Written through at once: a choice made just before the game is closed or killed is kept.
  if (tw::PlayerPrefs::IsOpen()) tw::PlayerPrefs::Save();
  ApplyGain();
  ApplyUIScale();
  if (tw::Platform* p = tw::Engine::GetPlatform()) p->SetDisplay(Display());
  tw::Localization::SetLanguage(Language());
}

std::string GameSettings::Language() const {
  if (!language.empty()) {
    if (auto chosen = LanguageByName(language)) return *chosen;
  }
  return tw::Localization::PickLanguage(tw::PreferredLocales());
}

std::optional<std::string> GameSettings::LanguageByName(std::string_view name) {
  const auto lower = [](std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, which the bytes of a
    // non-ASCII name can be where char is signed.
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
  // An answer of "English" is ambiguous, so it counts only for "en" itself: "de" gives "German",
  // while an unknown "xx" comes back as English and is refused. A full locale such as "de-DE" was
  // already turned away for its hyphen.
  const std::string byCode = tw::Localization::PickLanguage({wanted});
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
  // Language and gain are taken from the live copy, so settings must be loaded before this call to
  // count here.
  tw::Localization::SetLanguage(Live().Language());
  {
    std::string locales;
    for (const std::string& l : tw::PreferredLocales()) locales += (locales.empty() ? "" : ", ") + l;
    tw::LogDebug("language: " + tw::Localization::Language() + (Live().language.empty() ? " (the system's locales: " + locales + ")" : " (chosen)"));
  }
  tw::ComponentRegistry::Add<ChoiceDelay>("ChoiceDelay");
  // Starts again as focused, so a value left from an earlier registration cannot mute the sound
  // before the first focus event.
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
    if (p == nullptr || !p->WindowedSize(w, h) || !tw::PlayerPrefs::IsOpen()) return;
    // The same limits as in ReadWindowSize, so a size written here is accepted at the next start.
    // A size outside them ends the hook, and the place is not updated either.
    if (w < kMinWindowWidth || h < kMinWindowHeight || w > kMaxWindowSide || h > kMaxWindowSide) return;
    // Starts from a copy of the live settings because Save writes every value; a fresh object
    // would overwrite the player's choices with defaults.
    GameSettings s = Live();
    s.windowWidth = w;
    s.windowHeight = h;
    int x = 0, y = 0;
    // If the position is unavailable or out of range, the place already in the settings is kept
    // and only the size changes.
    if (p->WindowedPosition(x, y) && x >= -kMaxWindowSide && x <= kMaxWindowSide && y >= -kMaxWindowSide &&
        y <= kMaxWindowSide) {
      s.windowPlaced = true;
      s.windowX = x;
      s.windowY = y;
    }
    s.Save();
  });
}
