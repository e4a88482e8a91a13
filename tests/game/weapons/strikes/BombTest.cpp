/*
 * Follows bombs from throw to burst, where a burst is the first frame in which the projectile's
 * collider is on. The tests set the run's closest enemy point and the weapon's numbers first, then
 * step frames through a Watcher and read time and place from its launches. They cover a bomb with
 * no enemy known, one aimed at an enemy point, the evolved chain of three, and a pool that runs
 * dry.
 */
#include <cmath>

#include "game/weapons/BombWeapon.h"
#include "game/weapons/PositionProjectile.h"
#include "tests/game/weapons/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

// Before any enemy has been seen a bomb bursts where it was thrown, at the player, after
// 1 / speed seconds; the bombs of one activation are spread over one cool-down.
TEST_F(Strikes, BombWithoutEnemyBurstsAtThePlayerAndBombsFillOneCoolDown) {
  GameManager& gm = StartQuietRun();
  gm.closestPoint = {0, 0};  // as at the start of a run
  BombWeapon* w = Take<BombWeapon>(gm, "Bomb");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::Bomb);
  // Two bombs over a 2 s cool-down leave 2 / 2 = 1 s apart, so the third launch, 2 s after the
  // first, opens the next activation.
  w->originProjectileNumber = 2;
  w->originCool = 2;
  w->duration = 0.6f;
  ASSERT_FLOAT_EQ(gm.coolAdjust, 1) << "a run without cool-down bonuses: 2 s apart";
  gm.projectileSpeed = 2;  // the shipped bomb flies at 1.25 at level 1: 2.5 here
  Watcher watch(*w);
  const tw::Vector3 player = PlayerAt();
  double burst = -1;
  tw::Vector3 burstAt;
  // The negative `burst` doubles as the flag for not yet seen. The frame limit ends the loop if no
  // bomb bursts, and the check on `burst` below then fails.
  for (int i = 0; i < 300 && burst < 0; ++i) {
    watch.Frame();
    if (!watch.launches.empty() && Hurting(watch.launches[0].obj)) {
      burst = tw::Time::time;
      // The place is recorded in the frame of the burst, because the frames run later for the
      // spacing check may move or reuse the object.
      burstAt = watch.launches[0].obj->transform().position();
    }
  }
  ASSERT_FALSE(watch.launches.empty());
  const auto* bomb = watch.launches[0].obj->GetComponent<PositionProjectile>();
  ASSERT_NE(bomb, nullptr);
  ASSERT_GT(burst, 0) << "it burst";
  EXPECT_FLOAT_EQ(bomb->speed, 2.5f) << "the template's speed times the run's";
  EXPECT_NEAR(burst - watch.launches[0].at, 0.4, 0.05) << "lands after 1 / speed: 1 / 2.5 s";
  EXPECT_LT(Distance(burstAt, player), 0.01f);
  Until(watch, 3);
  ASSERT_GE(watch.launches.size(), 3u);
  EXPECT_NEAR(watch.launches[1].at - watch.launches[0].at, 1, 0.05) << "cool / number apart";
  EXPECT_NEAR(watch.launches[2].at - watch.launches[0].at, 2, 0.05) << "next activation";
}

TEST_F(Strikes, BombHopsToTheNearestEnemyPoint) {
  GameManager& gm = StartQuietRun();
  BombWeapon* w = Take<BombWeapon>(gm, "Bomb");
  ASSERT_NE(w, nullptr);
  const tw::Vector3 player = PlayerAt();
  // The target lies 5 units from the player (4 across, 3 down), so a bomb that burst at the player
  // would fail the distance check.
  gm.closestPoint = {player.x + 4, player.y - 3};
  // With a long cool-down, a second launch before the burst could only come from a chain, which
  // the last check rules out.
  w->originCool = 5;
  Watcher watch(*w);
  Until(watch, 1);
  ASSERT_EQ(watch.launches.size(), 1u);
  const auto* bomb = watch.launches[0].obj->GetComponent<PositionProjectile>();
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->chain, bomb->originChain) << "a normal bomb keeps its template's chain";
  // This loop also ends at its frame limit, so the assertion after it separates a real burst from
  // a timeout.
  for (int i = 0; i < 300 && !Hurting(watch.launches[0].obj); ++i) watch.Frame();
  ASSERT_TRUE(Hurting(watch.launches[0].obj));
  const tw::Vector3 at = watch.launches[0].obj->transform().position();
  EXPECT_LT(Distance(at, {player.x + 4, player.y - 3, 0}), 0.2f);
  EXPECT_EQ(watch.launches.size(), 1u) << "no chain without the evolution";
}

