/*
 * Checks the dagger throw: how the daggers divide between forward and back, how far they scatter
 * round the player, and what happens when more are asked for than the pool holds. Both number
 * fields are set before the first throw, so it already uses the wanted count. The first two tests
 * use a long cool-down to see a single throw, while the last one shortens it to let the cycle come
 * round again.
 */
#include <cmath>

#include "game/weapons/DaggerWeapon.h"
#include "tests/game/weapons/straightshot/StraightShotFixture.h"
#include "tests/CaseName.h"

namespace straightshot_test {
namespace {

// Of N daggers, (N + 2) / 2 fly where the player faces and (N - 1) / 2 the other way.
struct Split {
  int number;
  int forward;
  int back;
};

// Lets GoogleTest describe a failing case in words.
void PrintTo(const Split& c, std::ostream* os) {
  *os << c.number << " daggers: " << c.forward << " forward, " << c.back << " back";
}

class DaggerSplit : public StraightShot, public ::testing::WithParamInterface<Split> {};

TEST_P(DaggerSplit, ThrowsForwardAndFromThreeOnAlsoBack) {
  GameManager& gm = StartQuietRun();
  DaggerWeapon* w = Take<DaggerWeapon>(gm, "Dagger");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::Dagger);
  w->originProjectileNumber = GetParam().number;
  w->projectileNumber = GetParam().number;
  w->originCool = 5;
  Face({0, 1});
  Watcher watch(*w);
  watch.Frames(60);
  int forward = 0, back = 0;
  for (const Launch& l : watch.launches) {
    EXPECT_NEAR(l.at, watch.launches[0].at, 1e-6) << "all at once";
    const float a = Degrees(l.obj);
    // Facing up puts forward at 90 degrees and back at 270.
    if (std::abs(a - 90) < 0.01f) ++forward;
    if (std::abs(a - 270) < 0.01f) ++back;
    // The sprite turns to the flight, in degrees.
    const float turned = std::fmod(l.obj->transform().localRotation() + 360.0f, 360.0f);
    // Adding a full turn before the modulo brings a negative rotation into range: -90 becomes 270.
    EXPECT_NEAR(turned, a, 0.01f);
  }
  EXPECT_EQ(forward, GetParam().forward);
  EXPECT_EQ(back, GetParam().back);
  // With the two counts above, this leaves no dagger flying in a third direction.
  EXPECT_EQ(watch.launches.size(), static_cast<size_t>(GetParam().number));
}

// Integer division rounds down: four daggers give 6 / 2 = 3 forward and 3 / 2 = 1 back, five give
// 7 / 2 = 3 and 4 / 2 = 2.
INSTANTIATE_TEST_SUITE_P(Counts, DaggerSplit,
                         ::testing::Values(Split{1, 1, 0}, Split{2, 2, 0}, Split{3, 2, 1}, Split{4, 3, 1},
                                           Split{5, 3, 2}, Split{6, 4, 2}),
                         [](const auto& info) { return std::to_string(info.param.number) + "Daggers"; });

TEST_F(StraightShot, DaggersAreScatteredWithinTheAreaOfThePlayer) {
  GameManager& gm = StartQuietRun();
  DaggerWeapon* w = Take<DaggerWeapon>(gm, "Dagger");
  ASSERT_NE(w, nullptr);
  w->originProjectileNumber = 20;
  w->projectileNumber = 20;
  w->area = 1.5f;
  w->originCool = 5;
  Face({1, 0});
  Watcher watch(*w);
  Until(watch, 20);
  ASSERT_EQ(watch.launches.size(), 20u);
  const tw::Vector3 player = w->transform().position();
  float spreadX = 0, spreadY = 0;
  for (const Launch& l : watch.launches) {
    const tw::Vector3 p = l.obj->transform().position();
    const auto* d = l.obj->GetComponent<DirectionalProjectile>();
    // Undo the flight of the one frame since the throw.
    const float flown = d->speed / 60.0f;
    // At a speed of 6 a dagger has flown 0.1 along its direction by now, and that is taken off to
    // find where it started.
    const float x = p.x - player.x - d->dx * flown, y = p.y - player.y - d->dy * flown;
    // The limit holds for each axis on its own, so the scatter fills a square, not a disc.
    EXPECT_LE(std::abs(x), 1.5f + 0.05f);
    EXPECT_LE(std::abs(y), 1.5f + 0.05f);
    spreadX = std::max(spreadX, std::abs(x));
    spreadY = std::max(spreadY, std::abs(y));
  }
  // Daggers all starting on the player would pass the upper limits, so a lower one is needed too.
  EXPECT_GT(spreadX, 0.3f) << "scattered, not all at the player";
  EXPECT_GT(spreadY, 0.3f);
}

TEST_F(StraightShot, DaggerThrowsAsManyAsThePoolHoldsAndCarriesOn) {
  GameManager& gm = StartQuietRun();
  DaggerWeapon* w = Take<DaggerWeapon>(gm, "Dagger");
  ASSERT_NE(w, nullptr);
  // More than kPoolSize, so the first throw drains the pool.
  w->originProjectileNumber = 40;
  w->projectileNumber = 40;
  w->originCool = 0.5f;
  // Longer than the first second watched, so no dagger returns in it and the throws at the 0.5 s
  // cool-down find nothing to add.
  w->duration = 5;
  Watcher watch(*w);
  watch.Frames(60);
  EXPECT_EQ(watch.launches.size(), static_cast<size_t>(DaggerWeapon::kPoolSize));
  EXPECT_TRUE(w->normalSpawnPool.empty());
  // Long enough for the first daggers to end their 5 s and go out again; Watcher counts a
  // returning object as a new launch.
  watch.Frames(6 * 60);
  EXPECT_GT(watch.launches.size(), static_cast<size_t>(DaggerWeapon::kPoolSize)) << "the cycle went on";
}

}  // namespace
}  // namespace straightshot_test
