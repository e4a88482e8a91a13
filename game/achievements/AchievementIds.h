/*
 * Declares a compile-time object for each achievement that holds only the achievement's name, and
 * turns that name into the table's identifier when it is used. Code that knows its achievement
 * writes the object itself, so a misspelling fails to compile. Code that joins a name from a stem
 * and a suffix goes through AchievementIds::Find, where a misspelling only shows up as a null
 * result. The text of each constant therefore has to agree with the table's "Constant" column and
 * with the stems and suffixes used in AchievementConditions.
 */
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

/// Names one achievement in code. The name is the constant's own ("achievement_reach_level_5");
/// the value it stands for, the achievement's game-services identifier, belongs to this
/// deployment and lives only in the "Achievement" table, whose "Constant" column names the row
/// and whose "Android Key" column holds the identifier. The value is looked up on use, so the
/// constants can be used anywhere a `const std::string&` identifier is taken:
///
///   AchievementManager::Instance().UnlockAchievement(achievement_reach_level_5);
class AchievementId {
 public:
  // Keeps a view and copies nothing, so the text must outlive the object; the string literals
  // below last for the whole program. Being explicit, it stops a plain string from turning into an
  // achievement by accident.
  explicit constexpr AchievementId(std::string_view constant) : constant_(constant) {}

  /// The constant's name.
  constexpr std::string_view constant() const { return constant_; }
  /// The identifier from the table; an empty string (and an error line) when the table has no
  /// row for this constant. The reference stays valid until the program ends.
  const std::string& value() const;
  // Implicit on purpose, so a constant can be passed where an identifier string is expected. Each
  // conversion goes through value(), so it needs the table; code that wants just the name calls
  // constant() instead, as the checks in AchievementConditions do.
  operator const std::string&() const { return value(); }  // NOLINT: stands in for the identifier

 private:
  // The name only. The identifier is not cached here, which lets the object be constexpr and exist
  // before any table is loaded.
  std::string_view constant_;
};

/// Every achievement constant, and lookups for the ones whose names are put together at run time
/// ("achievement_reach_level_20_with_" + a character's suffix).
struct AchievementIds {
  // Equals the number of constants declared below and is part of the type All() returns, so it has
  // to change with them. By group, in order: 2 + 24 + 4 + 24 + 4 + 1 + 3 + 2 + 13 + 2 + 14 + 1 +
  // 14 + 3 + 16 + 2 = 129.
  static constexpr std::size_t kCount = 129;
  static const std::array<const AchievementId*, kCount>& All();
  /// The identifier of the constant with this name, or null when there is no such constant in the
  /// table (a character or map without achievements of its own).
  static const std::string* Find(std::string_view constant);
};

// Levels in a run
inline constexpr AchievementId achievement_reach_level_5{"achievement_reach_level_5"};
// Earned together with level 5 when a run ends at level 10 or above, because EndOfRun tests the
// two separately. Neither depends on the character or the map.
inline constexpr AchievementId achievement_reach_level_10{"achievement_reach_level_10"};

