/*
 * Checks where and when fairy bursts appear around the player. The first test collects two laps of
 * four bursts, turns each position into an angle about the player and compares angles and spacing.
 * The second moves the player's parent object and checks that a live burst moves along with it.
 */
#include <cmath>

#include "game/weapons/FairyExplosionWeapon.h"
#include "tests/game/weapons/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

// With four bursts and a cool-down of 3 s the bursts come at 90, 180, 270 and 360 degrees on a
// ring of radius 3.5, 0.75 s apart; every lap starts again at 90 degrees.
TEST_F(Strikes, FairyBurstsGoRoundTheRingOneLapPerCoolDown) {
  GameManager& gm = StartQuietRun();
  gm.coolAdjust = 1;
  FairyExplosionWeapon* w = Take<FairyExplosionWeapon>(gm, "FairyExplosion");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->range, 3.5f);
  w->originProjectileNumber = 4;
  w->originCool = 3;
  w->duration = 0.5f;
  const tw::Vector3 player = PlayerAt();
  Watcher watch(*w);
  std::vector<float> degrees;
  while (degrees.size() < 8) {
    const size_t n = watch.launches.size();
    Until(watch, n + 1);
    // Without this assertion the loop would never end if the weapon stopped launching, as
    // `degrees` would no longer grow.
    ASSERT_EQ(watch.launches.size(), n + 1);
    const tw::Vector3 at = watch.launches[n].obj->transform().position();
    EXPECT_NEAR(Distance(at, player), 3.5f, 1e-3f);
    float a = std::atan2(at.y - player.y, at.x - player.x) * 180.0f / tw::kPi;
    // `atan2` gives -180 to 180, so the burst at 270 reads as -90 and is raised by a full turn.
    // The small margin lifts a reading just above 0 to about 360 too.
    if (a <= 1e-3f) a += 360.0f;
    degrees.push_back(a);
  }
  EXPECT_EQ(w->kind, WeaponKind::FairyExplosion);
  for (size_t k = 0; k < 8; ++k) {
    EXPECT_NEAR(degrees[k], 90.0f * static_cast<float>(k % 4 + 1), 0.01f) << k;
    if (k > 0) {
      EXPECT_NEAR(watch.launches[k].at - watch.launches[k - 1].at, 0.75, 0.03) << k;
    }
  }
}

TEST_F(Strikes, FairyBurstsMoveWithThePlayer) {
  GameManager& gm = StartQuietRun();
  FairyExplosionWeapon* w = Take<FairyExplosionWeapon>(gm, "FairyExplosion");
  ASSERT_NE(w, nullptr);
  w->duration = 1;
  Watcher watch(*w);
  Until(watch, 1);
  ASSERT_EQ(watch.launches.size(), 1u);
  const tw::Vector3 before = watch.launches[0].obj->transform().position();
  tw::Transform& holder = gm.playerParent->transform();
  holder.SetPosition(holder.position() + tw::Vector3{2, 1, 0});
  // No frame runs between the two readings, so the shift can only come through the transform
  // hierarchy.
  const tw::Vector3 after = watch.launches[0].obj->transform().position();
  EXPECT_NEAR(after.x - before.x, 2, 1e-4f);
  EXPECT_NEAR(after.y - before.y, 1, 1e-4f);
}

}  // namespace
}  // namespace strikes_test
