/*
 * Checks the level gains of the strike weapons in the same way for each table entry: record the
 * stats, level up, compare the differences with the row. Piercing has no column, because it must
 * stay unchanged at all levels. A separate test takes the weapon with the largest cool-down cuts
 * to its top level and checks what is left.
 */
#include <array>
#include <string>

#include "tests/game/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

// What one level brings, as changes of the weapon's own numbers.
struct Gains {
  // Rows are filled by position in this order, with duration straight after number, so {5, 0, 0,
  // 0, 0.4f} adds 5 damage and 0.4 duration.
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
    {"Bomb", {{{5}, {0, 0.1f, -0.1f}, {5, 0, -0.1f}, {5, 0, 0, 1}, {5}, {5, 0.1f}}}},
    {"Lightning", {{{0, 0, 0, 1}, {5}, {5, 0.1f}, {5, 0, -0.2f}, {5, 0, 0, 1}, {0, 0.1f, -0.2f}}}},
    {"Tornado", {{{5}, {5, 0.1f}, {5, 0, 0, 0, 0.4f}, {5, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0.2f}}}},
    {"FairyExplosion",
     {{{3, 0, -1}, {3, 0.2f}, {0, 0, -1, 2}, {3, 0, 0, 0, 0.1f}, {0, 0, -1, 0, 0.15f}, {10, 0, -1}}}},
    {"ReflectingSpear",
     {{{5}, {0, 0.2f, 0, 1}, {10, 0, 0, 0, 0, 0.2f}, {0, 0.2f, 0, 1}, {10, 0, 0, 0, 0.3f}, {10, 0, 0, 0, 0, 0.2f}}}},
};

class StrikeLevels : public Strikes, public ::testing::WithParamInterface<Table> {};

TEST_P(StrikeLevels, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  for (int reached = 2; reached <= 9; ++reached) {
    const Gains before{w->damageAdjust, w->area, w->originCool, w->originProjectileNumber, w->duration,
                       w->projectileSpeed};
    // Kept outside Gains, since the check below wants no change at all, whatever the row says.
    const int pierce = w->penetrateAdjust;
    EXPECT_EQ(w->LevelUp(), reached);
    // Level 7 uses the last row, index 5; levels 8 and 9 expect the all-zero Gains.
    const Gains want = reached <= 7 ? GetParam().rows[static_cast<size_t>(reached - 2)] : Gains{};
    SCOPED_TRACE("level " + std::to_string(reached));
    EXPECT_FLOAT_EQ(w->damageAdjust - before.damage, want.damage);
    EXPECT_NEAR(w->area - before.area, want.area, 1e-5f);
    EXPECT_NEAR(w->originCool - before.cool, want.cool, 1e-5f);
    EXPECT_EQ(w->originProjectileNumber - before.number, want.number);
    EXPECT_NEAR(w->duration - before.duration, want.duration, 1e-5f);
    EXPECT_NEAR(w->projectileSpeed - before.speed, want.speed, 1e-5f);
    EXPECT_EQ(w->penetrateAdjust, pierce);
  }
  // The level itself keeps counting past the last row, even though the stats have stopped
  // changing.
  EXPECT_EQ(w->level, 9);
}

INSTANTIATE_TEST_SUITE_P(Weapons, StrikeLevels, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.weapon); });

// The fairy burst loses a whole second four times; its base cool-down stays above 0.
TEST_F(Strikes, FairyBurstCoolDownStaysAboveZeroAtTheTopLevel) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, "FairyExplosion");
  ASSERT_NE(w, nullptr);
  while (w->level < w->MaxLevel) w->LevelUp();
  // The four cuts add up to 4 seconds, so the weapon has to start above 4.5 to pass.
  EXPECT_GT(w->originCool, 0.5f);
}

}  // namespace
}  // namespace strikes_test
