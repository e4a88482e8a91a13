/*
 * Checks how reflecting spears leave and how long they last, in the normal and the evolved form.
 * The normal test times three single launches, then follows the spears for 120 frames and compares
 * their places with the box around the player. The evolved test expects one joint launch and looks
 * at the lifetime given to each spear. Both note the clock before the first watched frame, so the
 * delay of the first launch can be measured.
 */
#include <cmath>
#include <set>

#include "game/weapons/ReflectingProjectile.h"
#include "game/weapons/ReflectingSpearWeapon.h"
#include "tests/game/weapons/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

// Normal spears leave one by one, cool / N - 0.01 s apart, the first after one such interval,
// and keep bouncing inside their box around the player.
TEST_F(Strikes, SpearsLeaveOneByOneAndStayInTheirBox) {
  GameManager& gm = StartQuietRun();
  ReflectingSpearWeapon* w = Take<ReflectingSpearWeapon>(gm, "ReflectingSpear");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::ReflectingSpear) << "set as the weapon is made";
  w->originProjectileNumber = 3;
  w->projectileNumber = 3;
  w->originCool = 3;
  w->duration = 4;
  const double started = tw::Time::time;
  Watcher watch(*w);
  Until(watch, 3);
  ASSERT_EQ(watch.launches.size(), 3u);
  // With a cool-down of 3 s this is 3 / 3 - 0.01 = 0.99 s, which puts the first launch about 1.49
  // s after the start.
  const double step = w->cool / 3 - 0.01;
  EXPECT_NEAR(watch.launches[0].at - started, 0.5 + step, 0.05);
  for (size_t k = 1; k < 3; ++k) EXPECT_NEAR(watch.launches[k].at - watch.launches[k - 1].at, step, 0.03) << k;
  std::set<float> headings;
  for (int f = 0; f < 120; ++f) {
    watch.Frame();
    // The player's place is read anew in each frame because the box is centred on it.
    const tw::Vector3 player = PlayerAt();
    for (size_t k = 0; k < 3; ++k) {
      const tw::GameObject* o = watch.launches[k].obj;
      const auto* s = o->GetComponent<ReflectingProjectile>();
      ASSERT_NE(s, nullptr);
      const tw::Vector3 at = o->transform().position();
      EXPECT_LE(std::abs(at.x - player.x), s->xRange + 0.5f);
      EXPECT_LE(std::abs(at.y - player.y), s->yRange + 0.5f);
      // Headings are taken in the first followed frame only, since a bounce changes a spear's
      // angle and would add values to the set.
      if (f == 0) headings.insert(s->angle());
    }
  }
  EXPECT_EQ(headings.size(), 3u) << "each in its own random direction";
}

// Evolved: all spears leave together after one interval, each lingering for its own time.
TEST_F(Strikes, UltSpearsLeaveTogetherButVanishAtDifferentTimes) {
  GameManager& gm = StartQuietRun();
  ReflectingSpearWeapon* w = Take<ReflectingSpearWeapon>(gm, "ReflectingSpear");
  ASSERT_NE(w, nullptr);
  w->upgraded = true;
  w->originProjectileNumber = 4;
  w->projectileNumber = 4;
  w->originCool = 3;
  w->duration = 2;
  const double started = tw::Time::time;
  Watcher watch(*w);
  Until(watch, 4);
  ASSERT_EQ(watch.launches.size(), 4u);
  // For four spears and 3 s this is 0.5 + 0.75 - 0.01 = 1.24 s.
  EXPECT_NEAR(watch.launches[0].at - started, 0.5 + w->cool / 4 - 0.01, 0.05);
  const float factor = gm.projectileDuration;
  std::set<float> lifetimes;
  for (const Launch& l : watch.launches) {
    EXPECT_NEAR(l.at, watch.launches[0].at, 1e-6) << "together";
    const auto* s = l.obj->GetComponent<ReflectingProjectile>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->upgraded);
    // At a run factor of 1 the lifetimes lie between 2.1 and 3.0 s, all longer than the weapon's
    // own 2 s.
    EXPECT_GE(s->duration, factor * 2.1f - 1e-4f);
    EXPECT_LE(s->duration, factor * 3.0f + 1e-4f);
    lifetimes.insert(s->duration);
  }
  EXPECT_EQ(lifetimes.size(), 4u);
}

}  // namespace
}  // namespace strikes_test
