/*
 * Checks how a run's starting stats are put together from three sources: shop upgrade levels, the
 * character's table row and the map's table row. `StartWith` writes all three into the shared
 * `DataManager`, then starts the run, and the tests read the results from `GameManager` and the
 * player. Sources add up rather than multiply, on a base of 1 for factors and 0 for most counts,
 * with gold and hard mode having rules of their own. The last two tests cover runs without rows
 * and the shipped character table.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/PlayerPrefs.h"
#include "tests/game/run/RunFixture.h"

namespace core_test {
namespace {

using Upgrade = DataManager::UpgradeName;

// Cells are matched to these names by position, so every row of cells in the tests needs all 16
// values in this order. In a character row the first number after the two names is `Price`, and
// the last is `GoldArea`.
const std::string kCharacterHeader =
    "Code,Name,Price,Heal,Armor,MoveSpeed,Attack,Area,ProjectileSpeed,Duration,ProjectileNumber,CoolDown,Luck,EXP,Gold,"
    "GoldArea";
const std::string kCharacterZeros = "Farmer,Reaper,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
const std::string kMapHeader = "Code,Price,ProjectileSpeed,EnemySpeed,EnemyHP,Luck,Gold";
const std::string kMapZeros = "Moor,0,0,0,0,0,0";

/// A run of the Farmer (template MaxHP 100) with chosen upgrade levels and table rows.
class StatSheetTest : public RunTest {
 protected:
  // The order matters. `Select` fills in the shipped rows, so the test rows must replace them
  // afterwards, and all of it must stand before `StartRun`, where the stats are worked out.
  GameManager& StartWith(const std::map<Upgrade, int>& upgrades, const std::string& characterCells,
                         const std::string& mapCells, bool hard = false) {
    DataManager& dm = DataManager::Instance();
    for (const auto& [u, level] : upgrades) dm.SetUpgrade(static_cast<int>(u), level);
    Select("Farmer", PlayerKind::Farmer, "Moor", hard);
    dm.selectedCharacterAdjust = Row(kCharacterHeader, characterCells);
    dm.selectedMapAdjust = Row(kMapHeader, mapCells);
    return StartRun();
  }
};

TEST_F(StatSheetTest, ZeroRowsLeaveTheDefaultsExceptTheRunsOwnBonus) {
  GameManager& gm = StartWith({}, kCharacterZeros, kMapZeros);
  EXPECT_FLOAT_EQ(gm.projectileSize, 1);
  EXPECT_FLOAT_EQ(gm.projectileSpeed, 1);
  EXPECT_EQ(gm.projectileNumber, 0);
  EXPECT_FLOAT_EQ(gm.damageGot, 1);
  EXPECT_EQ(gm.playerArmor, 0);
  EXPECT_FLOAT_EQ(gm.expAdjust, 1);
  EXPECT_FLOAT_EQ(gm.damageAdjust, 1);
  EXPECT_EQ(gm.penetrateAdjust, 0);
  EXPECT_FLOAT_EQ(gm.heal, 0);
  EXPECT_FLOAT_EQ(gm.projectileDuration, 1);
  EXPECT_FLOAT_EQ(gm.vampiric, 0);
  EXPECT_FLOAT_EQ(gm.coolAdjust, 1);
  EXPECT_EQ(gm.criticalProbability, 0);
  EXPECT_FLOAT_EQ(gm.criticalDamage, 1);
  // The one factor that does not start at 1: the upgrade part of gold, 1 with no Money levels, is
  // doubled by the run itself.
  EXPECT_FLOAT_EQ(gm.goldAdjust, 2);
  EXPECT_FLOAT_EQ(gm.itemArea, 1);
  EXPECT_FLOAT_EQ(gm.enemySpeed, 1);
  EXPECT_FLOAT_EQ(gm.enemyHP, 1);
  // These two counts start above zero without any upgrade or row, unlike the reroll and skip
  // counts below.
  EXPECT_EQ(gm.adContinueRest, 2);
  EXPECT_EQ(gm.reviveRest, 1);
  EXPECT_EQ(gm.rerollRest, 0);
  EXPECT_EQ(gm.skipRest, 0);
  EXPECT_FLOAT_EQ(gm.luck, 0);
  EXPECT_FLOAT_EQ(gm.knuckBackAdjust, 1);
  EXPECT_FLOAT_EQ(ThePlayer().MaxHP, 100);
  EXPECT_FLOAT_EQ(ThePlayer().HP, 100);
}

TEST_F(StatSheetTest, MoneyIsDoubledButCharacterAndMapGoldAreNot) {
  GameManager& gm =
      StartWith({{Upgrade::Money, 4}}, "Farmer,Reaper,0,0,0,0,0,0,0,0,0,0,0,0,0.1,0", "Moor,0,0,0,0,0,0.2");
  // Four Money levels at 0.05 each give 1.2, doubled to 2.4; the character's 0.1 and the map's 0.2
  // are then added as they are, for 2.7. Doubling the whole sum would give 3.0.
  EXPECT_NEAR(gm.goldAdjust, 2 * 1.2f + 0.1f + 0.2f, 1e-5);
}

TEST_F(StatSheetTest, CoolDownUpgradeAndCharacterBothShortenCoolDowns) {
  GameManager& gm =
      StartWith({{Upgrade::CoolDown, 5}}, "Farmer,Reaper,0,0,0,0,0,0,0,0,0,0.1,0,0,0,0", kMapZeros);
  // Five levels at 0.02 take off 0.1 and the character's row another 0.1, so 1 becomes 0.8. The
  // tolerance is tight enough to tell this from multiplying, 0.9 * 0.9 = 0.81.
  EXPECT_NEAR(gm.coolAdjust, 0.8f, 1e-5);
}

TEST_F(StatSheetTest, MaxHPUpgradeRaisesMaximumAndStartingHealth) {
  StartWith({{Upgrade::MaxHP, 3}}, kCharacterZeros, kMapZeros);
  EXPECT_FLOAT_EQ(ThePlayer().MaxHP, 130);
  // Health must start at the raised maximum, three levels of 10 above the template's 100, and not
  // at the template's own value.
  EXPECT_FLOAT_EQ(ThePlayer().HP, 130);
}

TEST_F(StatSheetTest, HardModeAddsToTheMapsEnemyFactors) {
  GameManager& gm = StartWith({}, kCharacterZeros, "Moor,0,0,0,0.2,0,0", true);
  // Hard mode adds 0.4 to enemy health and 0.15 to enemy speed. With the map's 0.2 that makes 1 +
  // 0.2 + 0.4 = 1.6 for health, where multiplying would give 1.68; speed has no map share here and
  // ends at 1.15.
  EXPECT_NEAR(gm.enemyHP, 1.6f, 1e-5);
  EXPECT_NEAR(gm.enemySpeed, 1.15f, 1e-5);
}

TEST_F(StatSheetTest, SpeedAndPickupRadiusComeFromUpgradeAndCharacter) {
  GameManager& gm = StartWith({{Upgrade::Speed, 2}, {Upgrade::ItemArea, 2}},
                              "Farmer,Reaper,0,0,0,0.25,0,0,0,0,0,0,0,0,0,0.5", kMapZeros);
  // The base speed is read from the template rather than written here, so retuning the character
  // does not break the test. Upgrade and row are added to it as plain amounts, 0.1 a level and
  // 0.25, not as factors.
  const float templateSpeed =
      PlayerData::PlayerSettings(*tw::Templates::Find("Farmer")).value("speed", 1.0f);
  EXPECT_NEAR(ThePlayer().speed, templateSpeed + 0.2f + 0.25f, 1e-5);
  // The `GoldArea` column feeds `itemArea`, next to 0.3 for each upgrade level: 1 + 0.6 + 0.5 =
  // 2.1.
  EXPECT_NEAR(gm.itemArea, 1 + 0.6f + 0.5f, 1e-5);
  // The stat has an effect only through the scale of this child of the player, so both its axes
  // are checked against it.
  tw::Transform* pickup = ThePlayer().transform().Find("ItemCollider");
  ASSERT_NE(pickup, nullptr);
  EXPECT_NEAR(pickup->localScale().x, gm.itemArea, 1e-5);
  EXPECT_NEAR(pickup->localScale().y, gm.itemArea, 1e-5);
}

TEST_F(StatSheetTest, TwoLevelsOfEachUpgradeLandOnItsStat) {
  // Two levels of every shop upgrade the sheet keeps (each has at least two), with what the shop
  // promises for them.
  struct Case {
    Upgrade upgrade;
    // Pointers to members, so one table can cover float and int stats. Each row sets exactly one
    // of the two and leaves the other null; `expected` is a float for both and is cast back for
    // counts.
    float GameManager::*stat;
    int GameManager::*count;
    float expected;
  };
  const Case cases[] = {
      {Upgrade::Deal, &GameManager::damageAdjust, nullptr, 1.1f},
      {Upgrade::Armor, nullptr, &GameManager::playerArmor, 2},
      {Upgrade::Regeneration, &GameManager::heal, nullptr, 0.2f},
      {Upgrade::CoolDown, &GameManager::coolAdjust, nullptr, 0.96f},
      {Upgrade::ProjectileArea, &GameManager::projectileSize, nullptr, 1.1f},
      {Upgrade::ProjectileSpeed, &GameManager::projectileSpeed, nullptr, 1.2f},
      {Upgrade::ProjectileDuration, &GameManager::projectileDuration, nullptr, 1.2f},
      {Upgrade::ProjectileAmount, nullptr, &GameManager::projectileNumber, 2},
      {Upgrade::ItemArea, &GameManager::itemArea, nullptr, 1.6f},
      {Upgrade::EXP, &GameManager::expAdjust, nullptr, 1.04f},
      {Upgrade::Money, &GameManager::goldAdjust, nullptr, 2 * 1.1f},
      {Upgrade::Reroll, nullptr, &GameManager::rerollRest, 2},
      {Upgrade::Skip, nullptr, &GameManager::skipRest, 2},
      {Upgrade::Luck, &GameManager::luck, nullptr, 0.2f},
  };
  // Each lands on a stat of its own, so one run holds them all.
  std::map<Upgrade, int> levels;
  for (const Case& c : cases) levels[c.upgrade] = 2;
  GameManager& gm = StartWith(levels, kCharacterZeros, kMapZeros);
  for (const Case& c : cases) {
    SCOPED_TRACE(DataManager::GetUpgradeName(static_cast<int>(c.upgrade)));
    // Confirms the level was really stored, so that a wrong stat below points to the stat sheet
    // and not to the profile.
    ASSERT_EQ(DataManager::Instance().GetUpgrade(c.upgrade), 2);
    if (c.stat != nullptr) {
      EXPECT_NEAR(gm.*c.stat, c.expected, 1e-5);
    } else {
      EXPECT_EQ(gm.*c.count, static_cast<int>(c.expected));
    }
  }
}

TEST_F(StatSheetTest, EveryColumnLandsOnItsField) {
  // The levels and cells mostly differ from one another, so a column read into the wrong field
  // shows up as a wrong sum. Columns left at zero here, such as `MoveSpeed`, `CoolDown` and
  // `Gold`, have tests of their own above.
  GameManager& gm = StartWith(
      {{Upgrade::Deal, 2}, {Upgrade::Armor, 3}, {Upgrade::Regeneration, 4}, {Upgrade::ProjectileArea, 2},
       {Upgrade::ProjectileSpeed, 1}, {Upgrade::ProjectileDuration, 3}, {Upgrade::ProjectileAmount, 1},
       {Upgrade::EXP, 5}, {Upgrade::Reroll, 2}, {Upgrade::Skip, 3}, {Upgrade::Luck, 3}},
      //        Heal Armor Move Attack Area PSpeed Dur PNum Cool Luck EXP Gold GoldArea
      "Farmer,Reaper,0,0.3,2,0,0.1,0.2,0.05,0.15,1,0,0.2,0.04,0,0", "Moor,0,-0.1,0.1,0.25,0.1,0");
  // The terms of each sum stand in the order base, upgrade, character, map. Here two Deal levels
  // at 0.05 give 0.1, and the `Attack` cell gives the other 0.1.
  EXPECT_NEAR(gm.damageAdjust, 1 + 0.1f + 0.1f, 1e-5);
  EXPECT_EQ(gm.playerArmor, 3 + 2);
  EXPECT_NEAR(gm.heal, 0.4f + 0.3f, 1e-5);
  EXPECT_NEAR(gm.projectileSize, 1 + 0.1f + 0.2f, 1e-5);
  // A row may also lower a stat: the map's -0.1 cancels the upgrade's 0.1, leaving 1.05.
  EXPECT_NEAR(gm.projectileSpeed, 1 + 0.1f + 0.05f - 0.1f, 1e-5);
  EXPECT_NEAR(gm.projectileDuration, 1 + 0.3f + 0.15f, 1e-5);
  EXPECT_EQ(gm.projectileNumber, 1 + 1);
  EXPECT_NEAR(gm.expAdjust, 1 + 0.1f + 0.04f, 1e-5);
  EXPECT_EQ(gm.rerollRest, 2);
  EXPECT_EQ(gm.skipRest, 3);
  // Luck draws on all three sources: three levels at 0.1, the character's 0.2 and the map's 0.1
  // make 0.6.
  EXPECT_NEAR(gm.luck, 0.3f + 0.2f + 0.1f, 1e-5);
  EXPECT_NEAR(gm.enemySpeed, 1.1f, 1e-5);
  EXPECT_NEAR(gm.enemyHP, 1.25f, 1e-5);
}

TEST_F(StatSheetTest, MissingRowsAreLoggedAndTheRunStillStarts) {
  DataManager& dm = DataManager::Instance();
  Select("Farmer", PlayerKind::Farmer, "Moor", true);
  // Cleared after `Select`, which would otherwise fill the rows in again.
  dm.selectedCharacterAdjust.reset();
  dm.selectedMapAdjust.reset();
  // Must exist before `StartRun`, since the errors are logged while the run is being built.
  tw::LogCapture log;
  GameManager& gm = StartRun();
  EXPECT_TRUE(log.HasError("Character Attribute Not Loaded"));
  EXPECT_TRUE(log.HasError("Map Attribute Not Loaded"));
  EXPECT_FLOAT_EQ(gm.goldAdjust, 2);
  EXPECT_FLOAT_EQ(gm.itemArea, 1);
  EXPECT_NEAR(gm.enemyHP, 1.4f, 1e-5) << "hard mode applies without a map row";
  EXPECT_NEAR(gm.enemySpeed, 1.15f, 1e-5);
  EXPECT_TRUE(gm.player);
}

TEST_F(StatSheetTest, ShippedRowsOfEveryCharacterStartARun) {
  // Every character kind has a template whose code has a row, and every row of the table has a
  // character template of its code: a run can start with each.
  const CSVObject table = CSVReader::Read(tw::Resources::LoadText("Characters").value_or(""));
  ASSERT_FALSE(table.dict.empty());
  std::set<std::string> templated;
  for (int k = 0; k < static_cast<int>(PlayerKind::Last); ++k) {
    const auto kind = static_cast<PlayerKind>(k);
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(kind));
    ASSERT_NE(t, nullptr) << PlayerData::KindName(kind);
    // The table is keyed by the template's `charName`, which need not be the name of the kind:
    // `PlayerKind::OldLady` has the code "Grandma". The template is therefore found by kind name
    // and its row by this code.
    const std::string code = PlayerData::PlayerSettings(*t).value("charName", std::string());
    ASSERT_NE(table.GetDictByCode("Code", code), nullptr) << code;
    templated.insert(code);
  }
  // The reverse direction: the loop above would not notice a row that no template claims.
  for (const CSVRow& row : table.dict) {
    const std::string code = CSVObject::Text(row, "Code").value_or("");
    EXPECT_TRUE(templated.count(code)) << code << " has a row but no character template";
  }
  tw::LogCapture log;
  Select("Grandma", PlayerKind::OldLady);
  StartRun();
  EXPECT_EQ(ThePlayer().charName, "Grandma");
  // The searched text is the part shared by the character and map messages of the test above, so
  // one check covers both rows.
  EXPECT_FALSE(log.HasError("Attribute Not Loaded"));
}

}  // namespace
}  // namespace core_test
