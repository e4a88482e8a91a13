/*
 * Checks that levelling a straight-shot weapon changes its stats by exactly the amounts in a
 * table. The test runs once for each weapon in the table: it takes the weapon in a quiet run,
 * levels it from 2 to 9 and compares the stats before and after each step. Levels beyond the table
 * must change nothing.
 */
#include <array>
#include <string>

#include "tests/game/straightshot/StraightShotFixture.h"

namespace straightshot_test {
namespace {

// What one level brings, as changes of the weapon's own numbers.
struct Gains {
  // The field order is part of the table format: rows are filled by position and left-out trailing
  // values are 0, so {10, 0, 0, 1} means 10 more damage and one more projectile.
  float damage = 0, area = 0, cool = 0;
  int number = 0, pierce = 0;
  float duration = 0;
};

struct Table {
  const char* weapon;
  std::array<Gains, 6> rows;  // levels 2 to 7
};

// Rows: damage, area, cool, number, pierce, duration.
const Table kTables[] = {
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

class StraightShotLevels : public StraightShot, public ::testing::WithParamInterface<Table> {};

TEST_P(StraightShotLevels, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  for (int reached = 2; reached <= 9; ++reached) {
    // Taken afresh before each LevelUp, so a wrong step is reported at its own level and does not
    // spill into later ones.
    const Gains before{w->damageAdjust,      w->area,           w->originCool, w->originProjectileNumber,
                       w->penetrateAdjust, w->duration};
    EXPECT_EQ(w->LevelUp(), reached);
    // Level 2 reads row 0 and level 7 row 5; the condition keeps levels 8 and 9 from indexing past
    // the six rows.
    const Gains want = reached <= 7 ? GetParam().rows[static_cast<size_t>(reached - 2)] : Gains{};
    SCOPED_TRACE("level " + std::to_string(reached));
    EXPECT_FLOAT_EQ(w->damageAdjust - before.damage, want.damage);
    // Subtracting floats leaves small rounding errors, hence a tolerance in place of an exact
    // match.
    EXPECT_NEAR(w->area - before.area, want.area, 1e-5f);
    EXPECT_NEAR(w->originCool - before.cool, want.cool, 1e-5f);
    EXPECT_EQ(w->originProjectileNumber - before.number, want.number);
    EXPECT_EQ(w->penetrateAdjust - before.pierce, want.pierce);
    EXPECT_NEAR(w->duration - before.duration, want.duration, 1e-5f);
  }
  EXPECT_EQ(w->level, 9);
}

// The weapon string becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Weapons, StraightShotLevels, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.weapon); });

}  // namespace
}  // namespace straightshot_test
