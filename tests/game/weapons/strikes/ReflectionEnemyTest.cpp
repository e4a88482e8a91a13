/*
 * Builds a shooter and its projectile from inline templates and checks its firing rhythm and
 * directions. The shooter is taken like a shipped weapon, and three launches are then timed
 * against the start and each other. Each projectile's angle must come to a whole number of
 * degrees, and levelling up must add no damage.
 */
#include <cmath>

#include "engine/scene/Template.h"
#include "game/weapons/ReflectionEnemy.h"
#include "game/weapons/ReflectionEnemyProjectile.h"
#include "tests/game/weapons/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

// No kind of the catalogue uses it, so the test makes its own template.
TEST_F(Strikes, ReflectionEnemyShootsOncePerCoolDownInWholeDegreeDirections) {
  GameManager& gm = StartQuietRun();
  gm.coolAdjust = 1;
  // Both templates are registered before the weapon is taken, and the shooter refers to the shard
  // by name for its normal and evolved form.
  tw::Templates::AddText("TestShard", R"({"name": "TestShard", "tag": "Weapon", "components": [
      {"type": "CircleCollider", "radius": 0.3}, {"type": "SpriteRenderer", "sprite": "__white"},
      {"type": "ReflectionEnemyProjectile", "originSpeed": 3, "originPenetrate": 0}]})");
  tw::Templates::AddText("TestShooter", R"({"name": "TestShooter", "components": [
      {"type": "ReflectionEnemy", "weaponName": "TestShooter", "kind": "Nothing",
       "normalProjectilePrefab": "TestShard", "ultProjectilePrefab": "TestShard",
       "originCool": 0.8, "cool": 0.8, "duration": 0.5}]})");
  ReflectionEnemy* w = Take<ReflectionEnemy>(gm, "TestShooter");
  ASSERT_NE(w, nullptr);
  const double started = tw::Time::time;
  Watcher watch(*w);
  Until(watch, 3);
  ASSERT_EQ(watch.launches.size(), 3u);
  EXPECT_NEAR(watch.launches[0].at - started, 0.8, 0.05) << "cool seconds after it starts";
  for (size_t k = 1; k < 3; ++k) EXPECT_NEAR(watch.launches[k].at - watch.launches[k - 1].at, 0.8, 0.03) << k;
  for (const Launch& l : watch.launches) {
    const auto* p = l.obj->GetComponent<ReflectionEnemyProjectile>();
    ASSERT_NE(p, nullptr);
    // The angle is held in radians, so it is converted first; the tolerance covers the rounding of
    // that conversion.
    const float degrees = p->angle * tw::kRad2Deg;
    EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
  }
  EXPECT_EQ(w->LevelUp(), 2);
  EXPECT_EQ(w->damageAdjust, 0) << "no level table";
}

}  // namespace
}  // namespace strikes_test
