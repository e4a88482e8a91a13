/*
 * Turns facts about a run, the unlocked characters, an upgrade or the collection into names of
 * achievement constants, then resolves those names to identifiers and hands them to the scene's
 * manager. The checks keep no state, so they give the same names again whenever the same condition
 * still holds; repeats are dropped later, in UnlockAchievement. Names tied to a character, map or
 * upgrade are a fixed stem plus a suffix from the tables here, so a changed suffix must still
 * match a constant of the achievement table.
 */
#include "game/achievements/AchievementConditions.h"

#include <array>
#include <utility>

#include "game/achievements/AchievementIds.h"
#include "game/achievements/AchievementManager.h"
#include "game/profile/DataManager.h"

namespace AchievementConditions {

namespace {

// By character name; a character without an entry has no achievements of its own.
constexpr auto kCharacterSuffixes = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"Beatrice", "beatrice"},
    {"Johns", "johns"},
    {"Yeok", "yeok"},
    {"Moradinson", "moradinson"},
    {"Synnefos", "synnefos"},
    {"Jingke", "jingke"},
    {"Reaper", "reaper"},
    {"Djinn", "djinn"},
    {"Apsaras", "apsaras"},
    {"Roland", "roland"},
    {"Puabi", "puabi"},
    {"Ned", "ned"},
});

// By UpgradeName value; 0 is not a shop upgrade.
constexpr auto kUpgradeSuffixes = std::to_array<std::string_view>({
    "",           "damage",           "defense",          "max_hp",
    "regeneration", "attack_cooldown", "projectile_size", "projectile_speed",
    "projectile_duration", "projectile_amount", "movespeed", "magnet",
    "exp",        "gold_fanatic",     "refresh",          "skip",
    "luck",
});
// UpgradeCompleted indexes this list by the upgrade's value, so a new upgrade slot has to bring
// its suffix at the same position or the build stops here.
static_assert(kUpgradeSuffixes.size() == DataManager::kUpgradeSlots, "one achievement suffix per upgrade");

constexpr int kCollectionEntries = 50;
constexpr int kCollectionWeapons = 13;

// An empty suffix means there is no such achievement. Without the early return the bare stem, such
// as "achievement_reach_level_20_with_", would be added as a name.
void AddWith(std::vector<std::string>& out, std::string_view stem, std::string_view suffix) {
  if (suffix.empty()) return;
  out.push_back(std::string(stem) + std::string(suffix));
}

}  // namespace

// The match is exact, case included. The view returned points at a string literal, so it outlives
// the argument.
std::string_view CharacterSuffix(std::string_view characterName) {
  for (const auto& [name, suffix] : kCharacterSuffixes) {
    if (name == characterName) return suffix;
  }
  return {};
}

// The suffix is not always the code in lower case: "Lava" gives "lava_zone".
std::string_view MapSuffix(std::string_view mapCode) {
  if (mapCode == "Moor") return "moor";
  if (mapCode == "Lava") return "lava_zone";
  return {};
}