// Evolved: the bomb carries chain 2; its blast throws a bomb 2 units off, whose blast throws a
// third. Three blasts in all.
TEST_F(Strikes, UltBombChainsIntoThreeBlastsTwoUnitsApart) {
  GameManager& gm = StartQuietRun();
  BombWeapon* w = Take<BombWeapon>(gm, "Bomb");
  ASSERT_NE(w, nullptr);
  w->upgraded = true;
  // The long cool-down keeps the next activation out of the way, so launches two and three are the
  // chained bombs.
  w->originCool = 6;
  const tw::Vector3 player = PlayerAt();
  gm.closestPoint = {player.x + 3, player.y};
  Watcher watch(*w);
  Until(watch, 3);
  ASSERT_EQ(watch.launches.size(), 3u);
  std::vector<const PositionProjectile*> bombs;
  for (const Launch& l : watch.launches) {
    bombs.push_back(l.obj->GetComponent<PositionProjectile>());
    ASSERT_NE(bombs.back(), nullptr);
    EXPECT_TRUE(bombs.back()->upgraded);
  }
  // The count drops by one with each throw, and the bomb that carries 0 ends the chain.
  EXPECT_EQ(bombs[0]->chain, 2);
  EXPECT_EQ(bombs[1]->chain, 1);
  EXPECT_EQ(bombs[2]->chain, 0);
  EXPECT_NEAR(bombs[0]->dest.x, player.x + 3, 1e-4f);
  for (size_t k = 1; k < 3; ++k) {
    // Targets are compared with each other, not with the player, since each chained bomb is aimed
    // from its parent's burst.
    EXPECT_NEAR(Distance(bombs[k]->dest, bombs[k - 1]->dest), 2.0f, 0.2f) << k;
    // Each is thrown from where its parent burst, as the parent bursts.
    EXPECT_NEAR(watch.launches[k].at - watch.launches[k - 1].at, 1 / bombs[k - 1]->speed, 0.05) << k;
  }
  watch.Frames(120);
  EXPECT_EQ(watch.launches.size(), 3u) << "the third blast throws nothing";
}

TEST_F(Strikes, BombSkipsWhenThePoolIsEmptyAndTheCycleGoesOn) {
  GameManager& gm = StartQuietRun();
  BombWeapon* w = Take<BombWeapon>(gm, "Bomb");
  ASSERT_NE(w, nullptr);
  // Forty bombs in 0.8 s means one every 0.02 s, and each lasts 5 s, so the pool drains long
  // before a bomb can return.
  w->originProjectileNumber = 40;
  w->originCool = 0.8f;
  w->duration = 5;
  Watcher watch(*w);
  watch.Frames(4 * 60);
  EXPECT_EQ(watch.launches.size(), static_cast<size_t>(BombWeapon::kPoolSize));
  EXPECT_TRUE(w->normalSpawnPool.empty());
  watch.Frames(8 * 60);
  // Only bombs that have gone back to the pool can lift the count above its size, so this shows
  // that throws skipped on an empty pool did not stop the weapon.
  EXPECT_GT(watch.launches.size(), static_cast<size_t>(BombWeapon::kPoolSize)) << "the cycle went on";
}

}  // namespace
}  // namespace strikes_test
