/*
 * Checks the weapons whose blades fly a loop: when the blades of one activation leave, where each
 * is aimed, and what path it takes. The timing tests rest on one rule, that N blades living T
 * seconds leave T / N apart. A long originCool is set before the first frame, so a single
 * activation fills the observed window. The path test follows one blade frame by frame until it is
 * switched off.
 */
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "game/weapons/CircularAngleDifferProjectile.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/SickleWeapon.h"
#include "game/weapons/WeaponAudioClip.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"
#include "tests/CaseName.h"

namespace closerange_test {
namespace {

TEST_F(CloseRange, SickleBladesLeaveEvenlySpreadOverOneLifetime) {
  GameManager& gm = StartQuietRun();
  SickleWeapon* w = Take<SickleWeapon>(gm, "Sickle");
  ASSERT_NE(w, nullptr);
  w->originProjectileNumber = 3;
  w->duration = 1.5f;
  // Longer than the 3 s watched, so no second activation adds to the three launches.
  w->originCool = 5;
  Watcher watch(*w);
  watch.Frames(3 * 60);
  ASSERT_EQ(watch.launches.size(), 3u);
  // Three blades over 1.5 s leave 0.5 s apart, at 0, 0.5 and 1.0 s after the first.
  EXPECT_NEAR(watch.launches[1].at - watch.launches[0].at, 0.5, 0.02);
  EXPECT_NEAR(watch.launches[2].at - watch.launches[0].at, 1.0, 0.02);
  EXPECT_EQ(w->audioClip()->lastPlayed(), tw::AudioClip::Find("weapon_Sickle"));
}

// Levels 4 and 7 shorten the blades' lives by 0.2 s each and close the gaps between them.
struct Shortened {
  int level;
  // One at the start, and one more at each of levels 2, 5 and 7.
  int blades;
  // Seconds, from 2.0 at level 1 to 1.8 at level 4 and 1.6 at level 7.
  float life;
};

// GoogleTest finds this by argument lookup and prints a failing case in words instead of raw
// bytes.
void PrintTo(const Shortened& c, std::ostream* os) {
  *os << "level " << c.level << ": " << c.blades << " blades living " << c.life << " s";
}

class SickleLevels : public CloseRange, public ::testing::WithParamInterface<Shortened> {};

TEST_P(SickleLevels, BladesLiveShorterAndLeaveCloser) {
  GameManager& gm = StartQuietRun();
  SickleWeapon* w = Take<SickleWeapon>(gm, "Sickle");
  while (w->level < GetParam().level) w->LevelUp();
  w->originCool = 5;
  Watcher watch(*w);
  watch.Frames(3 * 60);
  ASSERT_EQ(watch.launches.size(), static_cast<size_t>(GetParam().blades));
  // Level 4 gives 1.8 / 2 = 0.9 s and level 7 gives 1.6 / 4 = 0.4 s. Level 1 has a single blade,
  // so the loop below checks no gap there.
  const float gap = GetParam().life / static_cast<float>(GetParam().blades);
  for (size_t i = 1; i < watch.launches.size(); ++i) {
    EXPECT_NEAR(watch.launches[i].at - watch.launches[i - 1].at, gap, 0.02) << i;
  }
  for (const Launch& l : watch.launches) EXPECT_FLOAT_EQ(l.obj->GetComponent<Projectile>()->duration, GetParam().life);
}

INSTANTIATE_TEST_SUITE_P(Table, SickleLevels,
                         ::testing::Values(Shortened{1, 1, 2.0f}, Shortened{3, 2, 2.0f}, Shortened{4, 2, 1.8f},
                                           Shortened{7, 4, 1.6f}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(CloseRange, EachBladeLoopsTowardsWhereThePlayerFacesAtItsOwnLaunch) {
  GameManager& gm = StartQuietRun();
  SickleWeapon* w = Take<SickleWeapon>(gm, "Sickle");
  w->originProjectileNumber = 2;
  w->originCool = 5;
  Face({1, 0});
  Watcher watch(*w);
  while (watch.launches.empty()) watch.Frame();
  // Turned between the two launches: the second blade must take the new facing while the first
  // keeps angle 0.
  Face({0, 1});
  while (watch.launches.size() < 2) watch.Frame();
  EXPECT_NEAR(watch.launches[0].obj->GetComponent<CircularProjectile>()->angle(), 0, 1e-5);
  EXPECT_NEAR(watch.launches[1].obj->GetComponent<CircularProjectile>()->angle(), tw::kPi / 2, 1e-5);
}

// The three kinds of the family share one behaviour; their templates give each its own loop. A
// blade thrown upwards reaches so far ahead, crosses the line ahead of the player so many times
// (once for a plain loop, three times for a figure of eight), and is back at the player when its
// life ends.
struct Loop {
  const char* weapon;
  WeaponKind kind;
  // Farthest distance ahead of the player; for the Sickle 2 * 6 / pi is about 3.82.
  float reach;
  int crossings;
};

class SickleFamily : public CloseRange, public ::testing::WithParamInterface<Loop> {};

TEST_P(SickleFamily, LoopsOutAheadAndComesBack) {
  GameManager& gm = StartQuietRun();
  SickleWeapon* w = Take<SickleWeapon>(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, GetParam().kind);
  w->originProjectileNumber = 1;
  w->originCool = 9;
  // Facing up makes local y the distance ahead and local x the side of the line.
  Face({0, 1});
  Watcher watch(*w);
  while (watch.launches.empty()) watch.Frame();
  const tw::GameObject* blade = watch.launches[0].obj;
  const auto* c = blade->GetComponent<CircularProjectile>();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->angularTransform);
  float ahead = 0;
  int side = 0, crossings = 0;
  tw::Vector3 last;
  // The position is read before the next frame runs, so last ends as the blade's place in its
  // final active frame.
  while (blade->activeSelf()) {
    last = blade->transform().localPosition();
    ahead = std::max(ahead, last.y);
    // Within 0.05 of the line the blade counts as on neither side, so small wobbles add nothing.
    // For x of 0.2, 0.02 and -0.1 the sides are 1, 0 and -1, which is one crossing.
    const int now = last.x > 0.05f ? 1 : last.x < -0.05f ? -1 : 0;
    if (now != 0 && side != 0 && now != side && last.y > 0.5f) ++crossings;  // not at the player
    // Keeps the last clear side while the blade is on the line. It starts at 0, so the first side
    // taken is no crossing.
    if (now != 0) side = now;
    watch.Frame();
  }
  EXPECT_NEAR(ahead, GetParam().reach, 0.15f);
  EXPECT_EQ(crossings, GetParam().crossings);
  EXPECT_LT(tw::Vector2(last.x, last.y).Magnitude(), 0.5f) << "back at the player";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SickleFamily,
                         ::testing::Values(Loop{"Sickle", WeaponKind::Sickle, 2 * 6 / tw::kPi, 1},
                                           Loop{"Scythe", WeaponKind::Scythe, 3.2f * 5 / tw::kPi, 1},
                                           Loop{"ButterflyBlade", WeaponKind::ButterflyBlade, 2.6f * 6 / tw::kPi,
                                                3}),
                         [](const auto& info) { return std::string(info.param.weapon); });

}  // namespace
}  // namespace closerange_test
