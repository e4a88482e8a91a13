/*
 * Checks the lightning circle by taking the weapon from its template into a quiet run, then either
 * recording its hand-outs through Watcher or calling its methods directly. The timing test reads
 * when and where circles appear. The copy tests follow chain, the number of copies a circle may
 * still make, down to zero. The last test drains the pool by hand, so it needs no enemies and no
 * contact.
 */
#include "game/enemies/Enemy.h"
#include "game/weapons/CircleLightning.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace closerange_test {
namespace {

class LightningCircle : public CloseRange {
 protected:
  /// Three sturdy enemies standing inside the circle, one on each side of the player.
  std::vector<Enemy*> Surround(GameManager& gm) {
    const tw::Vector3 h = Holder();
    std::vector<Enemy*> out;
    // The offsets lie 0.9, about 0.95 and 1.0 from the player, all within the circle's reach.
    for (const tw::Vector2 at : {tw::Vector2{0.9f, 0}, tw::Vector2{-0.9f, 0.3f}, tw::Vector2{0, -1.0f}}) {
      Enemy* e = SpawnAt(gm, "Undead106", {h.x + at.x, h.y + at.y});
      // So much health outlasts the hits, so an enemy is still there when a test compares
      // positions.
      if (e != nullptr) e->HP = 1e6f;
      out.push_back(e);
    }
    return out;
  }
};

TEST_F(LightningCircle, OneCircleAtThePlayerHalfASecondAfterStartThenOnItsCoolDown) {
  GameManager& gm = StartQuietRun();
  // Off the origin, so a circle left at the world origin would fail the position check.
  gm.playerParent->transform().SetPosition({3, -2, 0});
  CircleLightning* w = Take<CircleLightning>(gm, "CircleLightning");
  ASSERT_NE(w, nullptr);
  Watcher watch(*w);
  // The time of the coming frame, in which the weapon starts, and not that of the frame already
  // run.
  const double started = tw::Time::time + tw::Time::deltaTime;
  watch.Frame();
  EXPECT_EQ(w->kind, WeaponKind::CircleLightning);
  EXPECT_EQ(w->normalSpawnPool.size(), 5u);
  watch.Frames(7 * 60);
  ASSERT_GE(watch.launches.size(), 3u);
  EXPECT_NEAR(watch.launches[0].at - started, 0.5, 0.04);
  EXPECT_NEAR(watch.launches[1].at - watch.launches[0].at, w->cool, 0.04);
  EXPECT_EQ(watch.launches[0].obj->transform().position(), tw::Vector3(3, -2, 0));
}

TEST_F(LightningCircle, UltCircleDropsHalfLivedCopiesOnTheFirstTwoEnemiesItTouches) {
  GameManager& gm = StartQuietRun();
  // A factor other than 1 shows that copies get it too: half of the duration times 1.5 is 0.75 of
  // it.
  gm.projectileDuration = 1.5f;
  CircleLightning* w = Take<CircleLightning>(gm, "CircleLightning");
  // Without a push the enemies stay where they were put, so a copy's position can be matched to
  // its enemy.
  w->knuckBack = 0;
  w->Upgrade();
  const std::vector<Enemy*> enemies = Surround(gm);
  Watcher watch(*w);
  while (watch.launches.empty()) watch.Frame();
  watch.Frame();
  ASSERT_EQ(watch.launches.size(), 3u) << "the circle and two copies";
  const Projectile& circle = *watch.launches[0].obj->GetComponent<Projectile>();
  EXPECT_EQ(circle.chain, 0) << "both charges spent";
  // A set, so two copies on the same enemy would count once and fail the check for two.
  std::set<const Enemy*> under;
  for (size_t i = 1; i < 3; ++i) {
    const tw::GameObject* copy = watch.launches[i].obj;
    const Projectile& p = *copy->GetComponent<Projectile>();
    EXPECT_TRUE(p.upgraded);
    EXPECT_EQ(p.chain, 0) << "copies do not chain";
    EXPECT_FLOAT_EQ(p.duration, w->duration * 0.5f * 1.5f) << "half the lifetime, then the stat factor";
    for (const Enemy* e : enemies) {
      if ((e->transform().position() - copy->transform().position()).Magnitude() < 1e-4f) under.insert(e);
    }
  }
  EXPECT_EQ(under.size(), 2u) << "one copy on each of two different enemies";
  // This second has to stay shorter than the cool-down, or the next circle would count as a fourth
  // launch.
  watch.Frames(60);
  EXPECT_EQ(watch.launches.size(), 3u) << "the copies' own hits make no more copies";
}

TEST_F(LightningCircle, NormalCircleMakesNoCopies) {
  GameManager& gm = StartQuietRun();
  CircleLightning* w = Take<CircleLightning>(gm, "CircleLightning");
  Surround(gm);
  Watcher watch(*w);
  watch.Frames(2 * 60);
  ASSERT_EQ(watch.launches.size(), 1u);
  EXPECT_EQ(watch.launches[0].obj->GetComponent<Projectile>()->chain, 0);
}

// With its five circles all out, an Ult circle's further charges find the pool dry: no copy is
// made, and the cycle goes on.
TEST_F(LightningCircle, DryPoolSkipsTheCopy) {
  GameManager& gm = StartQuietRun();
  CircleLightning* w = Take<CircleLightning>(gm, "CircleLightning");
  w->Upgrade();
  // Lets the weapon start, so its pool is filled before circles are drawn from it.
  Frames(1);
  Projectile* first = nullptr;
  for (int i = 0; i < 5; ++i) {
    tw::GameObject* o = w->ActivateProjectile(10, w);
    ASSERT_NE(o, nullptr);
    if (first == nullptr) first = o->GetComponent<Projectile>();
  }
  first->chain = 2;
  // The charge is spent although no circle is free: chain goes from 2 to 1 and the list stays at
  // five.
  w->ChainAction(*first, {4, 4});
  EXPECT_EQ(w->projectiles.size(), 5u);
  EXPECT_EQ(first->chain, 1);
  first->chain = 0;
  w->ChainAction(*first, {4, 4});
  EXPECT_EQ(first->chain, 0) << "no charge, nothing happens";
  Frames(60);
  EXPECT_TRUE(w->IsInvoking(&Weapon::Activate));
}

}  // namespace
}  // namespace closerange_test
