/*
 * Checks the level gains of the strike weapons against a table with one row per level-up, one test
 * case per weapon. Each case takes its weapon by name and passes it with its rows to the shared
 * level check. A separate test raises the fairy burst to its top level and looks at the cool-down
 * that remains.
 */
#include <array>
#include <string>

#include "tests/game/weapons/strikes/StrikesFixture.h"
#include "tests/game/weapons/LevelGains.h"

namespace strikes_test {
namespace {

using weapons_test::WeaponLevels;

// Rows: damage, area, cool, number, pierce, duration, speed. No strike gains piercing.
const WeaponLevels kTables[] = {
    {"Bomb", {{{5}, {0, 0.1f, -0.1f}, {5, 0, -0.1f}, {5, 0, 0, 1}, {5}, {5, 0.1f}}}},
    {"Lightning", {{{0, 0, 0, 1}, {5}, {5, 0.1f}, {5, 0, -0.2f}, {5, 0, 0, 1}, {0, 0.1f, -0.2f}}}},
    {"Tornado", {{{5}, {5, 0.1f}, {5, 0, 0, 0, 0, 0.4f}, {5, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, 0.2f}}}},
    {"FairyExplosion",
     {{{3, 0, -1}, {3, 0.2f}, {0, 0, -1, 2}, {3, 0, 0, 0, 0, 0.1f}, {0, 0, -1, 0, 0, 0.15f}, {10, 0, -1}}}},
    {"ReflectingSpear",
     {{{5}, {0, 0.2f, 0, 1}, {10, 0, 0, 0, 0, 0, 0.2f}, {0, 0.2f, 0, 1}, {10, 0, 0, 0, 0, 0.3f}, {10, 0, 0, 0, 0, 0, 0.2f}}}},
};

class StrikeLevels : public Strikes, public ::testing::WithParamInterface<WeaponLevels> {};

TEST_P(StrikeLevels, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  // The plain `Weapon` pointer is enough here, since the gains are read through the base class.
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  weapons_test::ExpectLevelGains(*w, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Weapons, StrikeLevels, ::testing::ValuesIn(kTables), weapons_test::WeaponLevelsName);

// The fairy burst loses a whole second four times; its base cool-down stays above 0.
TEST_F(Strikes, FairyBurstCoolDownStaysAboveZeroAtTheTopLevel) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, "FairyExplosion");
  ASSERT_NE(w, nullptr);
  while (w->level < w->MaxLevel) w->LevelUp();
  // The rows take off 4 s in all, so this holds only while the template starts above 4.5 s.
  // Lowering that base value or adding another cut can break it.
  EXPECT_GT(w->originCool, 0.5f);
}

}  // namespace
}  // namespace strikes_test
