/*
 * Checks the whip, and the plain variants of whip and lightning circle: when they hand out
 * projectiles, how far a lash is turned, and which sound is played. Hand-outs are recorded through
 * Watcher, and clips are compared by name through Played. The whip's pool holds two lashes, and
 * the expectations on alternation and turning rest on that number.
 */
#include "engine/audio/AudioClip.h"
#include "game/weapons/Aura.h"
#include "game/weapons/WeaponAudioClip.h"
#include "game/weapons/Whip2.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace closerange_test {
namespace {

// Returns an empty string both for a weapon without a clip component and for one that has played
// nothing, so the silence checks accept either.
std::string Played(const Weapon& w) {
  const WeaponAudioClip* a = w.audioClip();
  return a != nullptr && a->lastPlayed() != nullptr ? a->lastPlayed()->name : "";
}

TEST_F(CloseRange, WhipLashesHalfASecondAfterItStartsThenOnItsCoolDown) {
  GameManager& gm = StartQuietRun();
  Whip2* w = Take<Whip2>(gm, "Whip");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::Whip);
  EXPECT_EQ(w->normalSpawnPool.size(), 2u) << "pools are built as the weapon is made";
  Watcher watch(*w);
  const double started = tw::Time::time + tw::Time::deltaTime;
  watch.Frames(5 * 60);
  ASSERT_GE(watch.launches.size(), 4u);
  EXPECT_NEAR(watch.launches[0].at - started, 0.5, 0.04);
  EXPECT_NEAR(watch.launches[1].at - watch.launches[0].at, w->cool, 0.04);
  // The weapon's own angle grows by 30 with each launch, so four launches make 120, although a
  // single lash has turned only 60 by then.
  EXPECT_FLOAT_EQ(w->angle, 30.0f * static_cast<float>(watch.launches.size()));
}

TEST_F(CloseRange, WhipTurnsEachPooledLashThirtyDegreesFurtherAndTheTwoAlternate) {
  GameManager& gm = StartQuietRun();
  Whip2* w = Take<Whip2>(gm, "Whip");
  Watcher watch(*w);
  std::vector<float> turns;
  while (watch.launches.size() < 4) {
    const size_t n = watch.launches.size();
    watch.Frame();
    // The rotation is read in the launch frame, because the same object comes back two launches
    // later and is turned again.
    if (watch.launches.size() > n) turns.push_back(watch.launches.back().obj->transform().localRotation());
  }
  EXPECT_NE(watch.launches[0].obj, watch.launches[1].obj);
  EXPECT_EQ(watch.launches[0].obj, watch.launches[2].obj);
  EXPECT_EQ(watch.launches[1].obj, watch.launches[3].obj);
  // Each lash adds 30 to its own rotation: the first goes from 0 to 30 and, on its return, to 60,
  // and the second does the same one launch behind.
  EXPECT_FLOAT_EQ(turns[0], 30);
  EXPECT_FLOAT_EQ(turns[1], 30);
  EXPECT_FLOAT_EQ(turns[2], 60);
  EXPECT_FLOAT_EQ(turns[3], 60);
}

TEST_F(CloseRange, WhipCracksWithItsSoundAndEvolvedWithTheUltLashAndSound) {
  GameManager& gm = StartQuietRun();
  Whip2* w = Take<Whip2>(gm, "Whip");
  Watcher watch(*w);
  while (watch.launches.empty()) watch.Frame();
  EXPECT_EQ(Played(*w), "weapon_Whip");
  EXPECT_FALSE(watch.launches[0].obj->GetComponent<Projectile>()->upgraded);
  // Upgraded between two lashes, so the very next one must already be the Ult lash.
  w->Upgrade();
  while (watch.launches.size() < 2) watch.Frame();
  EXPECT_EQ(Played(*w), "weapon_Whip_Ult");
  EXPECT_TRUE(watch.launches[1].obj->GetComponent<Projectile>()->upgraded);
}

// The plain variants: first hand-out after one cool-down, one projectile each time, silent,
// and the plain circle never chains, even evolved.
TEST_F(CloseRange, PlainWhipAndAuraWaitOneCoolDownAndStaySilent) {
  GameManager& gm = StartQuietRun();
  Weapon* whip = Take(gm, "Whip_Plain");
  Aura* aura = Take<Aura>(gm, "CircleLightning_Aura");
  ASSERT_NE(aura, nullptr);
  aura->Upgrade();
  Watcher ww(*whip);
  Watcher wa(*aura);
  const double started = tw::Time::time + tw::Time::deltaTime;
  for (int f = 0; f < 8 * 60; ++f) {
    // One engine frame serves both watchers. Calling Frame on each would run two frames per step
    // and let each watcher miss one.
    tw::Engine::Frame();
    ww.Look();
    wa.Look();
  }
  ASSERT_GE(ww.launches.size(), 2u);
  ASSERT_GE(wa.launches.size(), 2u);
  // The first hand-out comes after a whole cool-down, not after the half second of the full whip.
  EXPECT_NEAR(ww.launches[0].at - started, whip->cool, 0.04);
  EXPECT_NEAR(wa.launches[0].at - started, aura->cool, 0.04);
  EXPECT_NEAR(wa.launches[1].at - wa.launches[0].at, aura->cool, 0.04);
  EXPECT_EQ(aura->kind, WeaponKind::CircleLightning);
  for (const Launch& l : wa.launches) {
    EXPECT_TRUE(l.obj->GetComponent<Projectile>()->upgraded);
    EXPECT_EQ(l.obj->GetComponent<Projectile>()->chain, 0);
  }
  EXPECT_EQ(Played(*whip), "");
  EXPECT_EQ(Played(*aura), "");
}

}  // namespace
}  // namespace closerange_test
