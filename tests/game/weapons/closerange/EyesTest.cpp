/*
 * Checks how the eyes of one set are timed, aimed and placed round the player, and what the
 * upgrade changes. Each test takes the weapon into a quiet run and records its hand-outs through
 * Watcher. Where a single set must stand alone, originCool is raised to 9 s before the first
 * frame; the upgrade test keeps the shipped values because it asserts them.
 */
#include <cmath>

#include "game/weapons/CircularAngleDifferProjectile.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/EyesWeapon.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace closerange_test {
namespace {

TEST_F(CloseRange, EyesOfOneSetLeaveFromThePlayerEvenlyAllTurnedTheSameWay) {
  GameManager& gm = StartQuietRun();
  EyesWeapon* w = Take<EyesWeapon>(gm, "Eyes");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::Eyes);
  w->originProjectileNumber = 3;
  w->originCool = 9;
  Face({0, -1});
  Watcher watch(*w);
  const double started = tw::Time::time + tw::Time::deltaTime;
  while (watch.launches.empty()) watch.Frame();
  EXPECT_NEAR(watch.launches[0].at - started, 0.5, 0.04);
  Face({1, 0});  // read once, when the set begins
  watch.Frames(3 * 60);
  ASSERT_EQ(watch.launches.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const auto* c = watch.launches[i].obj->GetComponent<CircularProjectile>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->angularTransform);
    // The heading of (0, -1). All three eyes keep it although the player turned right after the
    // first one left.
    EXPECT_NEAR(c->angle(), -tw::kPi / 2, 1e-5) << i;
    EXPECT_FLOAT_EQ(c->originX, 0);
    EXPECT_FLOAT_EQ(c->originY, 0);
    if (i > 0) {
      // With a duration of 3 s the three eyes leave 1 s apart.
      EXPECT_NEAR(watch.launches[i].at - watch.launches[i - 1].at, w->duration / 3, 0.02);
    }
  }
}

// With the orbit taking about one lifetime, the eyes of a full set stand evenly round the player.
TEST_F(CloseRange, AFullSetStandsEvenlyRoundThePlayer) {
  GameManager& gm = StartQuietRun();
  EyesWeapon* w = Take<EyesWeapon>(gm, "Eyes");
  w->originProjectileNumber = 3;
  w->originCool = 9;
  Watcher watch(*w);
  while (watch.launches.size() < 3) watch.Frame();
  std::vector<float> bearings;
  for (const Launch& l : watch.launches) {
    const tw::Vector3 p = l.obj->transform().localPosition();
    EXPECT_NEAR(tw::Vector2(p.x, p.y).Magnitude(), 12 * w->projectileSpeed / tw::kPi, 0.05f);
    bearings.push_back(std::atan2(p.y, p.x));
  }
  for (size_t i = 0; i < 3; ++i) {
    // The modulo pairs the last eye with the first, which closes the ring.
    float d = std::fabs(bearings[i] - bearings[(i + 1) % 3]);
    // Takes the shorter way round: bearings of 170 and -70 degrees differ by 240, which becomes
    // 120, a third of a turn.
    d = std::min(d, 2 * tw::kPi - d);
    EXPECT_NEAR(d, 2 * tw::kPi / 3, 0.12f) << i;
  }
}

TEST_F(CloseRange, EvolvedEyesLiveTwiceAsLongAndFollowEachOtherWithoutAGap) {
  GameManager& gm = StartQuietRun();
  EyesWeapon* w = Take<EyesWeapon>(gm, "Eyes");
  ASSERT_FLOAT_EQ(w->duration, 3);
  ASSERT_FLOAT_EQ(w->originCool, 2.4f);
  Watcher watch(*w);
  while (watch.launches.empty()) watch.Frame();
  w->Upgrade();
  EXPECT_FLOAT_EQ(w->duration, 6);
  EXPECT_FLOAT_EQ(w->originCool, 6);
  EXPECT_TRUE(w->upgraded);
  // Index of the first launch after the upgrade, however many came before it.
  const size_t before = watch.launches.size();
  // Five seconds is less than the new 6 s cool-down, so the next launch must not wait a full one.
  watch.Frames(5 * 60);
  ASSERT_GT(watch.launches.size(), before);
  const Launch& next = watch.launches[before];
  const Projectile* p = next.obj->GetComponent<Projectile>();
  EXPECT_TRUE(p->upgraded);
  EXPECT_NE(next.obj->GetComponent<CircularAngleDifferProjectile>(), nullptr) << "the Ult eyes roam a flower";
  EXPECT_FLOAT_EQ(p->duration, 6);
  EXPECT_FLOAT_EQ(w->cool, 6);
}

}  // namespace
}  // namespace closerange_test
