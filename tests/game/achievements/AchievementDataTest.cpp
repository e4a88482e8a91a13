/*
 * Checks the achievement table the game ships against the identifiers named in code, then the
 * table loader itself. Most tests read the AchievementData singleton, so they fail when the data
 * drifts from the constants even though the code still compiles. The last one loads a small text
 * into an instance of its own, with one row that lacks a key and one that repeats a key, and needs
 * no fixture. The icon test also depends on a generated atlas and skips without it.
 */
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/achievements/AchievementIds.h"
#include "tests/game/achievements/AchievementTestFixture.h"

namespace achievements_test {
namespace {

TEST_F(AchievementTest, EveryConstantResolvesToItsOwnRow) {
  const AchievementData& data = AchievementData::Instance();
  ASSERT_EQ(data.data.size(), AchievementIds::kCount);
  std::set<std::string> values;
  // The set keeps views, not copies, so the text behind constant() has to outlive this loop.
  std::set<std::string_view> names;
  for (const AchievementId* id : AchievementIds::All()) {
    const std::string& value = *id;
    ASSERT_FALSE(value.empty()) << id->constant();
    const auto* row = data.GetAchievementFromKey(value);
    ASSERT_NE(row, nullptr) << id->constant();
    EXPECT_EQ(row->constant, id->constant());
    // insert() reports false in `second` when the value is already there, which is how two
    // constants sharing one identifier show up.
    EXPECT_TRUE(values.insert(value).second) << "two constants share " << value;
    EXPECT_TRUE(names.insert(id->constant()).second) << id->constant() << " listed twice";
  }
  // And the other way round: no row that code cannot name.
  for (const auto& row : data.data) EXPECT_TRUE(names.count(row.constant)) << row.constant;
}

TEST_F(AchievementTest, ConstantsPutTogetherAtRunTimeAreFound) {
  // Each name is turned into a std::string because the lookup text is joined with +, which two
  // string literals do not allow.
  for (const std::string c : {"beatrice", "johns", "yeok", "moradinson", "synnefos", "jingke", "reaper",
                              "djinn", "apsaras", "roland", "puabi", "ned"}) {
    EXPECT_NE(AchievementIds::Find("achievement_survive_20_minutes_with_" + c), nullptr) << c;
  }
  const std::string* ned = AchievementIds::Find("achievement_reach_level_20_with_ned");
  ASSERT_NE(ned, nullptr);
  EXPECT_EQ(*ned, achievement_reach_level_20_with_ned.value());
  // Both names follow patterns used by real constants but belong to none. Code that builds a name
  // must expect null for such combinations.
  EXPECT_EQ(AchievementIds::Find("achievement_reach_level_20_in_snowfield"), nullptr);
  EXPECT_EQ(AchievementIds::Find("achievement_survive_5_minutes_with_ned"), nullptr);
}

TEST_F(AchievementTest, DefinitionsCarryRewardsTextsAndIcons) {
  const AchievementData& data = AchievementData::Instance();
  int hidden = 0;
  for (const auto& c : data.data) {
    EXPECT_GE(c.gold, 50) << c.constant;
    EXPECT_LE(c.gold, 1000) << c.constant;
    EXPECT_FALSE(c.text.empty()) << c.constant;
    EXPECT_FALSE(c.description.empty()) << c.constant;
    EXPECT_FALSE(c.iconName.empty()) << c.constant;
    hidden += c.hidden ? 1 : 0;
  }
  // The loop would also pass if the loader never set the flag; a count above zero and two known
  // rows rule that out.
  EXPECT_GT(hidden, 0);
  EXPECT_TRUE(data.GetAchievementFromKey(achievement_evolve_bomb.value())->hidden);
  EXPECT_FALSE(data.GetAchievementFromKey(achievement_reach_level_5.value())->hidden);

  // Harder goals of one family pay more.
  const auto gold = [&](const AchievementId& id) { return data.GetAchievementFromKey(id.value())->gold; };
  EXPECT_LT(gold(achievement_reach_level_5), gold(achievement_reach_level_10));
  EXPECT_LT(gold(achievement_reach_level_20_with_puabi), gold(achievement_reach_level_40_with_puabi));
  EXPECT_LT(gold(achievement_survive_10_minutes_with_ned), gold(achievement_survive_20_minutes_with_ned));
  EXPECT_LT(gold(achievement_survive_5_minutes_in_moor), gold(achievement_survive_15_minutes_in_moor));
  EXPECT_LT(gold(achievement_defeat_3000_monsters_in_a_single_run),
            gold(achievement_defeat_6000_monsters_in_a_single_run));
  EXPECT_LT(gold(achievement_unlock_5_characters), gold(achievement_unlock_12_characters));
  EXPECT_LT(gold(achievement_get_5_relics_in_a_single_run), gold(achievement_get_10_relics_in_a_single_run));
}

TEST_F(AchievementTest, IconsNameSpritesOfTheAtlas) {
  const std::string atlas = tw::Resources::Locate("art/sprites.json");
  // Only a missing atlas skips; one that is found but cannot be read fails at the next assertion.
  if (atlas.empty()) GTEST_SKIP() << "the generated atlas is not built (target tw_art)";
  const auto text = tw::Resources::ReadFile(atlas);
  ASSERT_TRUE(text.has_value());
  const nlohmann::json sprites = nlohmann::json::parse(*text).at("sprites");
  const AchievementData& data = AchievementData::Instance();
  for (const auto& c : data.data) {
    EXPECT_TRUE(sprites.contains(c.iconName)) << c.constant << " " << c.iconName;
    EXPECT_NE(c.icon, nullptr) << c.constant << " " << c.iconName;
  }
}

TEST(AchievementDataLoad, ReadsEveryColumnAndSkipsRowsWithoutIdentifier) {
  tw::SetErrorLogToStderr(false);
  AchievementData data;
  data.Load(
      "Android Key,Text,Description,Hidden,Constant,Gold,Icon\n"
      "X1,Title One,Do one thing.,,achievement_one,120,UI/Coin\n"
      ",Lost,Has no identifier.,,achievement_lost,10,UI/Coin\n"
      "X2,Title Two,\"Do this, then that.\",o,achievement_two,,\n"
      "X1,Duplicate,Second row with the same key.,,achievement_dup,5,UI/Coin\n");
  tw::SetErrorLogToStderr(true);
  // Four rows go in and one has no key, so three stay. The repeated X1 remains in the list, while
  // the lookup by key returns the first.
  ASSERT_EQ(data.data.size(), 3u);
  const auto* one = data.GetAchievementFromKey("X1");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->text, "Title One") << "the first row of a key wins";
  EXPECT_EQ(one->gold, 120);
  EXPECT_EQ(one->iconName, "UI/Coin");
  EXPECT_FALSE(one->hidden);
  const auto* two = data.GetAchievementFromConstant("achievement_two");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->key, "X2");
  // The quotes keep the comma inside the field. Split there, the later columns would shift and the
  // `o` would not be read as Hidden.
  EXPECT_EQ(two->description, "Do this, then that.");
  EXPECT_TRUE(two->hidden);
  EXPECT_EQ(two->gold, 0) << "no reward given, none paid";
  EXPECT_EQ(data.GetAchievementFromConstant("achievement_lost"), nullptr);
  EXPECT_EQ(data.GetAchievementFromKey(""), nullptr);
}

}  // namespace
}  // namespace achievements_test