// Levels with each character
inline constexpr AchievementId achievement_reach_level_20_with_beatrice{"achievement_reach_level_20_with_beatrice"};
// A run that ends at level 40 or more also yields the level 20 constant of the same character, and
// that one comes first in the list. At level 39 only the level 20 one is given.
inline constexpr AchievementId achievement_reach_level_40_with_beatrice{"achievement_reach_level_40_with_beatrice"};
// EndOfRun does not mention the objects of this group. It joins "achievement_reach_level_20_with_"
// and the suffix "johns", so the text in quotes is what has to match, not the C++ name.
inline constexpr AchievementId achievement_reach_level_20_with_johns{"achievement_reach_level_20_with_johns"};
inline constexpr AchievementId achievement_reach_level_40_with_johns{"achievement_reach_level_40_with_johns"};
inline constexpr AchievementId achievement_reach_level_20_with_yeok{"achievement_reach_level_20_with_yeok"};
inline constexpr AchievementId achievement_reach_level_40_with_yeok{"achievement_reach_level_40_with_yeok"};
// Renaming a character's constants means changing the suffix in kCharacterSuffixes and the table
// rows as well. The compiler cannot notice a mismatch: Find would return null and Unlock would
// skip the achievement without a message.
inline constexpr AchievementId achievement_reach_level_20_with_moradinson{"achievement_reach_level_20_with_moradinson"};
inline constexpr AchievementId achievement_reach_level_40_with_moradinson{"achievement_reach_level_40_with_moradinson"};
inline constexpr AchievementId achievement_reach_level_20_with_synnefos{"achievement_reach_level_20_with_synnefos"};
inline constexpr AchievementId achievement_reach_level_40_with_synnefos{"achievement_reach_level_40_with_synnefos"};
inline constexpr AchievementId achievement_reach_level_20_with_jingke{"achievement_reach_level_20_with_jingke"};
inline constexpr AchievementId achievement_reach_level_40_with_jingke{"achievement_reach_level_40_with_jingke"};
inline constexpr AchievementId achievement_reach_level_20_with_reaper{"achievement_reach_level_20_with_reaper"};
inline constexpr AchievementId achievement_reach_level_40_with_reaper{"achievement_reach_level_40_with_reaper"};
// A new character needs four constants in this header, for levels 20 and 40 and for 10 and 20
// minutes, besides one suffix entry and the table rows.
inline constexpr AchievementId achievement_reach_level_20_with_djinn{"achievement_reach_level_20_with_djinn"};
inline constexpr AchievementId achievement_reach_level_40_with_djinn{"achievement_reach_level_40_with_djinn"};
inline constexpr AchievementId achievement_reach_level_20_with_apsaras{"achievement_reach_level_20_with_apsaras"};
inline constexpr AchievementId achievement_reach_level_40_with_apsaras{"achievement_reach_level_40_with_apsaras"};
inline constexpr AchievementId achievement_reach_level_20_with_roland{"achievement_reach_level_20_with_roland"};
inline constexpr AchievementId achievement_reach_level_40_with_roland{"achievement_reach_level_40_with_roland"};
inline constexpr AchievementId achievement_reach_level_20_with_puabi{"achievement_reach_level_20_with_puabi"};
inline constexpr AchievementId achievement_reach_level_40_with_puabi{"achievement_reach_level_40_with_puabi"};
// Worked through: a run with "Ned" ending at level 23 takes the suffix "ned" and gives this
// constant, while the level 40 test fails.
inline constexpr AchievementId achievement_reach_level_20_with_ned{"achievement_reach_level_20_with_ned"};
inline constexpr AchievementId achievement_reach_level_40_with_ned{"achievement_reach_level_40_with_ned"};

// Levels on each map
inline constexpr AchievementId achievement_reach_level_20_in_moor{"achievement_reach_level_20_in_moor"};
// Map and character are judged independently, so one run at level 40 can give four constants:
// level 20 and 40 with the character, and level 20 and 40 on the map. A map without a suffix
// leaves out just its own two.
inline constexpr AchievementId achievement_reach_level_40_in_moor{"achievement_reach_level_40_in_moor"};
// The map's code is "Lava", but its constants end in "lava_zone"; MapSuffix makes the change. A
// name joined from the raw code would not be found.
inline constexpr AchievementId achievement_reach_level_20_in_lava_zone{"achievement_reach_level_20_in_lava_zone"};
inline constexpr AchievementId achievement_reach_level_40_in_lava_zone{"achievement_reach_level_40_in_lava_zone"};

