#pragma once
#include <string>
#include <string_view>
#include <vector>

/// When each achievement unlocks. Every check gives the names of the achievement constants its
/// condition meets ("achievement_reach_level_5", in the order they are tested); Unlock hands them
/// to the scene's achievement manager, which ignores those already unlocked.
namespace AchievementConditions {

/// What the end of a run is judged on.
struct RunEnd {
  int level = 1;
  /// Seconds survived, truncated.
  int seconds = 0;
  /// Gold earned, with the clear bonus.
  float gold = 0;
  int killed = 0;
  /// The character's name from the characters table ("Ned").
  std::string characterName;
  /// The map's code ("Moor").
  std::string mapCode;
  bool hard = false;
  /// Lifetime totals after this run was added.
  float totalHealed = 0;
  int totalKilled = 0;
};

/// The suffix of a character's achievements by its table name ("ned"); empty for a name without.
std::string_view CharacterSuffix(std::string_view characterName);
/// The suffix of a map's achievements by its code ("moor", "lava_zone"); empty for others.
std::string_view MapSuffix(std::string_view mapCode);

/// The results screen's checks.
std::vector<std::string> EndOfRun(const RunEnd& run);
/// After a relic was added to the run: the achievement constant due when the owned-relic list has
/// exactly 5 or 10 entries, empty otherwise (asked in play, so it makes no list).
std::string_view RelicsOwned(int ownedRelics);
/// The character selection counted this many unlocked characters so far.
std::vector<std::string> CharactersUnlocked(int counted);
/// A purchase brought the upgrade with this UpgradeName value to its highest level; empty for an
/// index that is no shop upgrade.
std::string UpgradeCompleted(int upgradeIndex);
/// The collection screen: unlocked entries of every list (characters, weapons in both forms,
/// relics) and unlocked normal weapon entries.
std::vector<std::string> Collection(int unlockedEntries, int unlockedNormalWeapons);

/// Unlocks each named achievement through the scene's manager. Names the table has no row for
/// (a character without achievements of its own) are skipped.
void Unlock(const std::vector<std::string>& constants);
void Unlock(std::string_view constant);

/// Relic grant: the relic of this name term was collected and the run now owns `ownedRelics`
/// relic entries. The first collection in the profile records the relic (and unlocks its own
/// achievement through DataManager); then the relic-count checks run.
void RelicGranted(std::string_view relicName, int ownedRelics);

}  // namespace AchievementConditions