// Each threshold is tested by itself, so a high value also yields the lower names. Ned in Moor at
// level 20 after 900 seconds, not hard and with the other totals at 0, gives seven: levels 5 and
// 10, level 20 with ned and in moor, and survival of 5 minutes in moor, 10 with ned and 15 in
// moor.
std::vector<std::string> EndOfRun(const RunEnd& run) {
  const std::string_view c = CharacterSuffix(run.characterName);
  const std::string_view m = MapSuffix(run.mapCode);
  std::vector<std::string> out;
  if (run.level >= 5) out.emplace_back(achievement_reach_level_5.constant());
  if (run.level >= 10) out.emplace_back(achievement_reach_level_10.constant());
  if (run.level >= 20) AddWith(out, "achievement_reach_level_20_with_", c);
  if (run.level >= 20) AddWith(out, "achievement_reach_level_20_in_", m);
  if (run.level >= 40) AddWith(out, "achievement_reach_level_40_with_", c);
  if (run.level >= 40) AddWith(out, "achievement_reach_level_40_in_", m);
  if (run.seconds >= 300) AddWith(out, "achievement_survive_5_minutes_in_", m);
  if (run.seconds >= 600) AddWith(out, "achievement_survive_10_minutes_with_", c);
  if (run.seconds >= 900) AddWith(out, "achievement_survive_15_minutes_in_", m);
  if (run.seconds >= 900 && run.hard) out.emplace_back(achievement_survive_15_minutes_in_hard_mode.constant());
  if (run.seconds >= 1200) AddWith(out, "achievement_survive_20_minutes_with_", c);
  if (run.gold >= 1000) out.emplace_back(achievement_earn_1000_coin_in_a_single_run.constant());
  if (run.totalHealed >= 1000) out.emplace_back(achievement_recover_a_total_of_1000_hp.constant());
  if (run.killed >= 3000) out.emplace_back(achievement_defeat_3000_monsters_in_a_single_run.constant());
  if (run.killed >= 6000) out.emplace_back(achievement_defeat_6000_monsters_in_a_single_run.constant());
  if (run.totalKilled > 50000) out.emplace_back(achievement_defeat_a_total_of_50000_enemies.constant());
  return out;
}

// Compares for equality, so it must be asked after every single relic: a count going from 4
// straight to 6 would meet neither test.
std::string_view RelicsOwned(int ownedRelics) {
  if (ownedRelics == 5) return achievement_get_5_relics_in_a_single_run.constant();
  if (ownedRelics == 10) return achievement_get_10_relics_in_a_single_run.constant();
  return {};
}

std::vector<std::string> CharactersUnlocked(int counted) {
  std::vector<std::string> out;
  if (counted >= 5) out.emplace_back(achievement_unlock_5_characters.constant());
  if (counted >= 10) out.emplace_back(achievement_unlock_10_characters.constant());
  if (counted >= 12) out.emplace_back(achievement_unlock_12_characters.constant());
  return out;
}

// The range test comes before the cast to size_t, where a negative index would turn into a huge
// one. Index 3 gives "achievement_complete_upgrading_max_hp".
std::string UpgradeCompleted(int upgradeIndex) {
  if (upgradeIndex < 1 || upgradeIndex >= static_cast<int>(kUpgradeSuffixes.size())) return {};
  return "achievement_complete_upgrading_" + std::string(kUpgradeSuffixes[static_cast<size_t>(upgradeIndex)]);
}

std::vector<std::string> Collection(int unlockedEntries, int unlockedNormalWeapons) {
  std::vector<std::string> out;
  // Every list counts, evolved weapons too: characters, normal weapons and relics alone make
  // only 43 entries, so 50 could never be reached.
  if (unlockedEntries >= kCollectionEntries) out.emplace_back(achievement_fill_50_entries_in_the_collection.constant());
  if (unlockedNormalWeapons >= kCollectionWeapons) out.emplace_back(achievement_unlock_13_weapons.constant());
  return out;
}

// The empty name is the usual answer of RelicsOwned; it returns before the table lookup and before
// Instance() could make a manager.
void Unlock(std::string_view constant) {
  if (constant.empty()) return;
  const std::string* id = AchievementIds::Find(constant);
  if (id == nullptr || id->empty()) return;
  AchievementManager::Instance().UnlockAchievement(*id);
}

void Unlock(const std::vector<std::string>& constants) {
  for (const std::string& c : constants) Unlock(c);
}

// The profile goes first, so an alert caused by the relic itself queues ahead of the one for the
// count.
void RelicGranted(std::string_view relicName, int ownedRelics) {
  DataManager::Instance().Unlock(DataManager::RELIC_UNLOCK, relicName);
  Unlock(RelicsOwned(ownedRelics));
}

}  // namespace AchievementConditions