// Survival with each character
inline constexpr AchievementId achievement_survive_10_minutes_with_beatrice{"achievement_survive_10_minutes_with_beatrice"};
// Twenty minutes is tested as 1200 seconds and ten minutes as 600, each at or above. A run of 1200
// seconds gives both constants of its character.
inline constexpr AchievementId achievement_survive_20_minutes_with_beatrice{"achievement_survive_20_minutes_with_beatrice"};
inline constexpr AchievementId achievement_survive_10_minutes_with_johns{"achievement_survive_10_minutes_with_johns"};
inline constexpr AchievementId achievement_survive_20_minutes_with_johns{"achievement_survive_20_minutes_with_johns"};
inline constexpr AchievementId achievement_survive_10_minutes_with_yeok{"achievement_survive_10_minutes_with_yeok"};
inline constexpr AchievementId achievement_survive_20_minutes_with_yeok{"achievement_survive_20_minutes_with_yeok"};
// The seconds are already truncated when they are tested, so 599.9 seconds counts as 599 and does
// not reach the ten minutes.
inline constexpr AchievementId achievement_survive_10_minutes_with_moradinson{"achievement_survive_10_minutes_with_moradinson"};
inline constexpr AchievementId achievement_survive_20_minutes_with_moradinson{"achievement_survive_20_minutes_with_moradinson"};
inline constexpr AchievementId achievement_survive_10_minutes_with_synnefos{"achievement_survive_10_minutes_with_synnefos"};
inline constexpr AchievementId achievement_survive_20_minutes_with_synnefos{"achievement_survive_20_minutes_with_synnefos"};
inline constexpr AchievementId achievement_survive_10_minutes_with_jingke{"achievement_survive_10_minutes_with_jingke"};
inline constexpr AchievementId achievement_survive_20_minutes_with_jingke{"achievement_survive_20_minutes_with_jingke"};
inline constexpr AchievementId achievement_survive_10_minutes_with_reaper{"achievement_survive_10_minutes_with_reaper"};
inline constexpr AchievementId achievement_survive_20_minutes_with_reaper{"achievement_survive_20_minutes_with_reaper"};
// Survival is judged on time alone: neither the level nor whether the run was hard changes the
// result for a character.
inline constexpr AchievementId achievement_survive_10_minutes_with_djinn{"achievement_survive_10_minutes_with_djinn"};
inline constexpr AchievementId achievement_survive_20_minutes_with_djinn{"achievement_survive_20_minutes_with_djinn"};
inline constexpr AchievementId achievement_survive_10_minutes_with_apsaras{"achievement_survive_10_minutes_with_apsaras"};
inline constexpr AchievementId achievement_survive_20_minutes_with_apsaras{"achievement_survive_20_minutes_with_apsaras"};
inline constexpr AchievementId achievement_survive_10_minutes_with_roland{"achievement_survive_10_minutes_with_roland"};
inline constexpr AchievementId achievement_survive_20_minutes_with_roland{"achievement_survive_20_minutes_with_roland"};
inline constexpr AchievementId achievement_survive_10_minutes_with_puabi{"achievement_survive_10_minutes_with_puabi"};
inline constexpr AchievementId achievement_survive_20_minutes_with_puabi{"achievement_survive_20_minutes_with_puabi"};
// Worked through: 1250 seconds with Ned on the Moor gives 5 minutes in moor, 10 with ned, 15 in
// moor and 20 with ned, in that order. Had the run been hard, the hard mode constant would stand
// before the last of them.
inline constexpr AchievementId achievement_survive_10_minutes_with_ned{"achievement_survive_10_minutes_with_ned"};
inline constexpr AchievementId achievement_survive_20_minutes_with_ned{"achievement_survive_20_minutes_with_ned"};

// Survival on each map
inline constexpr AchievementId achievement_survive_5_minutes_in_moor{"achievement_survive_5_minutes_in_moor"};
// Needs 900 seconds. The hard mode constant uses the same limit but ignores the map, so a hard run
// on a map without a suffix can still earn that one.
inline constexpr AchievementId achievement_survive_15_minutes_in_moor{"achievement_survive_15_minutes_in_moor"};
// Needs 300 seconds, the lowest of the survival limits. The two map steps are 5 and 15 minutes,
// where the character steps are 10 and 20.
inline constexpr AchievementId achievement_survive_5_minutes_in_lava_zone{"achievement_survive_5_minutes_in_lava_zone"};
inline constexpr AchievementId achievement_survive_15_minutes_in_lava_zone{"achievement_survive_15_minutes_in_lava_zone"};

// Hard mode
inline constexpr AchievementId achievement_survive_15_minutes_in_hard_mode{"achievement_survive_15_minutes_in_hard_mode"};

// Gold, healing and lifetime kills
inline constexpr AchievementId achievement_earn_1000_coin_in_a_single_run{"achievement_earn_1000_coin_in_a_single_run"};
// Judged on the lifetime healing after the run was added, not on one run: 900 from earlier runs
// and 100 from this one is enough. Exactly 1000 counts.
inline constexpr AchievementId achievement_recover_a_total_of_1000_hp{"achievement_recover_a_total_of_1000_hp"};
// The comparison is strictly greater, so the total has to reach 50001. Like the healing total, it
// must already include the run being judged, or the achievement would come one run late.
inline constexpr AchievementId achievement_defeat_a_total_of_50000_enemies{"achievement_defeat_a_total_of_50000_enemies"};

// Kills in a run
inline constexpr AchievementId achievement_defeat_3000_monsters_in_a_single_run{"achievement_defeat_3000_monsters_in_a_single_run"};
// Uses the kills of this run alone. A run with 6000 kills gives the 3000 constant first and then
// this one; 5999 gives only the former.
inline constexpr AchievementId achievement_defeat_6000_monsters_in_a_single_run{"achievement_defeat_6000_monsters_in_a_single_run"};

