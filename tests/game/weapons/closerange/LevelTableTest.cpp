/*
 * Checks the data shipped in the close-range templates by running three parameterised tests over
 * kTables. An entry names a template and lists its gains per level. The first test hands those
 * gains to ExpectLevelGains, while the other two use only the name, to look at pools, icons and
 * texts. A weapon added to the table is therefore covered by all three.
 */
#include <array>
#include <string>

#include "engine/core/Localization.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"
#include "tests/game/weapons/LevelGains.h"

namespace closerange_test {
namespace {

using weapons_test::WeaponLevels;

// Rows: damage, area, cool, number, pierce, duration, speed.
const WeaponLevels kTables[] = {
    {"Whip",
     {{{5, 0, -0.1f}, {10}, {0, 0.2f}, {5, 0, -0.1f}, {10, 0.1f}, {10, 0.1f}}}},
    {"CircleLightning",
     {{{3, 0.2f}, {0, 0.1f, -0.2f}, {3, 0.1f}, {3, 0, -0.2f}, {3, 0.1f}, {0, 0.1f, -0.2f}}}},
    {"Sickle",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, -0.2f}}}},
    {"Scythe",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, -0.2f}}}},
    {"ButterflyBlade",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, -0.2f}}}},
    {"Eyes",
     {{{0, 0.1f, 0, 0, 0, 0, 0.05f},
       {5, 0, 0, 1},
       {5, 0.1f},
       {0, 0, -0.1f, 0, 0, 0, 0.05f},
       {5, 0, -0.2f},
       {5, 0, 0, 1}}}},
    // The plain variants only count their levels.
    {"Whip_Plain", {}},
    {"CircleLightning_Aura", {}},
};

class LevelTable : public CloseRange, public ::testing::WithParamInterface<WeaponLevels> {};

// Columns left out at the end of a row gain nothing: {5, 0, -0.1f} is 5 damage and 0.1 s less
// cool-down. Six rows lead from level 1 to level 7.
TEST_P(LevelTable, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  weapons_test::ExpectLevelGains(*w, GetParam().rows);
}

// GoogleTest expands suites when it initialises, not at this line, so the TEST_P bodies further
// down run over the same table.
INSTANTIATE_TEST_SUITE_P(Weapons, LevelTable, ::testing::ValuesIn(kTables), weapons_test::WeaponLevelsName);

// Every template of the family carries what the panels, the HUD and the collection read.
TEST_P(LevelTable, TemplateIsComplete) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->MaxLevel, 7);
  EXPECT_FALSE(w->weaponName.empty());
  EXPECT_NE(w->weaponIcon, nullptr);
  EXPECT_NE(w->weaponIconUpgraded, nullptr);
  EXPECT_NE(w->weaponIcon, w->weaponIconUpgraded);
  // One text for each of the seven levels, not one for each of the six gains.
  EXPECT_EQ(w->upgradeDescription.size(), static_cast<size_t>(w->MaxLevel));
  EXPECT_FALSE(w->ultDescription.empty());
  Frames(1);  // pools of the members that build them at start
  // Asserted, not expected, because front() on an empty pool is undefined.
  ASSERT_FALSE(w->normalSpawnPool.empty());
  ASSERT_FALSE(w->ultSpawnPool.empty());
  const Projectile* normal = w->normalSpawnPool.front()->GetComponent<Projectile>();
  const Projectile* ult = w->ultSpawnPool.front()->GetComponent<Projectile>();
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(ult, nullptr);
  // Together with the next check this catches the two projectile templates being swapped.
  EXPECT_FALSE(normal->upgraded);
  EXPECT_TRUE(ult->upgraded);
  EXPECT_TRUE(w->normalSpawnPool.front()->CompareTag("Weapon"));
  EXPECT_TRUE(w->ultSpawnPool.front()->CompareTag("Weapon"));
}

// Every term the weapon builds from its code or names in its template has a text for players.
TEST_P(LevelTable, EveryTermHasItsText) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  // A weaponName of "Whip" would give Weapon_Whip_Name and Weapon_WhipUlt_Name, with no underscore
  // before Ult.
  const std::string code = "Weapon_" + w->weaponName;
  std::vector<std::string> terms = {code + "_Name", code + "_Description", code + "Ult_Name",
                                    code + "Ult_Description", w->ultDescription};
  terms.insert(terms.end(), w->upgradeDescription.begin(), w->upgradeDescription.end());
  for (const std::string& t : terms) {
    EXPECT_TRUE(tw::Localization::Has(t)) << t;
    // An entry whose text merely repeats its term would pass Has, yet players would see the raw
    // key.
    EXPECT_NE(tw::Localization::Get(t), t) << t;
  }
}

}  // namespace
}  // namespace closerange_test
