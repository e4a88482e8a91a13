/*
 * Checks how a Player levels up and how its health reacts to hits, healing, regeneration and
 * invincibility. The experience test adds a bare Player to a world it resets itself; the others
 * start a Priestess run through the RunTest fixture, change health by hand, and read back HP, the
 * bar, the sprite colour or the healing total held by DataManager. Time passes only when a test
 * steps frames, with 60 frames to a second.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/render/SpriteRenderer.h"
#include "tests/game/run/RunFixture.h"

namespace core_test {
namespace {

// The step between thresholds grows as well: 11 up to 39, then 15 up to 114, then 20.
TEST(ExperienceCurve, NeedsMoreExperienceForEachLevel) {
  // Experience needed to leave levels 1 to 12.
  const std::array<float, 12> need = {6, 17, 28, 39, 54, 69, 84, 99, 114, 134, 154, 174};
  tw::Engine::Reset();
  tw::GameObject* o = tw::World::Get().Create("Character");
  Player* p = o->AddComponent<Player>();
  for (size_t i = 0; i < need.size(); ++i) {
    EXPECT_EQ(p->level, static_cast<int>(i) + 1);
    EXPECT_FLOAT_EQ(p->MaxEXP, need[i]) << "level " << p->level;
    // One point above the threshold, so a correct LevelUp subtracts the old threshold and leaves
    // exactly 1: at level 1, 7 - 6.
    p->EXP = p->MaxEXP + 1;
    EXPECT_EQ(p->LevelUp(), static_cast<int>(i) + 2);
    EXPECT_FLOAT_EQ(p->EXP, 1) << "the excess carries over";
  }
  tw::Engine::Reset();
}

struct HitCase {
  const char* name;
  float attack;
  float damageGot;
  int armor;
  float cost;
  float bar;   // the health bar's length after the hit, of 1 when full
  float barX;  // its centre, so that it shrinks towards its left end
};

class HitCost : public RunTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitCost, ArmourTakesOffButEveryHitCostsAtLeastOne) {
  const HitCase& c = GetParam();
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  // damageGot scales the attack, so in the Halved row 10 * 0.5 costs 5.
  gm.damageGot = c.damageGot;
  gm.playerArmor = c.armor;
  Player& p = ThePlayer();
  // A hero of 100 health, whatever the template says, so the table's bar lengths read as shares.
  p.MaxHP = p.HP = 100;
  const float before = p.HP;
  p.AddHP(-c.attack);
  EXPECT_FLOAT_EQ(before - p.HP, c.cost);
  EXPECT_FLOAT_EQ(p.length, c.bar);
  EXPECT_FLOAT_EQ(p.HPBar->transform().localScale().x, c.bar);
  EXPECT_FLOAT_EQ(p.HPBar->transform().localScale().y, 0.1f);
  EXPECT_NEAR(p.HPBar->transform().localPosition().x, c.barX, 1e-6);
}

// With 100 health, bar is 1 - cost / 100 and barX is (bar - 1) / 2: a cost of 6 gives 0.94 and
// -0.03. Armour20 and Scratch both end at the minimum cost of 1, one from heavy armour and one
// from a tiny attack.
INSTANTIATE_TEST_SUITE_P(Table, HitCost,
                         ::testing::Values(HitCase{"NoArmour", 10, 1, 0, 10, 0.9f, -0.05f},
                                           HitCase{"Armour5", 10, 1, 5, 6, 0.94f, -0.03f},
                                           HitCase{"Armour20", 10, 1, 20, 1, 0.99f, -0.005f},
                                           HitCase{"Halved", 10, 0.5f, 0, 5, 0.95f, -0.025f},
                                           HitCase{"Scratch", 0.2f, 1, 0, 1, 0.99f, -0.005f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, OverhealingIsNotCountedAsHealing) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  Player& p = ThePlayer();
  DataManager& dm = DataManager::Instance();
  Run()->heal = 0;  // no regeneration in the way
  p.MaxHP = 100;
  p.HP = 90;
  const float healed = dm.healedHP;
  p.AddHP(30);
  EXPECT_FLOAT_EQ(p.HP, 100);
  // 90 + 30 is capped at 100, so 10 of the 30 points count.
  EXPECT_FLOAT_EQ(dm.healedHP - healed, 10);
}

TEST_F(RunTest, RegenerationAtFullHealthHealsNothing) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  ASSERT_GT(gm.heal, 0) << "the Priestess regenerates";
  Frames(600);
  EXPECT_EQ(DataManager::Instance().healedHP, 0);
  ThePlayer().AddHP(-20);
  // One second of regeneration; the hit of 20 leaves room for it to count in full.
  Frames(60);
  EXPECT_NEAR(DataManager::Instance().healedHP, gm.heal, 1e-3);
}

TEST_F(RunTest, InvincibilityIgnoresHitsUntilItEnds) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  Player& p = ThePlayer();
  p.SetInvincible(2.5f);
  p.AddHP(-50);
  EXPECT_FLOAT_EQ(p.HP, p.MaxHP);
  EXPECT_EQ(p.sprite()->color.g, 1) << "no red flash";
  // Two of the 2.5 seconds have passed, so this hit is still ignored; the 40 frames after it bring
  // the total to 160, past the 150 that the protection lasts.
  Frames(2 * 60);
  p.AddHP(-50);
  EXPECT_FLOAT_EQ(p.HP, p.MaxHP);
  Frames(40);
  EXPECT_FALSE(p.invincible);
  p.AddHP(-50);
  EXPECT_LT(p.HP, p.MaxHP);
  EXPECT_EQ(p.sprite()->color.g, 0) << "hit flashes red";
}

TEST_F(RunTest, HealthRateSetsHealthWithoutRedrawingTheBar) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  Player& p = ThePlayer();
  p.SetHPRate(0.6f);
  EXPECT_FLOAT_EQ(p.HP, 0.6f * p.MaxHP);
  // Health is at 60 percent here, yet length still reads full, so the bar can't be taken as the
  // health after SetHPRate.
  EXPECT_FLOAT_EQ(p.length, 1);
}

}  // namespace
}  // namespace core_test