// First pickup of each relic
inline constexpr AchievementId achievement_get_wizard_hat{"achievement_get_wizard_hat"};
// None of the constants in this group is named in AchievementConditions. RelicGranted passes the
// relic's name to DataManager, which deals with the relic's own achievement, and only afterwards
// checks how many relics the run owns.
inline constexpr AchievementId achievement_get_plate_armor{"achievement_get_plate_armor"};
inline constexpr AchievementId achievement_get_comfortable_gloves{"achievement_get_comfortable_gloves"};
inline constexpr AchievementId achievement_get_poison_mushroom{"achievement_get_poison_mushroom"};
inline constexpr AchievementId achievement_get_elixir_of_courage{"achievement_get_elixir_of_courage"};
inline constexpr AchievementId achievement_get_red_crown{"achievement_get_red_crown"};
inline constexpr AchievementId achievement_get_charming_ribbon{"achievement_get_charming_ribbon"};
inline constexpr AchievementId achievement_get_bandage{"achievement_get_bandage"};
inline constexpr AchievementId achievement_get_leather_shoes{"achievement_get_leather_shoes"};
inline constexpr AchievementId achievement_get_book_of_penetration{"achievement_get_book_of_penetration"};
inline constexpr AchievementId achievement_get_scissors{"achievement_get_scissors"};
inline constexpr AchievementId achievement_get_blessed_necklace{"achievement_get_blessed_necklace"};
inline constexpr AchievementId achievement_get_black_cloak{"achievement_get_black_cloak"};

// Relics in a run
inline constexpr AchievementId achievement_get_5_relics_in_a_single_run{"achievement_get_5_relics_in_a_single_run"};
// Given when the owned-relic count is exactly 10, not at 11 or more. It therefore relies on
// RelicGranted being called for each relic with the count as it stands after that relic was added.
inline constexpr AchievementId achievement_get_10_relics_in_a_single_run{"achievement_get_10_relics_in_a_single_run"};

// Weapons at their highest level
inline constexpr AchievementId achievement_get_bomb_to_level_6{"achievement_get_bomb_to_level_6"};
// This group has fourteen weapon names, and the evolution group further down repeats the same
// fourteen in the same order. A new weapon would need an entry in both to keep them in step.
inline constexpr AchievementId achievement_get_energy_barrier_to_level_6{"achievement_get_energy_barrier_to_level_6"};
inline constexpr AchievementId achievement_get_dagger_to_level_6{"achievement_get_dagger_to_level_6"};
inline constexpr AchievementId achievement_get_eye_to_level_6{"achievement_get_eye_to_level_6"};
inline constexpr AchievementId achievement_get_flaming_boomerang_to_level_6{"achievement_get_flaming_boomerang_to_level_6"};
inline constexpr AchievementId achievement_get_lightning_to_level_6{"achievement_get_lightning_to_level_6"};
inline constexpr AchievementId achievement_get_red_sound_to_level_6{"achievement_get_red_sound_to_level_6"};
inline constexpr AchievementId achievement_get_dancing_spears_to_level_6{"achievement_get_dancing_spears_to_level_6"};
inline constexpr AchievementId achievement_get_scythe_to_level_6{"achievement_get_scythe_to_level_6"};
inline constexpr AchievementId achievement_get_sickle_to_level_6{"achievement_get_sickle_to_level_6"};
inline constexpr AchievementId achievement_get_cyclone_to_level_6{"achievement_get_cyclone_to_level_6"};
inline constexpr AchievementId achievement_get_whip_to_level_6{"achievement_get_whip_to_level_6"};
inline constexpr AchievementId achievement_get_wooden_cross_to_level_6{"achievement_get_wooden_cross_to_level_6"};
inline constexpr AchievementId achievement_get_brass_star_to_level_6{"achievement_get_brass_star_to_level_6"};

// Weapons held
inline constexpr AchievementId achievement_hold_4_weapons_at_once{"achievement_hold_4_weapons_at_once"};

