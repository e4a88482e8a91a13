/*
 * Levels each close-range weapon of a table and checks what every step changes, then looks at the
 * weapon's template, its two projectile pools and its texts. One fixture carries all three tests,
 * so a single entry in kTables puts a weapon through all of them. The entry's name selects the
 * template to take and also names the test case. Expected gains are written as differences, which
 * keeps the table independent of a weapon's starting numbers.
 */
#include <array>
#include <string>

#include "engine/core/Localization.h"
#include "tests/game/closerange/CloseRangeFixture.h"

namespace closerange_test {
namespace {

// What one level brings, as changes of the weapon's own numbers.
struct Gains {
  // The zero defaults let a row stop at its last change: {10} is damage alone, and {0, 0, 0, 1,
  // -0.2f} is one more projectile with 0.2 less duration.
  float damage = 0, area = 0, cool = 0;
  int number = 0;
  float duration = 0, speed = 0;
};

struct Table {
  const char* weapon;
  std::array<Gains, 6> rows;  // levels 2 to 7
};

// Rows: damage, area, cool, number, duration, speed.
const Table kTables[] = {
    {"Whip",
     {{{5, 0, -0.1f}, {10}, {0, 0.2f}, {5, 0, -0.1f}, {10, 0.1f}, {10, 0.1f}}}},
    {"CircleLightning",
     {{{3, 0.2f}, {0, 0.1f, -0.2f}, {3, 0.1f}, {3, 0, -0.2f}, {3, 0.1f}, {0, 0.1f, -0.2f}}}},
    {"Sickle",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, -0.2f}}}},
    {"Scythe",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, -0.2f}}}},
    {"ButterflyBlade",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, -0.2f}}}},
    {"Eyes",
     {{{0, 0.1f, 0, 0, 0, 0.05f},
       {5, 0, 0, 1},
       {5, 0.1f},
       {0, 0, -0.1f, 0, 0, 0.05f},
       {5, 0, -0.2f},
       {5, 0, 0, 1}}}},
    // The plain variants only count their levels.
    {"Whip_Plain", {}},
    {"CircleLightning_Aura", {}},
};

class LevelTable : public CloseRange, public ::testing::WithParamInterface<Table> {};

TEST_P(LevelTable, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  // A weapon starts at level 1, so the first call reaches 2. Levels 8 and 9 lie past the table and
  // must raise the count while changing nothing else.
  for (int reached = 2; reached <= 9; ++reached) {
    const Gains before{w->damageAdjust, w->area, w->originCool, w->originProjectileNumber, w->duration,
                     w->projectileSpeed};
    EXPECT_EQ(w->LevelUp(), reached);
    // Row 0 belongs to level 2 and row 5 to level 7. For the Whip, reaching 4 reads row 2, which
    // is 0.2 more area and no damage.
    const Gains want = reached <= 7 ? GetParam().rows[static_cast<size_t>(reached - 2)] : Gains{};
    SCOPED_TRACE("level " + std::to_string(reached));
    EXPECT_FLOAT_EQ(w->damageAdjust - before.damage, want.damage);
    // Subtracting floats leaves rounding errors in steps such as 0.1, hence the small tolerance
    // here and below; the damage steps are whole numbers.
    EXPECT_NEAR(w->area - before.area, want.area, 1e-5f);
    EXPECT_NEAR(w->originCool - before.cool, want.cool, 1e-5f);
    EXPECT_EQ(w->originProjectileNumber - before.number, want.number);
    EXPECT_NEAR(w->duration - before.duration, want.duration, 1e-5f);
    EXPECT_NEAR(w->projectileSpeed - before.speed, want.speed, 1e-5f);
  }
  EXPECT_EQ(w->level, 9);
}

// The instantiation also covers the TEST_P cases defined after it. GoogleTest accepts only
// letters, digits and underscores in these names and wants them unique, which binds the template
// names in the table.
INSTANTIATE_TEST_SUITE_P(Weapons, LevelTable, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.weapon); });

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
  EXPECT_EQ(w->upgradeDescription.size(), static_cast<size_t>(w->MaxLevel));
  EXPECT_FALSE(w->ultDescription.empty());
  Frames(1);  // pools of the members that build them at start
  // Calling front() on an empty vector is undefined, so an empty pool has to end the test here.
  ASSERT_FALSE(w->normalSpawnPool.empty());
  ASSERT_FALSE(w->ultSpawnPool.empty());
  const Projectile* normal = w->normalSpawnPool.front()->GetComponent<Projectile>();
  const Projectile* ult = w->ultSpawnPool.front()->GetComponent<Projectile>();
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(ult, nullptr);
  // The flag sits on the pooled projectiles themselves, so swapped pools would show up here.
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
  // The terms are built from weaponName, not from the template name the table uses.
  const std::string code = "Weapon_" + w->weaponName;
  std::vector<std::string> terms = {code + "_Name", code + "_Description", code + "Ult_Name",
                                    code + "Ult_Description", w->ultDescription};
  terms.insert(terms.end(), w->upgradeDescription.begin(), w->upgradeDescription.end());
  for (const std::string& t : terms) {
    EXPECT_TRUE(tw::Localization::Has(t)) << t;
    // A text equal to its own term would put the raw key on the screen.
    EXPECT_NE(tw::Localization::Get(t), t) << t;
  }
}

}  // namespace
}  // namespace closerange_test
