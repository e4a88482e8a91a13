/*
 * Follows an enemy through its life: taking on a template at spawn, walking, touching the
 * character, being hit, dying and going back to the pool. Each test opens a quiet run, which is
 * emptied of enemies and weapons, and places just what it needs with SpawnAt or MakeWeapon.
 * Results are read from the enemy, the player, GameManager and the totals in DataManager. Time is
 * counted in frames at 60 a second, so several checks depend on the exact sum of the Frames calls
 * before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace enemy_test {
namespace {

// A template with round numbers, beside the shipped ones.
void AddTestEnemy() {
  tw::Templates::AddText("TestGhoul", R"({"base": "EnemyBase", "name": "TestGhoul", "scale": 1.5, "components": [
      {"type": "SpriteRenderer", "sprite": "Undead102"}, {"type": "Animator", "controller": "Undead102"},
      {"type": "CircleCollider", "radius": 0.3, "offset": [0, 0.1]},
      {"type": "Enemy", "speed": 2, "MaxHP": 10, "BossHPCoeffi": 50, "EXP": 3, "attack": 4,
       "knuckBackResist": 0.25, "knuckBackTime": 0.5, "knuckBackSpeed": 6}]})");
}

// An ordinary enemy gets the template's MaxHP plus the player's level, 10 + 7 = 17, and a boss
// gets BossHPCoeffi times the level, 50 * 12 = 600. The map factor goes into HP alone: in hard
// mode 17 * 1.4 = 23.8 and 600 * 1.4 = 840, while MaxHP keeps the plain value.
struct TakeOnCase {
  bool boss;
  int level;
  bool hard;
  float maxHP;
  float hp;
};

class EnemyTakesOnTemplate : public QuietRun, public ::testing::WithParamInterface<TakeOnCase> {};

TEST_P(EnemyTakesOnTemplate, HealthFollowsLevelBossRuleAndMapFactor) {
  const TakeOnCase c = GetParam();
  AddTestEnemy();
  GameManager& gm = StartQuietRun("Moor", c.hard);
  // The template instance hangs under an inactive holder, so it serves as a pattern for Spawn
  // without taking part in the run itself.
  tw::GameObject* holder = tw::World::Get().Create("Held");
  holder->SetActive(false);
  tw::GameObject* prefab = tw::Templates::Instantiate("TestGhoul", &holder->transform());
  ASSERT_NE(prefab, nullptr);
  // Has to be set before the spawn, where the health is worked out from it.
  ThePlayer().level = c.level;
  gm.Spawn(*prefab, SpawnData(0, "TestGhoul", 1, SpawnData::Destination::Player, c.boss));
  Enemy& e = *gm.monsters.back().Get();
  EXPECT_FLOAT_EQ(e.MaxHP, c.maxHP);
  EXPECT_NEAR(e.HP, c.hp, 1e-4);
  EXPECT_EQ(e.isBoss, c.boss);
  // From here on the spawned enemy must show the template's own values, with the speed scaled by
  // the run's factor.
  EXPECT_FLOAT_EQ(e.speed, 2 * gm.enemySpeed);
  EXPECT_EQ(e.attack, 4);
  EXPECT_FLOAT_EQ(e.knuckBackTime, 0.5f);
  EXPECT_FLOAT_EQ(e.collider()->radius, 0.3f);
  EXPECT_FLOAT_EQ(e.collider()->offset.y, 0.1f);
  EXPECT_FLOAT_EQ(e.transform().localScale().x, 1.5f);
  // Bosses are told apart by an outline, and for the others both the keyword and the width must be
  // off. The fade starts below zero, which is the undissolved state.
  EXPECT_EQ(e.sprite()->material.IsKeywordEnabled("OUTBASE_ON"), c.boss);
  EXPECT_FLOAT_EQ(e.sprite()->material.GetFloat("_OutlineWidth"), c.boss ? 0.005f : 0.0f);
  EXPECT_FLOAT_EQ(e.sprite()->material.GetFloat("_FadeAmount"), -0.1f);
  // Dying switches the collider off, so an enemy fresh from a spawn must have it on again.
  EXPECT_TRUE(e.collider()->enabled());
}

// Hard mode on the neutral moor gives enemyHP 1.4.
INSTANTIATE_TEST_SUITE_P(Table, EnemyTakesOnTemplate,
                         ::testing::Values(TakeOnCase{false, 7, true, 17, 23.8f}, TakeOnCase{false, 1, false, 11, 11},
                                           TakeOnCase{true, 12, false, 600, 600},
                                           TakeOnCase{true, 12, true, 600, 840}),
                         [](const auto& info) { return std::string(info.param.boss ? "Boss" : "Enemy") + "_Level" + std::to_string(info.param.level) + (info.param.hard ? "_Hard" : ""); });

// The weapon's bonus is added to the roll, then the stat factor applies: (5 + 2) * 1.1 = 7.7. A
// critical multiplies that by 1.2, giving 9.24. Healing is a share of the damage before the
// critical, 0.01 * 7.7 = 0.077, so it is the same in both vampiric cases.
struct HitCase {
  const char* what;
  float statDamage;
  int critical;
  float criticalDamage;
  float vampiric;
  float deal;
  float healed;
};

class EnemyHit : public QuietRun, public ::testing::WithParamInterface<HitCase> {};

TEST_P(EnemyHit, RollsWeaponAndStatDamageThenCriticalAndHealsBeforeTheCritical) {
  const HitCase c = GetParam();
  GameManager& gm = StartQuietRun();
  gm.damageAdjust = c.statDamage;
  // The cases use only 0 and 100, so the critical roll has a certain outcome, just as equal
  // damageMin and damageMax fix the damage roll.
  gm.criticalProbability = c.critical;
  gm.criticalDamage = c.criticalDamage;
  gm.vampiric = c.vampiric;
  gm.heal = 0;  // no regeneration in the way
  AddShotTemplate("Shot", R"(, "damageMin": 5, "damageMax": 5)");
  TestWeapon* w = MakeWeapon(gm, "Shot", "Shot");
  w->damageAdjust = 2;
  w->knuckBack = 0;
  Player& p = ThePlayer();
  p.HP = 50;
  const float healedBefore = DataManager::Instance().healedHP;
  Enemy* e = SpawnAt(gm, "Undead106", {3, 0});
  const float hp = e->HP;
  // Otherwise the shot would be tied to the character and not stay on the enemy, where it is put
  // by hand.
  w->isProjectileFollowCharacter = false;
  tw::GameObject* shot = w->ActivateProjectile(1, w);
  ASSERT_NE(shot, nullptr);
  shot->transform().SetPosition({3, 0, 0});
  Frames(1);
  EXPECT_NEAR(hp - e->HP, c.deal, 1e-4) << c.what;
  EXPECT_NEAR(p.HP - 50, c.healed, 1e-5) << c.what;
  EXPECT_NEAR(DataManager::Instance().healedHP - healedBefore, c.healed, 1e-5);
  EXPECT_NEAR(DataManager::Instance().dealByWeapon[0][0].deal, c.deal, 1e-4) << "booked for the whip";
  EXPECT_FLOAT_EQ(e->sprite()->material.GetFloat("_Glow"), 3) << "flashing";
  // Thirteen frames are about 0.217 s, just past the end of the flash.
  Frames(13);  // 0.2 s
  EXPECT_FLOAT_EQ(e->sprite()->material.GetFloat("_Glow"), 0);
  EXPECT_FALSE(e->isKnuckBacking);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyHit,
                         ::testing::Values(HitCase{"plain", 1.1f, 0, 1.2f, 0, 7.7f, 0},
                                           HitCase{"critical", 1.1f, 100, 1.2f, 0, 9.24f, 0},
                                           HitCase{"vampiric", 1.1f, 0, 1.2f, 0.01f, 7.7f, 0.077f},
                                           HitCase{"vampiric critical", 1.1f, 100, 1.2f, 0.01f, 9.24f, 0.077f}),
                         [](const auto& info) { return tw::test::CaseName(info.param.what); });

TEST_F(QuietRun, KilledEnemyDissolvesForOneSecondAndAHalfAndIsPushedBackWhileDying) {
  GameManager& gm = StartQuietRun();
  AddShotTemplate("Shot", R"(, "damageMin": 500, "damageMax": 500)");
  TestWeapon* w = MakeWeapon(gm, "Shot", "Shot");
  w->knuckBack = 10;  // always knocked back (the template resists 0.05)
  w->isProjectileFollowCharacter = false;
  Enemy* e = SpawnAt(gm, "Undead106", {3, 0});
  // Counted after the spawn, so the enemy's return must raise it by exactly one.
  const size_t free = gm.spawnPool.size();
  tw::GameObject* shot = w->ActivateProjectile(2, w);
  shot->transform().SetPosition({3, 0, 0});
  Frames(1);
  ASSERT_LE(e->HP, 0);
  EXPECT_TRUE(e->isKnuckBacking);
  EXPECT_FALSE(e->collider()->enabled()) << "no more hits or contacts while dying";
  const float x0 = e->transform().position().x;
  Frames(6);  // 0.1 s of the 0.2 s knock-back
  EXPECT_GT(e->transform().position().x, x0 + 0.4f) << "slides away from the player at knuckBackSpeed";
  // Eighteen frames since the hit frame make 0.3 s, well past the knock-back.
  Frames(12);
  EXPECT_FALSE(e->isKnuckBacking);
  const float x1 = e->transform().position().x;
  // The position is taken once the slide is over, so any movement in these frames would have to be
  // walking.
  Frames(6);
  EXPECT_FLOAT_EQ(e->transform().position().x, x1) << "a dying enemy does not walk";
  EXPECT_GT(e->sprite()->material.GetFloat("_FadeAmount"), 0.2f);
  EXPECT_TRUE(e->gameObject().activeSelf());
  // The frames so far are 1 + 6 + 12 + 6 = 25, and 1.2 s is frame 72. These 44 lead to frame 69,
  // where the enemy must still be there; the next six lead to frame 75, where it must be gone.
  Frames(72 - 25 - 3);  // just before 1.2 s
  EXPECT_TRUE(e->gameObject().activeSelf());
  Frames(6);
  EXPECT_FALSE(e->gameObject().activeSelf());
  EXPECT_EQ(gm.spawnPool.size(), free + 1);
  EXPECT_EQ(DataManager::Instance().enemyKilled, 1);
  EXPECT_FLOAT_EQ(e->sprite()->material.GetFloat("_Glow"), 0);
}

// The cases sit on both sides of a distance of 20: an ordinary enemy goes at 20.5 and stays at
// 19.5, while a boss stays even at 200.
struct RecycleCase {
  float distance;
  bool boss;
  bool recycled;
};

class EnemyRecycling : public QuietRun, public ::testing::WithParamInterface<RecycleCase> {};

TEST_P(EnemyRecycling, FarNonBossesGoBackWithoutDropsButCountAsKilled) {
  const RecycleCase c = GetParam();
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  // The distance is measured from the character's holder, so the enemy is placed relative to it
  // and not to the origin.
  Enemy* e = SpawnAt(gm, "Jungle209", {h.x + c.distance, h.y}, c.boss);
  Frames(1);
  EXPECT_EQ(e->gameObject().activeSelf(), !c.recycled);
  // Recycling raises the kill total although nothing hit the enemy.
  EXPECT_EQ(DataManager::Instance().enemyKilled, c.recycled ? 1 : 0);
  EXPECT_EQ(gm.monsters.size(), c.recycled ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyRecycling,
                         ::testing::Values(RecycleCase{20.5f, false, true}, RecycleCase{20.5f, true, false},
                                           RecycleCase{19.5f, false, false}, RecycleCase{200, true, false}),
                         [](const auto& info) { return "Distance_" + tw::test::CaseName(info.param.distance) + (info.param.boss ? "_Boss" : ""); });

TEST_F(QuietRun, NearestEnemyIsTrackedWithinReachAndBossesAnywhere) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  // Both are within reach, at distances 6 and 4, so the one below the character has to win.
  SpawnAt(gm, "Undead102", {h.x + 6, h.y});
  SpawnAt(gm, "Undead102", {h.x, h.y - 4});
  Frames(1);
  EXPECT_NEAR(gm.closestPoint.x, h.x, 1e-4);
  EXPECT_NEAR(gm.closestPoint.y, h.y - 4, 1e-4);
  while (!gm.monsters.empty()) gm.MonsterDead(gm.monsters.back().Get());
  SpawnAt(gm, "Jungle209", {h.x + 30, h.y}, true);
  // This one is nearer than the boss, 25 against 30, but an ordinary enemy that far out is
  // recycled and must not be left as the closest point.
  SpawnAt(gm, "Undead102", {h.x - 25, h.y});
  Frames(1);
  EXPECT_NEAR(gm.closestPoint.x, h.x + 30, 1e-4) << "the far boss, not the far enemy recycled in the step";
}

TEST_F(QuietRun, EnemiesWalkToTheirTargetAndFaceIt) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  // SpawnAt writes the speed after the spawn, so 3 is used as it stands. In 60 frames, one second,
  // the chaser goes from 5 to 2 units left of the character.
  Enemy* chaser = SpawnAt(gm, "Undead102", {h.x - 5, h.y}, false, 3);
  Enemy* walker = SpawnAt(gm, "Undead102", {h.x + 2, h.y + 2}, false, 3);
  // A destination of its own sends this one straight up, from 2 to 5 units above the character,
  // without turning towards it.
  walker->destination = {h.x + 2, h.y + 10, 0};
  Frames(60);
  EXPECT_NEAR(chaser->transform().position().x, h.x - 2, 0.1f);
  EXPECT_TRUE(chaser->sprite()->flipX) << "walking right mirrors the left-facing art";
  EXPECT_NEAR(walker->transform().position().x, h.x + 2, 1e-4);
  EXPECT_NEAR(walker->transform().position().y, h.y + 5, 0.1f);
}

TEST_F(QuietRun, TouchingEnemyHurtsTheCharacterEveryHalfSecond) {
  GameManager& gm = StartQuietRun();
  Player& p = ThePlayer();
  // The quiet run makes the character invincible, which would hide each touch.
  p.invincible = false;
  p.MaxHP = p.HP = 1000;
  // Each touch costs the whole attack: no armour takes a part of it here.
  gm.playerArmor = 0;
  const tw::Vector3 h = Holder();
  Enemy* e = SpawnAt(gm, "Undead106", {h.x + 0.2f, h.y});  // attack 3
  Frames(1);
  EXPECT_FLOAT_EQ(p.HP, 1000 - e->attack);
  // With the first frame that makes 120, or two seconds. Touches at 0, 0.5, 1 and 1.5 s give four
  // hits, and one at about 2 s may or may not fall inside, hence the range of 4 to 5.
  Frames(119);  // two seconds in contact
  const float hits = (1000 - p.HP) / static_cast<float>(e->attack);
  EXPECT_GE(hits, 4);
  EXPECT_LE(hits, 5);
}

}  // namespace
}  // namespace enemy_test
