/*
 * Checks the level gains of the straight-shot weapons against a table with one row per level-up.
 * Each table entry becomes its own test case, which takes the weapon by name and hands it with its
 * rows to the shared level check. Dagger's first row {5, 0, 0, 2}, for example, means 5 more
 * damage and two more projectiles.
 */
#include <array>
#include <string>

#include "tests/game/weapons/straightshot/StraightShotFixture.h"
#include "tests/game/weapons/LevelGains.h"

namespace straightshot_test {
namespace {

using weapons_test::WeaponLevels;

// Rows: damage, area, cool, number, pierce, duration, speed.
const WeaponLevels kTables[] = {
    {"Dagger", {{{5, 0, 0, 2}, {10, 0.1f}, {10, 0, 0, 1}, {10, 0, 0, 0, 1}, {0, 0.2f, 0, 2}, {10, 0, 0, 0, 1}}}},
    {"FireBoomerang",
     {{{5, 0, 0, 1}, {0, 0.1f}, {0, 0, 0, 0, 1}, {5, 0, 0, 1}, {5, 0, 0, 1}, {5, 0, 0, 0, 1}}}},
    {"ShotGun",
     {{{1, 0, 0, 1},
       {0, 0, -0.2f, 1},
       {4, 0, 0, 0, 1},
       {0, 0, -0.2f, 0, 0, 0.1f},
       {0, 0, 0, 1, 1},
       {5, 0, 0, 0, 0, 0.2f}}}},
    {"MusicNote",
     {{{5, 0, -0.2f}, {10, 0.1f}, {5, 0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, -0.2f}, {0, 0.1f, 0, 1}}}},
    {"WoodenCross",
     {{{5, 0, -0.05f}, {5, 0, 0, 0, 1}, {0, 0, 0, 1}, {10, 0.2f}, {0, 0, -0.05f, 0, 2}, {10, 0, 0, 1}}}},
    {"XCross",
     {{{5, 0, 0, 0, 1}, {0, 0, 0, 1}, {10, 0.2f}, {5, 0, 0, 1}, {10, 0, -0.05f}, {0, 0, -0.05f, 0, 2}}}},
};

class StraightShotLevels : public StraightShot, public ::testing::WithParamInterface<WeaponLevels> {};

TEST_P(StraightShotLevels, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  // Taking the weapon by name yields a plain `Weapon`, so one test body serves all entries without
  // knowing their classes.
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  weapons_test::ExpectLevelGains(*w, GetParam().rows);
}

// The name generator labels each case, so a failure points to the table entry it came from.
INSTANTIATE_TEST_SUITE_P(Weapons, StraightShotLevels, ::testing::ValuesIn(kTables),
                         weapons_test::WeaponLevelsName);

}  // namespace
}  // namespace straightshot_test
