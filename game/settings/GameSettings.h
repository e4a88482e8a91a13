#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/KeyBindings.h"
#include "engine/platform/Platform.h"

/// The player's display, audio and gameplay choices beyond the two volume sliders, kept in the
/// profile store under keys of their own (the cloud save carries none of them). Values read back
/// are checked: anything out of range or of the wrong kind falls back to the default.
struct GameSettings {
  tw::DisplayMode displayMode = tw::DisplayMode::Windowed;
  bool vsync = true;
  /// Frames a second at most; 0 for no cap. One of kFrameCaps.
  int frameCap = 0;
  /// The window's size in screen points, remembered from the last time the game was played.
  int windowWidth = 1280;
  int windowHeight = 720;
  /// Where the window's top-left corner was, in the desktop's coordinates; unplaced, the window
  /// opens centred (a first start, or a profile that never kept a position).
  bool windowPlaced = false;
  int windowX = 0;
  int windowY = 0;
  /// Over every sound, the music and effect sliders' included (0 to 1).
  float masterVolume = 1;
  /// Silence while the window does not have the focus.
  bool muteInBackground = true;
  /// The numbers that rise from hit enemies.
  bool damageNumbers = true;
  /// The full-screen flashes (a bomb, a hit taken).
  bool screenFlashes = true;
  /// Seconds a level-up or chest panel ignores its buttons after it opens (0 to 1), so a key held
  /// or a tap meant for moving does not pick a card.
  float choiceDelay = 0.3f;
  /// The language the player chose (a localisation column, "German"); empty: the system's.
  std::string language;

  // --- Controls and visibility ---
  /// The key of every keyboard action (no key serves two).
  tw::KeyBindings keys;
  /// The on-screen stick appears where the thumb goes down (floating) or stays put (fixed).
  bool touchStickFloating = true;
  /// The part of the on-screen stick's reach that reads as no push (0 to kMaxDeadZone).
  float touchStickDeadZone = 0.1f;
  /// The player's projectiles drawn with a dark outline, to stand out on every floor.
  bool projectileOutline = false;
  static constexpr float kMaxDeadZone = 0.5f;
  /// Menus, HUD and panels drawn at this size, in percent (kMinUIScale to kMaxUIScale).
  int uiScale = 100;

  static constexpr std::array<int, 5> kFrameCaps = {30, 60, 120, 144, 0};
  /// The steps the settings page offers; any whole percent in range is kept.
  static constexpr std::array<int, 6> kUIScales = {75, 90, 100, 110, 125, 150};
  static constexpr int kMinUIScale = 75, kMaxUIScale = 150;
  static constexpr int kMinWindowWidth = 480, kMinWindowHeight = 270, kMaxWindowSide = 16384;

  struct Keys {
    static constexpr std::string_view displayMode = "settingsDisplayMode";
    static constexpr std::string_view vsync = "settingsVsync";
    static constexpr std::string_view frameCap = "settingsFrameCap";
    static constexpr std::string_view windowWidth = "settingsWindowWidth";
    static constexpr std::string_view windowHeight = "settingsWindowHeight";
    static constexpr std::string_view windowX = "settingsWindowX";
    static constexpr std::string_view windowY = "settingsWindowY";
    static constexpr std::string_view masterVolume = "settingsMasterVolume";
    static constexpr std::string_view muteInBackground = "settingsMuteInBackground";
    static constexpr std::string_view damageNumbers = "settingsDamageNumbers";
    static constexpr std::string_view screenFlashes = "settingsScreenFlashes";
    static constexpr std::string_view choiceDelay = "settingsChoiceDelay";
    static constexpr std::string_view language = "settingsLanguage";
    static constexpr std::string_view touchStickFloating = "settingsTouchStickFloating";
    static constexpr std::string_view touchStickDeadZone = "settingsTouchStickDeadZone";
    static constexpr std::string_view projectileOutline = "settingsProjectileOutline";
    /// An action's key, by its name ("W"), under "settingsKey" and the action's id ("settingsKeyMoveUp").
    static constexpr std::string_view keyPrefix = "settingsKey";
    static constexpr std::string_view uiScale = "settingsUiScale";
  };
  static std::string KeyOf(tw::Action a);

  /// What the profile holds (defaults for what it lacks or holds wrongly).
  static GameSettings Load();
  /// Writes every value to the profile store (saved with it).
  void Save() const;
  /// The last loaded or saved settings, as the game runs by them.
  static const GameSettings& Current();

  tw::DisplayOptions Display() const;
  /// Saves, then puts the settings to work: the display on the platform, the master volume, the
  /// UI scale.
  void Apply() const;

  /// Hooks the settings into the running game: mute on focus loss, the window's size and place
  /// kept on quit.
  static void Register();

  /// The language the texts are shown in: the chosen one while the tables have it, else the first
  /// of the system's preferred locales they have, else English.
  std::string Language() const;
  /// The language a name stands for: a column ("German"), its own name ("Deutsch") or its code
  /// ("de"), in any case; nothing when the tables have no such language.
  static std::optional<std::string> LanguageByName(std::string_view name);
  /// The languages of the tables, for messages ("English, German").
  static std::string LanguageList();

  bool operator==(const GameSettings&) const = default;
};
