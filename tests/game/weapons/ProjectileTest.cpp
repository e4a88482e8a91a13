/*
 * Checks how projectiles hit, move and return to their weapon's pool, in a run set up by
 * StartQuietRun. Apart from the table of hop heights, a test writes a small JSON template, makes a
 * weapon from it, takes a projectile with ActivateProjectile and compares it with worked values
 * after a number of frames, 60 to the second. The order matters: the template must exist before
 * MakeWeapon names it, the weapon's numbers are set before the hand-out that reads them, and
 * position, direction or delay are set on the projectile after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "game/weapons/CircularAngleDifferProjectile.h"
#include "game/weapons/CircularProjectile.h"
#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/PositionProjectile.h"
#include "game/weapons/ReflectingProjectile.h"
#include "game/weapons/ReflectionEnemyProjectile.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace enemy_test {
namespace {

class ProjectileMotion : public QuietRun {
 protected:
  // A projectile template of a movement class with extra settings.
  static void AddMover(const std::string& name, const std::string& type, const std::string& settings) {
    // The pieces are spliced into one JSON text. `settings` has to hold at least one field and no
    // trailing comma, because a comma is written before it in any case.
    tw::Templates::AddText(name, R"({"name": ")" + name + R"(", "tag": "Weapon", "components": [
        {"type": "CircleCollider", "radius": 0.3}, {"type": "SpriteRenderer", "sprite": "__white"},
        {"type": ")" + type + R"(", )" + settings + R"(}]})");
  }
};

struct PenetrationCase {
  int origin;
  int weaponAdjust;
  int statAdjust;
  int hitsToVanish;  // 0: never
};

void PrintTo(const PenetrationCase& c, std::ostream* os) {
  *os << "base " << c.origin << ", weapon +" << c.weaponAdjust << ", stat +" << c.statAdjust << ": gone after "
      << c.hitsToVanish << " hits";
}

// The count is the sum of the template's base, the weapon's adjustment and the run's: 2 + 1 + 1 is
// gone after 4 hits. A base of 0 means no limit, and adjustments do not turn it into one, so 0 + 3
// + 2 still never vanishes.
class Penetration : public QuietRun, public ::testing::WithParamInterface<PenetrationCase> {};

TEST_P(Penetration, CountsHitsFromBaseWeaponAndStat) {
  const PenetrationCase c = GetParam();
  GameManager& gm = StartQuietRun();
  gm.penetrateAdjust = c.statAdjust;
  AddShotTemplate("Shot", R"(, "originPenetrate": )" + std::to_string(c.origin));
  TestWeapon* w = MakeWeapon(gm, "Shot", "Shot", 1);
  // Set before the hand-out, as the count of hits is fixed at activation.
  w->penetrateAdjust = c.weaponAdjust;
  tw::GameObject* o = w->ActivateProjectile(10, w);
  Projectile& p = *o->GetComponent<Projectile>();
  // A bare object will do as a target, since HitEnemy is called directly and no collision is
  // involved.
  tw::GameObject* target = tw::World::Get().Create("Target");
  // Fifty hits stand for "any number" in the cases that never vanish.
  const int hits = c.hitsToVanish > 0 ? c.hitsToVanish : 50;
  // Stops one hit short, so the frame that follows proves the projectile outlives hits - 1. For a
  // count of 1 the loop does nothing.
  for (int i = 0; i < hits - 1; ++i) p.HitEnemy(*target);
  Frames(1);
  EXPECT_TRUE(o->activeSelf());
  p.HitEnemy(*target);
  EXPECT_TRUE(o->activeSelf()) << "still there (and hurting) until the next frame";
  Frames(1);
  EXPECT_EQ(o->activeSelf(), c.hitsToVanish == 0);
  if (c.hitsToVanish > 0) {
    EXPECT_EQ(w->normalSpawnPool.size(), 1u) << "back in the pool";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Penetration,
                         ::testing::Values(PenetrationCase{0, 0, 0, 0}, PenetrationCase{0, 3, 2, 0},
                                           PenetrationCase{1, 0, 0, 1}, PenetrationCase{2, 1, 1, 4}),
                         [](const auto& info) {
                           const PenetrationCase& c = info.param;
                           return "Base" + std::to_string(c.origin) + "_Weapon" + std::to_string(c.weaponAdjust) +
                                  "_Stat" + std::to_string(c.statAdjust);
                         });

// Using up the last hit does not remove the projectile at once. It stays until the next frame, so
// two enemies touched in the same frame are both hurt even though it may pierce only one.
TEST_F(QuietRun, SinglePiercingShotStillHurtsEveryEnemyItTouchesThatFrame) {
  GameManager& gm = StartQuietRun();
  // Equal minimum and maximum fix the damage, so the loss can be compared with exactly 5.
  AddShotTemplate("Shot", R"(, "damageMin": 5, "damageMax": 5, "originPenetrate": 1)");
  TestWeapon* w = MakeWeapon(gm, "Shot", "Shot", 1);
  w->knuckBack = 0;
  w->isProjectileFollowCharacter = false;
  Enemy* a = SpawnAt(gm, "Devil709", {4, 0});
  Enemy* b = SpawnAt(gm, "Devil709", {4, 0.2f});
  const float hp = a->HP;
  tw::GameObject* o = w->ActivateProjectile(5, w);
  // Placed halfway between the enemies at y 0 and 0.2, to touch both in one frame. The move comes
  // after activation, because the hand-out sets the position itself.
  o->transform().SetPosition({4, 0.1f, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(hp - a->HP, 5);
  EXPECT_FLOAT_EQ(hp - b->HP, 5);
  Frames(1);
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(QuietRun, LingeringProjectileHitsAgainEveryColliderPeriod) {
  GameManager& gm = StartQuietRun();
  AddShotTemplate("Aura", R"(, "damageMin": 1, "damageMax": 1, "originPenetrate": 0, "colliderDuration": 0.5)");
  TestWeapon* w = MakeWeapon(gm, "Aura", "Aura", 1);
  w->knuckBack = 0;
  w->isProjectileFollowCharacter = false;
  Enemy* e = SpawnAt(gm, "Devil709", {4, 0});
  // Enough to survive the whole test, with single points of damage easy to count.
  e->HP = 1000;
  tw::GameObject* o = w->ActivateProjectile(2, w);
  o->transform().SetPosition({4, 0, 0});
  Frames(1);
  EXPECT_FLOAT_EQ(e->HP, 999) << "the first contact";
  // Frame 41 is about 0.68 s, between the second hit at 0.5 s and the third at 1 s.
  Frames(40);
  EXPECT_FLOAT_EQ(e->HP, 998) << "again just after 0.5 s";
  Frames(120);
  EXPECT_FLOAT_EQ(e->HP, 996) << "at 0, 0.5, 1 and 1.5 s, then the lifetime of 2 s is over";
  EXPECT_FALSE(o->activeSelf());
}

TEST_F(ProjectileMotion, ReturningProjectileFliesOutHangsAndComesBack) {
  GameManager& gm = StartQuietRun();
  AddMover("Boomerang", "DirectionalProjectile", R"("originSpeed": 3, "originPenetrate": 0, "comeback": true)");
  TestWeapon* w = MakeWeapon(gm, "Boomerang", "Boomerang", 1);
  // The 3 s of life fall into three parts: one second out at speed 3, so 3 units, one second of
  // hanging and one second back.
  tw::GameObject* o = w->ActivateProjectile(3, w);
  auto* p = o->GetComponent<DirectionalProjectile>();
  p->SetDirection(0.0f);
  Frames(60);
  EXPECT_NEAR(o->transform().localPosition().x, 3, 0.06f);
  Frames(60);
  EXPECT_NEAR(o->transform().localPosition().x, 3, 0.06f) << "hangs";
  // It flies back relative to the weapon, so it comes home to the player wherever it went.
  gm.playerParent->transform().SetPosition({10, 0, 0});
  // Stops at frame 179 of 180, just before the lifetime ends. One frame's travel of 3 / 60 = 0.05
  // is still to go, which the tolerance covers.
  Frames(59);
  EXPECT_NEAR(o->transform().localPosition().x, 0, 0.11f);
  EXPECT_NEAR(o->transform().position().x, 10, 0.11f);
}

TEST_F(ProjectileMotion, DelayedProjectileWaitsThenAimsAtThePlayer) {
  GameManager& gm = StartQuietRun();
  AddMover("Spit", "DirectionalProjectile", R"("originSpeed": 4, "originPenetrate": 0)");
  TestWeapon* w = MakeWeapon(gm, "Spit", "Spit", 1);
  w->isProjectileFollowCharacter = false;
  tw::GameObject* o = w->ActivateProjectile(5, w);
  o->transform().SetPosition({5, 0, 0});
  auto* p = o->GetComponent<DirectionalProjectile>();
  p->SetDelay(1);
  Frames(30);
  // The player moves in the middle of the delay. Aiming at the start would give an angle of pi,
  // towards the origin; aiming when the delay ends gives pi / 2, straight up from (5, 0) to (5,
  // 5).
  gm.playerParent->transform().SetPosition({5, 5, 0});
  Frames(29);
  EXPECT_EQ(o->transform().position(), tw::Vector3(5, 0, 0)) << "stands still for its delay";
  Frames(2);
  EXPECT_NEAR(p->angle(), tw::kPi / 2, 1e-4) << "aimed at where the player is at that moment";
  // Moves the player away again, to show that the aim is taken once. Half a second at speed 4 then
  // carries the shot 2 units up.
  gm.playerParent->transform().SetPosition({0, 0, 0});
  Frames(30);
  EXPECT_NEAR(o->transform().position().x, 5, 1e-4);
  EXPECT_NEAR(o->transform().position().y, 2, 0.15f) << "keeps the direction it took";
}

// Speed is not units per second here: the flight lasts 1 / speed, whatever the distance, so at
// speed 2 the bomb needs 30 frames to its destination.
TEST_F(ProjectileMotion, BombHopsThreeTimesAndLandsAsItExplodes) {
  GameManager& gm = StartQuietRun();
  AddMover("Bomb", "PositionProjectile", R"("originSpeed": 2, "originPenetrate": 0)");
  TestWeapon* w = MakeWeapon(gm, "Bomb", "Bomb", 1);
  w->isProjectileFollowCharacter = false;
  tw::GameObject* o = w->ActivateProjectile(1, w);
  auto* p = o->GetComponent<PositionProjectile>();
  p->SetDestination({4, 2});
  EXPECT_FALSE(p->collider()->enabled()) << "harmless in flight";
  float highest = 0;
  for (int f = 0; f < 29; ++f) {
    Frames(1);
    // Measured from linePosition, the straight path to the destination, because y itself also
    // climbs towards 2 during the flight.
    highest = std::max(highest, o->transform().position().y - p->linePosition.y);
  }
  EXPECT_NEAR(highest, 0.4f, 0.01f) << "the first hop is the highest: 4 x amp x 1/4";
  EXPECT_FALSE(p->collider()->enabled());
  EXPECT_TRUE(p->bouncing);
  Frames(2);  // 1 / speed = 0.5 s
  EXPECT_FALSE(p->bouncing);
  EXPECT_TRUE(p->collider()->enabled()) << "exploded";
  EXPECT_FALSE(p->spriteRenderer()->enabled());
  // The explosion is a scheduled call, which runs before the frame's movement: the bomb stops
  // within one frame's travel (4 / 30 units) of its target.
  EXPECT_NEAR(o->transform().position().x, 4, 0.14f);
  EXPECT_NEAR(o->transform().position().y, 2, 0.07f);
  // The explosion comes around frame 30 and lasts the 1 s given at the hand-out, so the bomb is
  // still active at frame 86 and gone by frame 94.
  Frames(55);
  EXPECT_TRUE(o->activeSelf()) << "it hurts for its duration";
  Frames(8);
  EXPECT_FALSE(o->activeSelf());
}

struct HopCase {
  float t;
  float height;
};

void PrintTo(const HopCase& c, std::ostream* os) { *os << "at " << c.t << " s, height " << c.height; }

class BombHop : public ::testing::TestWithParam<HopCase> {};

// The times 1/12, 3/12 and 5/12 s are the middles of the first three hops, and each top is 0.8 of
// the one before: 0.4 x 0.8 = 0.32. The last case lies just before the end of the first hop, where
// the height is back to almost 0.
TEST_P(BombHop, ShrinksByTheElasticityEachHop) {
  EXPECT_NEAR(PositionProjectile::HopHeight(GetParam().t, 2), GetParam().height, 1e-5);
}

// At speed 2 a hop lasts 1/6 s; the tops are 0.4, 0.32 and 0.256.
INSTANTIATE_TEST_SUITE_P(Table, BombHop,
                         ::testing::Values(HopCase{0, 0}, HopCase{1.0f / 12, 0.4f}, HopCase{3.0f / 12, 0.32f},
                                           HopCase{5.0f / 12, 0.256f}, HopCase{1.0f / 6 - 1e-6f, 0}),
                         [](const auto& info) { return "At" + tw::test::CaseName(info.param.t) + "s"; });

TEST_F(ProjectileMotion, ReflectingProjectileStaysInTheBoxAroundAMovingPlayer) {
  GameManager& gm = StartQuietRun();
  AddMover("Spear", "ReflectingProjectile", R"("originSpeed": 20, "originPenetrate": 0, "xRange": 6, "yRange": 5)");
  TestWeapon* w = MakeWeapon(gm, "Spear", "Spear", 1);
  w->isProjectileFollowCharacter = false;
  tw::GameObject* o = w->ActivateProjectile(20, w);
  // Keeps the greatest distance from the moving player on each axis. The 900 frames are 15 s, well
  // within the lifetime of 20 s, so the spear is in flight throughout.
  float farX = 0, farY = 0;
  for (int f = 0; f < 900; ++f) {
    gm.playerParent->transform().Translate({3.0f / 60, 1.0f / 60, 0});
    Frames(1);
    const tw::Vector3 d = o->transform().position() - gm.playerParent->transform().position();
    farX = std::max(farX, std::fabs(d.x));
    farY = std::max(farY, std::fabs(d.y));
  }
  // The test looks before each frame's move, so the player's own step is the slack.
  EXPECT_LE(farX, 6 + 3.0f / 60 + 1e-3f);
  EXPECT_LE(farY, 5 + 1.0f / 60 + 1e-3f);
  // The lower bounds are needed as well: a spear stuck to the player would pass the two checks
  // above.
  EXPECT_GT(farX, 5) << "it does roam the box";
  EXPECT_GT(farY, 4);
}

TEST_F(ProjectileMotion, CircularProjectileRunsHalfACirclePerSecond) {
  GameManager& gm = StartQuietRun();
  AddMover("LoopingShot", "CircularProjectile", R"("originSpeed": 6, "originPenetrate": 0)");
  // Two in the pool, because the second is handed out while the first is still flying.
  TestWeapon* w = MakeWeapon(gm, "LoopingShot", "LoopingShot", 2);
  tw::GameObject* o = w->ActivateProjectile(5, w);
  auto* p = o->GetComponent<CircularProjectile>();
  p->SetDirection(tw::Vector2{0, 1});
  // Half a circle is pi x r, and at 6 units a second that takes 1 s when r is 6 / pi, about 1.91.
  const float r = 6 / tw::kPi;
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    const tw::Vector3 at = o->transform().localPosition();
    EXPECT_NEAR(std::hypot(at.x, at.y), r, 1e-3f) << "on a circle of originSpeed / pi";
  }
  // The loop started at +r on the x axis, although the direction given was straight up: without
  // angularTransform the direction does not turn the circle.
  EXPECT_NEAR(o->transform().localPosition().x, -r, 1e-2f) << "half way round after 1 s";
  tw::GameObject* turned = w->ActivateProjectile(5, w);
  auto* q = turned->GetComponent<CircularProjectile>();
  // Set before SetDirection, so that the flag is in force when the direction arrives. One frame
  // later the angle is about pi / 2 + pi / 60, and that step of 0.05 is within the tolerance.
  q->angularTransform = true;
  q->SetDirection(tw::Vector2{0, 1});
  Frames(1);
  const tw::Vector3 at = turned->transform().localPosition();
  EXPECT_NEAR(std::atan2(at.y, at.x), tw::kPi / 2, 0.1f) << "the loop starts turned towards the direction given";
}

TEST_F(ProjectileMotion, RoseCurveFollowsThePlayer) {
  GameManager& gm = StartQuietRun();
  AddMover("Eye", "CircularAngleDifferProjectile", R"("originSpeed": 6, "originPenetrate": 0)");
  TestWeapon* w = MakeWeapon(gm, "Eye", "Eye", 1);
  tw::GameObject* o = w->ActivateProjectile(5, w);
  gm.playerParent->transform().SetPosition({20, 0, 0});
  Frames(1);
  const tw::Vector3 d = o->transform().position() - tw::Vector3{20, 0, 0};
  // The bound comes to about 4.12 units, far below the 20 the player jumped, so a curve left
  // behind at the origin would fail.
  EXPECT_LT(std::hypot(d.x, d.y), 2 + 5 * 6 / tw::kPi / 4.5f + 1e-3f);
}

TEST_F(ProjectileMotion, RandomDirectionIsAWholeDegree) {
  GameManager& gm = StartQuietRun();
  AddMover("Shard", "ReflectionEnemyProjectile", R"("originSpeed": 3, "originPenetrate": 0)");
  TestWeapon* w = MakeWeapon(gm, "Shard", "Shard", 1);
  tw::GameObject* o = w->ActivateProjectile(5, w);
  auto* p = o->GetComponent<ReflectionEnemyProjectile>();
  // No direction is set in this test: the projectile has picked its angle by itself when handed
  // out. The angle is in radians, hence the conversion before looking for a whole number.
  const float degrees = p->angle * tw::kRad2Deg;
  EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
  // One second at speed 3; the tolerance of 0.06 is a little more than one frame's travel of 0.05.
  Frames(60);
  EXPECT_NEAR(o->transform().localPosition().x, 3 * p->dx, 0.06f);
  EXPECT_NEAR(o->transform().localPosition().y, 3 * p->dy, 0.06f);
}

}  // namespace
}  // namespace enemy_test