// Evolutions
inline constexpr AchievementId achievement_evolve_bomb{"achievement_evolve_bomb"};
// Spelled with the weapon's base name, as in the level 6 group, so the two constants of one weapon
// differ only in what surrounds "energy_barrier".
inline constexpr AchievementId achievement_evolve_energy_barrier{"achievement_evolve_energy_barrier"};
inline constexpr AchievementId achievement_evolve_dagger{"achievement_evolve_dagger"};
inline constexpr AchievementId achievement_evolve_eye{"achievement_evolve_eye"};
inline constexpr AchievementId achievement_evolve_flaming_boomerang{"achievement_evolve_flaming_boomerang"};
inline constexpr AchievementId achievement_evolve_lightning{"achievement_evolve_lightning"};
inline constexpr AchievementId achievement_evolve_red_sound{"achievement_evolve_red_sound"};
inline constexpr AchievementId achievement_evolve_dancing_spears{"achievement_evolve_dancing_spears"};
inline constexpr AchievementId achievement_evolve_scythe{"achievement_evolve_scythe"};
inline constexpr AchievementId achievement_evolve_sickle{"achievement_evolve_sickle"};
inline constexpr AchievementId achievement_evolve_cyclone{"achievement_evolve_cyclone"};
inline constexpr AchievementId achievement_evolve_whip{"achievement_evolve_whip"};
inline constexpr AchievementId achievement_evolve_wooden_cross{"achievement_evolve_wooden_cross"};
inline constexpr AchievementId achievement_evolve_brass_star{"achievement_evolve_brass_star"};

// Characters unlocked
inline constexpr AchievementId achievement_unlock_5_characters{"achievement_unlock_5_characters"};
// CharactersUnlocked compares with at least, so a count of 10 gives the 5 constant again along
// with this one. Repeats do no harm, since the manager ignores achievements that are already
// unlocked.
inline constexpr AchievementId achievement_unlock_10_characters{"achievement_unlock_10_characters"};
// Twelve is also the number of characters in kCharacterSuffixes. The limit is written out in
// CharactersUnlocked and does not follow the size of that table.
inline constexpr AchievementId achievement_unlock_12_characters{"achievement_unlock_12_characters"};

// Upgrades bought out
inline constexpr AchievementId achievement_complete_upgrading_damage{"achievement_complete_upgrading_damage"};
// UpgradeCompleted joins the stem "achievement_complete_upgrading_" and the suffix at the
// upgrade's index; index 2 gives "defense". The sixteen constants here stand in the order of
// indices 1 to 16.
inline constexpr AchievementId achievement_complete_upgrading_defense{"achievement_complete_upgrading_defense"};
inline constexpr AchievementId achievement_complete_upgrading_max_hp{"achievement_complete_upgrading_max_hp"};
inline constexpr AchievementId achievement_complete_upgrading_regeneration{"achievement_complete_upgrading_regeneration"};
// Index 5 in kUpgradeSuffixes. Moving an entry in that array would credit a purchase to the wrong
// upgrade, because only the position links the two.
inline constexpr AchievementId achievement_complete_upgrading_attack_cooldown{"achievement_complete_upgrading_attack_cooldown"};
inline constexpr AchievementId achievement_complete_upgrading_projectile_size{"achievement_complete_upgrading_projectile_size"};
inline constexpr AchievementId achievement_complete_upgrading_projectile_speed{"achievement_complete_upgrading_projectile_speed"};
inline constexpr AchievementId achievement_complete_upgrading_projectile_duration{"achievement_complete_upgrading_projectile_duration"};
// The four projectile upgrades take indices 6 to 9: size, speed, duration and amount. Their
// suffixes keep the "projectile_" part, so index 9 gives "projectile_amount".
inline constexpr AchievementId achievement_complete_upgrading_projectile_amount{"achievement_complete_upgrading_projectile_amount"};
inline constexpr AchievementId achievement_complete_upgrading_movespeed{"achievement_complete_upgrading_movespeed"};
inline constexpr AchievementId achievement_complete_upgrading_magnet{"achievement_complete_upgrading_magnet"};
inline constexpr AchievementId achievement_complete_upgrading_exp{"achievement_complete_upgrading_exp"};
inline constexpr AchievementId achievement_complete_upgrading_gold_fanatic{"achievement_complete_upgrading_gold_fanatic"};
inline constexpr AchievementId achievement_complete_upgrading_refresh{"achievement_complete_upgrading_refresh"};
inline constexpr AchievementId achievement_complete_upgrading_skip{"achievement_complete_upgrading_skip"};
// The last one, at index 16. A further upgrade needs a suffix appended to the array first, because
// UpgradeCompleted returns an empty string for any index beyond its end.
inline constexpr AchievementId achievement_complete_upgrading_luck{"achievement_complete_upgrading_luck"};

// Collection
inline constexpr AchievementId achievement_fill_50_entries_in_the_collection{"achievement_fill_50_entries_in_the_collection"};
// Counts normal weapon entries only, while the 50 entries constant counts evolved weapons,
// characters and relics too. Collection tests the two apart: 13 normal weapons among 30 entries
// gives just this one.
inline constexpr AchievementId achievement_unlock_13_weapons{"achievement_unlock_13_weapons"};
