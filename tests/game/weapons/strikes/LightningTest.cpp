#include <cmath>

#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/LightningWeapon.h"
#include "tests/game/weapons/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

// Strikes fall within `range` of the player on each axis, one after another over half a
// cool-down, and stay where they fell.
TEST_F(Strikes, LightningStrikesFallInASquareAroundThePlayerOverHalfACoolDown) {
  GameManager& gm = StartQuietRun();
  LightningWeapon* w = Take<LightningWeapon>(gm, "Lightning");
  ASSERT_NE(w, nullptr);
  w->range = 8;  // the square this test measures
  w->originProjectileNumber = 4;
  w->originCool = 2;
  w->duration = 0.3f;
  Watcher watch(*w);
  const tw::Vector3 player = PlayerAt();
  float farX = 0, farY = 0;
  for (int round = 0; round < 5; ++round) {
    const size_t first = watch.launches.size();
    Until(watch, first + 1);
    ASSERT_EQ(watch.launches.size(), first + 1);
    EXPECT_EQ(w->kind, WeaponKind::Lightning);
    const tw::Vector3 at = watch.launches[first].obj->transform().position();
    EXPECT_LE(std::abs(at.x - player.x), 8.0f);
    EXPECT_LE(std::abs(at.y - player.y), 8.0f);
    farX = std::max(farX, std::abs(at.x - player.x));
    farY = std::max(farY, std::abs(at.y - player.y));
    watch.Frame();
    EXPECT_EQ(watch.launches[first].obj->transform().position().x, at.x) << "a normal bolt stays put";
  }
  Until(watch, 8);
  ASSERT_GE(watch.launches.size(), 8u);
  const double step = w->cool / 4 * 0.5;
  for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(watch.launches[k].at - watch.launches[k - 1].at, step, 0.03) << k;
  EXPECT_NEAR(watch.launches[4].at - watch.launches[0].at, w->cool, 0.03) << "the next activation";
  EXPECT_GT(farX, 2.0f) << "spread over the square";
  EXPECT_GT(farY, 2.0f);
}

// Evolved: every bolt races towards where the player stood when it struck.
TEST_F(Strikes, UltLightningRacesTowardsThePlayer) {
  GameManager& gm = StartQuietRun();
  LightningWeapon* w = Take<LightningWeapon>(gm, "Lightning");
  ASSERT_NE(w, nullptr);
  w->upgraded = true;
  w->originProjectileNumber = 3;
  Watcher watch(*w);
  const tw::Vector3 player = PlayerAt();
  // Each bolt is looked at in the frame it strikes, before it has flown far.
  for (size_t n = 1; n <= 3; ++n) {
    Until(watch, n);
    ASSERT_EQ(watch.launches.size(), n);
    const tw::GameObject* o = watch.launches[n - 1].obj;
    const auto* d = o->GetComponent<DirectionalProjectile>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->upgraded);
    const tw::Vector3 at = o->transform().position();
    const float toPlayer = std::atan2(player.y - at.y, player.x - at.x);
    EXPECT_NEAR(std::remainder(d->angle() - toPlayer, 2 * tw::kPi), 0.0f, 0.01f);
  }
}

}  // namespace
}  // namespace strikes_test
