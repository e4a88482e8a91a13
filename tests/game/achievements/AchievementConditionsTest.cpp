/*
 * Pins down which achievement names the condition functions return for given run results and
 * counts, and what happens when those names are unlocked. Most tests are pure: they build a RunEnd
 * or pass plain counts, then compare the returned constant strings. Two sweeps also check the
 * names against AchievementIds::All(), because a misspelled name would otherwise be skipped
 * silently on unlocking. The last tests go through the DataManager and AchievementManager
 * singletons, so they check changes in shared state rather than return values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/achievements/AchievementConditions.h"
#include "game/achievements/AchievementIds.h"
#include "tests/game/achievements/AchievementTestFixture.h"

namespace achievements_test {
namespace {

using AchievementConditions::RunEnd;
using Names = std::vector<std::string>;

bool Has(const Names& names, const AchievementId& a) {
  return std::find(names.begin(), names.end(), a.constant()) != names.end();
}

// Sets just the four fields that level and survival conditions depend on. Gold, kills, healing and
// hard mode keep RunEnd's defaults, and the exact-list tests rely on those defaults earning
// nothing.
RunEnd Ended(int level, int seconds, std::string character = "Ned", std::string map = "Moor") {
  RunEnd r;
  r.level = level;
  r.seconds = seconds;
  r.characterName = std::move(character);
  r.mapCode = std::move(map);
  return r;
}

TEST(EndOfRun, NedDyingOnTheMoorAtLevel21After10Minutes5Seconds) {
  // 605 seconds passes the 300 mark for the map and the 600 mark for the character, but not 900;
  // level 21 passes 5, 10 and 20, but not 40. Comparing whole vectors also fixes the order: level
  // names come before survival names, and within the level 20 pair the character precedes the map.
  const Names got = AchievementConditions::EndOfRun(Ended(21, 605));
  const Names want = {"achievement_reach_level_5", "achievement_reach_level_10", "achievement_reach_level_20_with_ned",
                      "achievement_reach_level_20_in_moor", "achievement_survive_5_minutes_in_moor",
                      "achievement_survive_10_minutes_with_ned"};
  EXPECT_EQ(got, want);
}

struct Threshold {
  const char* name;
  RunEnd at;
  RunEnd below;
  // A pointer is enough because the table only needs the address while it is being initialised;
  // the constant is read later, when the test runs.
  const AchievementId* achievement;
};

// Works on its own copy, so a table row can adjust one extra field inline. The plain function
// pointer accepts only lambdas that capture nothing.
RunEnd With(RunEnd r, void (*set)(RunEnd&)) {
  set(r);
  return r;
}

// Each end-of-run achievement at its threshold and one short of it.
const Threshold kThresholds[] = {
    {"Level5", Ended(5, 0), Ended(4, 0), &achievement_reach_level_5},
    {"Level10", Ended(10, 0), Ended(9, 0), &achievement_reach_level_10},
    {"Level20Character", Ended(20, 0, "Beatrice"), Ended(19, 0, "Beatrice"), &achievement_reach_level_20_with_beatrice},
    {"Level20Map", Ended(20, 0, "Ned", "Lava"), Ended(19, 0, "Ned", "Lava"), &achievement_reach_level_20_in_lava_zone},
    {"Level40Character", Ended(40, 0, "Djinn"), Ended(39, 0, "Djinn"), &achievement_reach_level_40_with_djinn},
    {"Level40Map", Ended(40, 0), Ended(39, 0), &achievement_reach_level_40_in_moor},
    {"Survive5Map", Ended(1, 300, "Ned", "Lava"), Ended(1, 299, "Ned", "Lava"), &achievement_survive_5_minutes_in_lava_zone},
    {"Survive10Character", Ended(1, 600, "Puabi"), Ended(1, 599, "Puabi"), &achievement_survive_10_minutes_with_puabi},
    {"Survive15Map", Ended(1, 900), Ended(1, 899), &achievement_survive_15_minutes_in_moor},
    {"Survive15Hard", With(Ended(1, 900), [](RunEnd& r) { r.hard = true; }), With(Ended(1, 899), [](RunEnd& r) { r.hard = true; }),
     &achievement_survive_15_minutes_in_hard_mode},
    {"Survive20Character", Ended(1, 1200, "Roland"), Ended(1, 1199, "Roland"), &achievement_survive_20_minutes_with_roland},
    {"Gold1000", With(Ended(1, 0), [](RunEnd& r) { r.gold = 1000; }), With(Ended(1, 0), [](RunEnd& r) { r.gold = 999.9f; }),
     &achievement_earn_1000_coin_in_a_single_run},
    {"Healed1000", With(Ended(1, 0), [](RunEnd& r) { r.totalHealed = 1000; }),
     With(Ended(1, 0), [](RunEnd& r) { r.totalHealed = 999.5f; }), &achievement_recover_a_total_of_1000_hp},
    {"Kills3000", With(Ended(1, 0), [](RunEnd& r) { r.killed = 3000; }), With(Ended(1, 0), [](RunEnd& r) { r.killed = 2999; }),
     &achievement_defeat_3000_monsters_in_a_single_run},
    {"Kills6000", With(Ended(1, 0), [](RunEnd& r) { r.killed = 6000; }), With(Ended(1, 0), [](RunEnd& r) { r.killed = 5999; }),
     &achievement_defeat_6000_monsters_in_a_single_run},
    {"LifetimeKills", With(Ended(1, 0), [](RunEnd& r) { r.totalKilled = 50001; }),
     With(Ended(1, 0), [](RunEnd& r) { r.totalKilled = 50000; }), &achievement_defeat_a_total_of_50000_enemies},
};

// Has its own suite name because googletest does not allow TEST and TEST_P to share one, and
// EndOfRun is already used with TEST.
class EndOfRunThreshold : public ::testing::TestWithParam<Threshold> {};

TEST_P(EndOfRunThreshold, UnlocksAtItsThresholdAndNotBelow) {
  EXPECT_TRUE(Has(AchievementConditions::EndOfRun(GetParam().at), *GetParam().achievement));
  // Looks for the one name instead of an empty result, since a run just below one threshold can
  // still earn lower ones: level 39 misses the level 40 name but keeps those for 5, 10 and 20.
  EXPECT_FALSE(Has(AchievementConditions::EndOfRun(GetParam().below), *GetParam().achievement));
}

// The row's name becomes part of the test name, so it must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Conditions, EndOfRunThreshold, ::testing::ValuesIn(kThresholds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EndOfRun, HardModeAt900UnlocksTheMapsAndTheHardOne) {
  RunEnd r = Ended(1, 900, "Ned", "Lava");
  r.hard = true;
  const Names got = AchievementConditions::EndOfRun(r);
  EXPECT_TRUE(Has(got, achievement_survive_15_minutes_in_lava_zone));
  EXPECT_TRUE(Has(got, achievement_survive_15_minutes_in_hard_mode));
}

TEST(EndOfRun, CharactersAndMapsWithoutSuffixEarnOnlyTheCommonOnes) {
  // Level 45 and 1250 seconds exceed every level and survival threshold in the table, so the
  // missing names can only be due to the unknown character and map.
  const Names got = AchievementConditions::EndOfRun(Ended(45, 1250, "Nobody", "Glacier"));
  const Names want = {"achievement_reach_level_5", "achievement_reach_level_10"};
  EXPECT_EQ(got, want);
}

TEST(EndOfRun, EveryNameItCanGiveIsAConstant) {
  std::set<std::string> seen;
  for (const char* c : {"Beatrice", "Johns", "Yeok", "Moradinson", "Synnefos", "Jingke", "Reaper", "Djinn", "Apsaras",
                        "Roland", "Puabi", "Ned"}) {
    for (const char* m : {"Moor", "Lava"}) {
      // One run at the top tiers also earns the lower ones, so 12 characters on 2 maps reach
      // everything: 12 x 2 level tiers, 12 x 2 survival tiers, and 2 x 2 of each for maps. The set
      // drops names repeated across the 24 runs.
      RunEnd r = Ended(40, 1200, c, m);
      r.hard = true;
      r.gold = 1000;
      r.killed = 6000;
      r.totalHealed = 1000;
      // The lifetime count must exceed 50000, unlike the other limits, which are met by equality.
      r.totalKilled = 50001;
      for (const std::string& n : AchievementConditions::EndOfRun(r)) seen.insert(n);
    }
  }
  // 2 level + 24 character level + 4 map level + 24 character survival + 4 map survival + hard +
  // gold, healing, lifetime kills + 2 single-run kills.
  EXPECT_EQ(seen.size(), 2u + 24 + 4 + 24 + 4 + 1 + 3 + 2);
  std::set<std::string> constants;
  for (const AchievementId* a : AchievementIds::All()) constants.insert(std::string(a->constant()));
  for (const std::string& n : seen) EXPECT_TRUE(constants.count(n)) << n;
}

TEST(RelicCount, ExactlyFiveOrTen) {
  // The match is exact, not "at least", so a count that jumped from 4 to 6 would get no name here.
  for (int n : {0, 4, 6, 9, 11}) EXPECT_TRUE(AchievementConditions::RelicsOwned(n).empty()) << n;
  EXPECT_EQ(AchievementConditions::RelicsOwned(5), "achievement_get_5_relics_in_a_single_run");
  EXPECT_EQ(AchievementConditions::RelicsOwned(10), "achievement_get_10_relics_in_a_single_run");
}

TEST(CharactersUnlocked, AtFiveTenAndTwelve) {
  EXPECT_TRUE(AchievementConditions::CharactersUnlocked(4).empty());
  EXPECT_EQ(AchievementConditions::CharactersUnlocked(5).size(), 1u);
  // Unlike the relic count, this result is cumulative: 9 still returns the name for 5, and 10 adds
  // a second.
  EXPECT_EQ(AchievementConditions::CharactersUnlocked(9).size(), 1u);
  EXPECT_EQ(AchievementConditions::CharactersUnlocked(10).size(), 2u);
  EXPECT_EQ(AchievementConditions::CharactersUnlocked(11).size(), 2u);
  // Taking the last element relies on the highest milestone being appended last.
  EXPECT_EQ(AchievementConditions::CharactersUnlocked(12).back(), "achievement_unlock_12_characters");
}

TEST(UpgradeCompleted, EveryShopUpgradeHasItsConstant) {
  std::set<std::string> constants;
  for (const AchievementId* a : AchievementIds::All()) constants.insert(std::string(a->constant()));
  std::set<std::string> names;
  for (int i = 1; i <= 16; ++i) {
    const std::string n = AchievementConditions::UpgradeCompleted(i);
    EXPECT_TRUE(constants.count(n)) << i << " " << n;
    names.insert(n);
  }
  // Catches two upgrade numbers mapped to the same constant, which the lookup above would accept.
  EXPECT_EQ(names.size(), 16u);
  EXPECT_EQ(AchievementConditions::UpgradeCompleted(1), "achievement_complete_upgrading_damage");
  EXPECT_EQ(AchievementConditions::UpgradeCompleted(13), "achievement_complete_upgrading_gold_fanatic");
  // Upgrade numbers start at 1; those outside 1 to 16 give an empty string, which Unlock skips.
  EXPECT_EQ(AchievementConditions::UpgradeCompleted(0), "");
  EXPECT_EQ(AchievementConditions::UpgradeCompleted(17), "");
}

// Characters, normal weapons and relics make 43 entries; the 50 counts the evolved forms too.
TEST(Collection, FiftyOfAllEntriesAndThirteenNormalWeapons) {
  EXPECT_TRUE(AchievementConditions::Collection(49, 12).empty());
  EXPECT_EQ(AchievementConditions::Collection(50, 12), Names{"achievement_fill_50_entries_in_the_collection"});
  // The entry total and the weapon count are judged separately, so 50 entries with 13 weapons earn
  // both names, while 50 with 12 earn one.
  EXPECT_EQ(AchievementConditions::Collection(12 + 18 + 13 + 7, 13).size(), 2u) << "43 plus 7 evolved forms";
}

class ConditionUnlockTest : public AchievementTest {};

TEST_F(ConditionUnlockTest, UnlockPaysOnceAndSkipsNamesWithoutAnIdentifier) {
  // Gold is compared with its earlier value, so the starting balance does not matter. Three names
  // and a repeat add 50 in total: the first unlock pays, the unknown and empty names pay nothing,
  // and neither does the second unlock.
  const int before = DataManager::Instance().GetGold();
  AchievementConditions::Unlock(Names{"achievement_reach_level_5", "achievement_reach_level_20_with_nobody", ""});
  AchievementConditions::Unlock(std::string("achievement_reach_level_5"));
  EXPECT_TRUE(AchievementManager::Instance().isUnlockAchievement(achievement_reach_level_5));
  EXPECT_EQ(DataManager::Instance().GetGold(), before + 50);
}

TEST_F(ConditionUnlockTest, TakingTheSameRelicFiveTimesUnlocksOnTheFifth) {
  for (int owned = 1; owned <= 5; ++owned) {
    // The caller supplies the owned count, so repeats of one relic count towards the five just as
    // different relics would.
    AchievementConditions::RelicGranted("Relic_Hat_Name", owned);
    EXPECT_EQ(AchievementManager::Instance().isUnlockAchievement(achievement_get_5_relics_in_a_single_run), owned == 5)
        << owned;
  }
  // Granting a relic also records its name as unlocked in DataManager, apart from any achievement.
  EXPECT_TRUE(DataManager::Instance().IsUnlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name"));
}

}  // namespace
}  // namespace achievements_test
