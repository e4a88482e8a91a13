#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

#include "game/weapons/Weapon.h"

namespace weapons_test {

/// What one level brings, as changes of the weapon's own numbers.
struct LevelGains {
  float damage = 0, area = 0, cool = 0;
  int number = 0, pierce = 0;
  float duration = 0, speed = 0;
};

/// One weapon's gains for levels 2 to 7 (rows: damage, area, cool, number, pierce, duration,
/// speed); the weapon names the test case.
struct WeaponLevels {
  const char* weapon;
  std::array<LevelGains, 6> rows;
};

inline std::string WeaponLevelsName(const ::testing::TestParamInfo<WeaponLevels>& info) {
  return info.param.weapon;
}

/// Levels `w` up from 2 to 9: each level to 7 changes the weapon's numbers by its row, the levels
/// beyond the top change nothing, and the weapon ends at level 9.
inline void ExpectLevelGains(Weapon& w, const std::array<LevelGains, 6>& rows) {
  for (int reached = 2; reached <= 9; ++reached) {
    const LevelGains before{w.damageAdjust,    w.area,     w.originCool,     w.originProjectileNumber,
                            w.penetrateAdjust, w.duration, w.projectileSpeed};
    EXPECT_EQ(w.LevelUp(), reached);
    const LevelGains want = reached <= 7 ? rows[static_cast<size_t>(reached - 2)] : LevelGains{};
    SCOPED_TRACE("level " + std::to_string(reached));
    EXPECT_FLOAT_EQ(w.damageAdjust - before.damage, want.damage);
    EXPECT_NEAR(w.area - before.area, want.area, 1e-5f);
    EXPECT_NEAR(w.originCool - before.cool, want.cool, 1e-5f);
    EXPECT_EQ(w.originProjectileNumber - before.number, want.number);
    EXPECT_EQ(w.penetrateAdjust - before.pierce, want.pierce);
    EXPECT_NEAR(w.duration - before.duration, want.duration, 1e-5f);
    EXPECT_NEAR(w.projectileSpeed - before.speed, want.speed, 1e-5f);
  }
  EXPECT_EQ(w.level, 9);
}

}  // namespace weapons_test
