/*
 * Checks the shotgun's two blasts and the spread of its pellets' lifetimes. The first test turns
 * the player between the blasts, so it can tell whether the second one follows the new facing or
 * the old. The second test looks at the pellets of a single blast and compares their durations
 * with the weapon's.
 */
#include <cmath>
#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/weapons/ShotgunWeapon.h"
#include "game/weapons/WeaponAudioClip.h"
#include "tests/game/weapons/straightshot/StraightShotFixture.h"

namespace straightshot_test {
namespace {

// The smallest difference between two angles in degrees.
float Apart(float a, float b) {
  // The difference is folded to at most 180: 350 and 10 are 340 apart by subtraction, and 360 -
  // 340 gives 20.
  const float d = std::fmod(std::abs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

TEST_F(StraightShot, ShotgunBlastsForwardThenBackHalfACoolDownLater) {
  GameManager& gm = StartQuietRun();
  ShotgunWeapon* w = Take<ShotgunWeapon>(gm, "ShotGun");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::ShotGun);
  w->originProjectileNumber = 6;
  w->projectileNumber = 6;
  w->originCool = 2;
  Face({0, 1});
  Watcher watch(*w);
  Until(watch, 6);
  ASSERT_EQ(watch.launches.size(), 6u);
  EXPECT_EQ(w->gameObject().GetComponent<tw::AudioSource>()->clip, tw::AudioClip::Find("weapon_ShotGun"));
  // The player turns before the second blast; it goes opposite to the new facing.
  Face({1, 0});
  // The count is a running total, so launches 6 to 11 are the second blast.
  Until(watch, 12);
  ASSERT_EQ(watch.launches.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const Launch& l = watch.launches[i];
    const bool first = i < 6;
    EXPECT_NEAR(l.at, watch.launches[first ? 0 : 6].at, 1e-6) << "a blast leaves at once";
    // Facing up gives 90 for the first blast; the opposite of facing right gives 180 for the
    // second. The extra 0.01 absorbs rounding at the edge of the 45 degree spread.
    EXPECT_LE(Apart(Degrees(l.obj), first ? 90.0f : 180.0f), 45.01f) << i;
    // Adding two full turns makes a negative rotation positive before `fmod`, as -90 becomes 630
    // and then 270.
    const float turned = std::fmod(l.obj->transform().localRotation() + 720.0f, 360.0f);
    EXPECT_LE(Apart(turned, Degrees(l.obj)), 0.01f) << "the pellet's sprite turns to its flight";
  }
  EXPECT_NEAR(watch.launches[6].at - watch.launches[0].at, 1.0, 0.02);
}

TEST_F(StraightShot, ShotgunPelletsDoNotAllVanishTogether) {
  GameManager& gm = StartQuietRun();
  ShotgunWeapon* w = Take<ShotgunWeapon>(gm, "ShotGun");
  ASSERT_NE(w, nullptr);
  w->originProjectileNumber = 10;
  w->projectileNumber = 10;
  w->originCool = 5;
  Watcher watch(*w);
  Until(watch, 10);
  ASSERT_EQ(watch.launches.size(), 10u);
  std::set<float> lives;
  for (const Launch& l : watch.launches) {
    const float life = l.obj->GetComponent<Projectile>()->duration;
    EXPECT_NEAR(life, w->duration, 0.05f + 1e-4f);
    lives.insert(life);
  }
  EXPECT_GT(lives.size(), 1u);
}

}  // namespace
}  // namespace straightshot_test
