#pragma once
#include <string_view>

/// Names and absent-value defaults of the profile store entries that front-end, audio and
/// achievement code read and write themselves. Gold, upgrades, unlock flags and lifetime totals
/// go through DataManager instead.
struct ProfileKeys {
  static constexpr std::string_view Gold = "Gold";
  static constexpr std::string_view TotalGold = "TotalGold";
  static constexpr std::string_view TotalKilled = "TotalKilled";
  /// Stored as a float.
  static constexpr std::string_view TotalHealed = "TotalHealed";
  /// Followed by the level's upgrade name ("Upgrade_Luck").
  static constexpr std::string_view UpgradePrefix = "Upgrade_";
  /// Followed by the achievement's game-services identifier; 1 once unlocked.
  static constexpr std::string_view AchievementPrefix = "Achievement_";

  /// Floats from 0 to 1.
  static constexpr std::string_view musicVolume = "musicVolume";
  static constexpr float defaultMusicVolume = 0.7f;
  static constexpr std::string_view soundVolume = "soundVolume";
  static constexpr float defaultSoundVolume = 1.0f;

  /// How often the main menu was entered.
  static constexpr std::string_view reviewCounter = "reviewCounter";
  /// 1 once the first-gold tutorial was shown.
  static constexpr std::string_view TutorialShowed = "TutorialShowed";
  /// Picks the loading-screen tip.
  static constexpr std::string_view TipOrder = "TipOrder";
  /// A string: the modification time of the cloud saved game last exchanged, in 100-nanosecond
  /// ticks since 0001-01-01.
  static constexpr std::string_view prevSavedGame = "prevSavedGame";
  static constexpr std::string_view defaultPrevSavedGame = "0";
  /// A string: the folder the saved games of the game-services stand-in live in; empty for the
  /// default inside the profile folder. Not carried by the cloud save.
  static constexpr std::string_view savedGamesFolder = "savedGamesFolder";
  /// 1 shows the developer tools (the run's debug button); set by hand, never by the game.
  static constexpr std::string_view DeveloperMode = "DeveloperMode";
  /// A string: a JSON array of the folder names of the players' mods turned off (game/mods/Mods.h).
  /// Not carried by the cloud save.
  static constexpr std::string_view ModsOff = "ModsOff";
};
