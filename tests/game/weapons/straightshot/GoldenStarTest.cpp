/*
 * Checks the angles at which golden stars leave and that levelling up changes none of the weapon's
 * numbers. The first test gathers three activations of four launches and compares each four with
 * the cross expected for its turn, after taking out the jitter the four share. The second reads
 * the numbers, levels up once and compares them exactly.
 */
#include <cmath>
#include <set>
#include <vector>

#include "game/weapons/GoldenStarWeapon.h"
#include "tests/game/weapons/straightshot/StraightShotFixture.h"

namespace straightshot_test {
namespace {

// The signed difference a - b folded into (-180, 180].
float Diff(float a, float b) {
  // `fmod` keeps the sign of a - b, so the result may lie on either side of zero and needs both
  // corrections. For a = 358 and b = 0 it gives 358, folded to -2.
  float d = std::fmod(a - b, 360.0f);
  if (d <= -180) d += 360;
  if (d > 180) d -= 360;
  return d;
}

// Stars leave in fours along an upright or a tilted cross, turned together by one jitter of at
// most 3 degrees; activations alternate between the two crosses, starting upright.
TEST_F(StraightShot, GoldenStarAlternatesUprightAndTiltedCrosses) {
  GameManager& gm = StartQuietRun();
  GoldenStarWeapon* w = Take<GoldenStarWeapon>(gm, "GoldenStar");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::GoldenStar);
  EXPECT_EQ(w->direction, 1);
  w->originCool = 1;
  w->originProjectileNumber = 1;
  w->projectileNumber = 1;
  w->duration = 0.4f;
  Watcher watch(*w);
  // A projectile number of 1 still yields four stars, so twelve launches cover upright, tilted and
  // upright again.
  Until(watch, 12);
  ASSERT_EQ(watch.launches.size(), 12u);
  const std::vector<float> upright = {0, 90, 180, 270}, tilted = {40, 140, 220, 320};
  std::set<float> jitters;
  for (size_t a = 0; a < 3; ++a) {
    const std::vector<float>& cross = a % 2 == 0 ? upright : tilted;
    // The first star of a four gives the jitter, and the other three must show the same one. This
    // relies on the stars being launched in the order of the cross's angles.
    const float r = Diff(Degrees(watch.launches[4 * a].obj), cross[0]);
    EXPECT_LE(std::abs(r), 3.0f + 1e-3f) << a;
    jitters.insert(r);
    for (size_t k = 0; k < 4; ++k) {
      const Launch& l = watch.launches[4 * a + k];
      EXPECT_NEAR(l.at, watch.launches[4 * a].at, 1e-6) << "a four leaves together";
      EXPECT_NEAR(Diff(Degrees(l.obj), cross[k]), r, 0.01f) << a << " " << k;
    }
  }
  EXPECT_GT(jitters.size(), 1u) << "each four has its own jitter";
}

TEST_F(StraightShot, GoldenStarHasNoLevelTable) {
  GameManager& gm = StartQuietRun();
  GoldenStarWeapon* w = Take<GoldenStarWeapon>(gm, "GoldenStar");
  ASSERT_NE(w, nullptr);
  const float damage = w->damageAdjust, area = w->area, cool = w->originCool;
  const int number = w->originProjectileNumber;
  EXPECT_EQ(w->LevelUp(), 2);
  EXPECT_EQ(w->damageAdjust, damage);
  EXPECT_EQ(w->area, area);
  EXPECT_EQ(w->originCool, cool);
  EXPECT_EQ(w->originProjectileNumber, number);
}

}  // namespace
}  // namespace straightshot_test
