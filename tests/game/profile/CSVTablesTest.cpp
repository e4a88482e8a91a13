/*
 * Checks the shipped data tables in the form the game reads them. Each test loads a table by name
 * through CSVReader and looks at its rows, where a cell keeps the type it was read as and the
 * Text, Int and Float lookups give an empty optional when they have no value to offer. The
 * achievement test also ties tables and code together: ids listed in the code, and ids put
 * together from character names, maps and upgrades, must have a row in the Achievement table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/achievements/AchievementIds.h"
#include "game/profile/CSVReader.h"

namespace {

// Returns the parsed table. A file that can't be loaded is reported as a failure and parsed as
// empty text; gtest's ASSERT macros can't be used in a function that returns a value, so the
// callers guard against a short table themselves.
CSVObject LoadTable(const char* path) {
  const auto& roots = tw::Resources::Roots();
  // The list of roots is shared by the whole process, so the asset folder is added only when an
  // earlier test hasn't already done so.
  if (std::find(roots.begin(), roots.end(), TW_ASSET_DIR) == roots.end())
    tw::Resources::AddRoot(TW_ASSET_DIR);
  const auto text = tw::Resources::LoadText(path);
  EXPECT_TRUE(text.has_value()) << path;
  return CSVReader::Read(text.value_or(""));
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for a negative char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One code per character kind; the character templates carry the same words as `charName`.
const std::vector<std::string> kCharacterCodes = {"Archaeologist", "AssassinBomber", "Bard",      "Cyclops",
                                                  "Dancer",        "DwarfSmith",     "Farmer",    "Genie",
                                                  "Grandma",       "Paladin",        "Priestess", "Rogue"};
// The names the character achievements are keyed by.
const std::set<std::string> kCharacterNames = {"Beatrice", "Johns",  "Yeok",   "Moradinson",
                                               "Synnefos", "Jingke", "Reaper", "Djinn",
                                               "Apsaras",  "Roland", "Puabi",  "Ned"};

TEST(ShippedTables, CharactersHaveEveryColumnTyped) {
  const CSVObject table = LoadTable("Characters");
  // Also protects the slice of codes taken below, which would run past the end if the table had
  // fewer rows than there are kinds.
  ASSERT_GE(table.dict.size(), kCharacterCodes.size());
  std::vector<std::string> codes;
  std::set<std::string> names;
  for (const CSVRow& row : table.dict) {
    const std::string code = CSVObject::Text(row, "Code").value_or("");
    codes.push_back(code);
    // Looks at the stored type and not just at the text, so a code that was read as a number
    // fails. A row without the column makes at() throw, which also fails the test.
    ASSERT_TRUE(std::holds_alternative<std::string>(row.at("Code"))) << code;
    ASSERT_TRUE(std::holds_alternative<std::string>(row.at("Name"))) << code;
    names.insert(CSVObject::Text(row, "Name").value_or(""));
    const auto price = CSVObject::Int(row, "Price");
    ASSERT_TRUE(price.has_value()) << code;
    EXPECT_GE(*price, 0) << code;
    for (const char* column : {"Armor", "ProjectileNumber"}) {
      EXPECT_TRUE(CSVObject::Int(row, column).has_value())
          << code << " " << column << " must be a whole number";
    }
    for (const char* column : {"Heal", "MoveSpeed", "Attack", "Area", "ProjectileSpeed", "Duration",
                               "CoolDown", "Luck", "EXP", "Gold", "GoldArea"}) {
      EXPECT_TRUE(CSVObject::Float(row, column).has_value()) << code << " " << column;
    }
    // Code, Name and Price, the two whole-number columns and the eleven decimal ones make 16. A
    // new column has to be added to one of the lists above as well as to this count.
    EXPECT_EQ(row.size(), 16u) << code << " has a column of its own";
  }
  // Characters to come are added after those of the kinds; no code or name is taken twice.
  EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(kCharacterCodes.size())),
            kCharacterCodes)
      << "one row per character kind, in kind order";
  // Duplicates collapse in the set, so its size drops below the number of rows.
  EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size()) << "a code taken twice";
  EXPECT_EQ(names.size(), codes.size()) << "a name taken twice";
  for (const std::string& name : kCharacterNames) EXPECT_TRUE(names.count(name)) << name;
}

TEST(ShippedTables, CharactersPlayDifferently) {
  const CSVObject table = LoadTable("Characters");
  std::set<CSVRow> adjustments;
  // Takes a copy of the row, so the erased columns stay in the table. What is left to compare is
  // the 13 adjustment columns.
  for (CSVRow row : table.dict) {
    row.erase("Code");
    row.erase("Name");
    row.erase("Price");
    adjustments.insert(row);
  }
  EXPECT_EQ(adjustments.size(), table.dict.size()) << "two characters share the same adjustments";
}

TEST(ShippedTables, MapsAreTheThreeStages) {
  const CSVObject table = LoadTable("Maps");
  // The checks at the end index the first three codes directly, so a shorter table has to stop
  // here.
  ASSERT_GE(table.dict.size(), 3u);
  std::vector<std::string> codes;
  for (const CSVRow& row : table.dict) {
    const std::string code = CSVObject::Text(row, "Code").value_or("");
    codes.push_back(code);
    EXPECT_TRUE(CSVObject::Int(row, "Price").has_value()) << code;
    for (const char* column : {"ProjectileSpeed", "EnemySpeed", "EnemyHP", "Luck", "Gold"}) {
      EXPECT_TRUE(CSVObject::Float(row, column).has_value()) << code << " " << column;
    }
  }
  EXPECT_EQ(codes[0], "Moor");
  EXPECT_EQ(codes[1], "Lava");
  EXPECT_NE(codes[2], "");
  // Compares an optional with 0, so a missing price fails too.
  EXPECT_EQ(CSVObject::Int(table.dict[0], "Price"), 0) << "the first map is free";
}

TEST(ShippedTables, AchievementsAreComplete) {
  const CSVObject table = LoadTable("Achievement");
  ASSERT_FALSE(table.dict.empty());
  std::set<std::string> keys;
  std::set<std::string> constants;
  int hidden = 0;
  for (const CSVRow& row : table.dict) {
    const std::string key = CSVObject::Text(row, "Android Key").value_or("");
    EXPECT_FALSE(key.empty());
    EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << key;
    EXPECT_TRUE(std::holds_alternative<std::string>(row.at("Android Key"))) << key << " must stay text";
    EXPECT_FALSE(CSVObject::Text(row, "Text").value_or("").empty()) << key;
    EXPECT_FALSE(CSVObject::Text(row, "Description").value_or("").empty()) << key;
    // The fallback "?" makes a missing cell fail, while an empty one passes and means that the
    // goal is visible.
    const std::string mark = CSVObject::Text(row, "Hidden").value_or("?");
    EXPECT_TRUE(mark.empty() || mark == "o") << key << " hidden mark [" << mark << "]";
    hidden += mark == "o" ? 1 : 0;
    constants.insert(CSVObject::Text(row, "Constant").value_or(""));
  }
  EXPECT_EQ(constants.size(), table.dict.size()) << "each row names a constant of its own";
  // Guards the link from code to table: adding an id without adding its row fails here.
  for (const AchievementId* id : AchievementIds::All()) {
    EXPECT_TRUE(constants.count(std::string(id->constant()))) << "no row for " << id->constant();
  }
  EXPECT_GT(hidden, 0);
  // Whole-number division: with 41 rows the half is 20, so at most 19 may be hidden.
  EXPECT_LT(hidden, static_cast<int>(table.dict.size()) / 2) << "most goals should be visible";

  // Every character and map achievement the end of a run can ask for exists.
  for (const CSVRow& row : LoadTable("Characters").dict) {
    // The suffix is the lower-case name, not the code: the row named Ned needs
    // achievement_reach_level_20_with_ned. Renaming a character therefore calls for new
    // achievement rows.
    const std::string c = Lower(CSVObject::Text(row, "Name").value_or(""));
    for (const std::string prefix :
         {"achievement_reach_level_20_with_", "achievement_reach_level_40_with_",
          "achievement_survive_10_minutes_with_", "achievement_survive_20_minutes_with_"}) {
      EXPECT_TRUE(constants.count(prefix + c)) << prefix + c;
    }
  }
  // These suffixes are written out because they don't follow the map codes: the map coded Lava
  // uses lava_zone. The maps are also checked at other survival times than the characters, 5 and
  // 15 minutes.
  for (const std::string m : {"moor", "lava_zone"}) {
    for (const std::string prefix :
         {"achievement_reach_level_20_in_", "achievement_reach_level_40_in_",
          "achievement_survive_5_minutes_in_", "achievement_survive_15_minutes_in_"}) {
      EXPECT_TRUE(constants.count(prefix + m)) << prefix + m;
    }
  }
  for (const std::string s :
       {"damage", "defense", "max_hp", "regeneration", "attack_cooldown", "projectile_size",
        "projectile_speed", "projectile_duration", "projectile_amount", "movespeed", "magnet", "exp",
        "gold_fanatic", "refresh", "skip", "luck"}) {
    EXPECT_TRUE(constants.count("achievement_complete_upgrading_" + s)) << s;
  }
}

}  // namespace
