#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {
struct Sprite;
}

/// The achievement definitions: one container per row of the "Achievement" table, in the table's
/// order, which is also the order the achievements screen lists them in. Columns: "Android Key"
/// (the identifier), "Text" (title term), "Description" (description term), "Hidden" ("o" keeps
/// the achievement secret until it is unlocked), "Constant" (the name code uses for it), "Gold"
/// (reward) and "Icon" (a sprite name of the atlas).
///
/// Loaded once, on first use, after the resource roots are set; the containers never move after
/// that, so pointers and references into `data` may be kept for the rest of the program.
class AchievementData {
 public:
  /// One achievement.
  struct AchievementContainer {
    /// The game-services identifier; also the profile key's suffix ("Achievement_" + key).
    std::string key;
    /// Localisation term of the title. Our table holds the English title itself, which the
    /// localisation table hands back when it has no translation for it.
    std::string text;
    /// Localisation term of the description, likewise.
    std::string description;
    /// Gold paid into the profile when it unlocks.
    int gold = 0;
    /// Shown in the alert and on the achievements screen; null when the atlas lacks `iconName`
    /// (or is not loaded, as in tests without the generated art).
    const tw::Sprite* icon = nullptr;
    /// Hidden until unlocked.
    bool hidden = false;
    /// The sprite name `icon` was looked up by.
    std::string iconName;
    /// The name code gives the achievement ("achievement_reach_level_5").
    std::string constant;
  };

  /// The definitions, loaded from the "Achievement" table on first use. A missing table is logged
  /// and gives no definitions; the load is tried again on the next use then.
  static AchievementData& Instance();

  std::vector<AchievementContainer> data;

  /// The first container whose key is `key`, or null.
  const AchievementContainer* GetAchievementFromKey(std::string_view key) const;
  /// The container of the achievement code calls `constant`, or null.
  const AchievementContainer* GetAchievementFromConstant(std::string_view constant) const;
  /// (identifier, localised title) of every achievement, for the game-services stand-in's notices.
  std::vector<std::pair<std::string, std::string>> Catalogue() const;

  /// Fills `data` from a table's text, replacing what was there (so only on a set of definitions
  /// nobody holds pointers into yet). Rows without an identifier are logged and skipped.
  void Load(std::string_view csvText);

 private:
  /// Looks the icons up again when the atlas changed or some were not found yet.
  void ResolveIcons();

  std::map<std::string, size_t, std::less<>> byConstant_;
  uint64_t spriteGeneration_ = ~uint64_t{0};
  bool iconsMissing_ = true;
};
