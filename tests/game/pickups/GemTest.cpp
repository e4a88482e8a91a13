/*
 * Follows an experience gem from the kill that drops it to its collection. The first tests check
 * the drop odds and pictures as pure functions; the others start a quiet run, place a dead enemy
 * with a known worth, and step frames while they watch the gem. Gems move between two lists, the
 * free pool and the ones in play, and the tests check that the two sizes together stay at 500.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/pickups/EXP.h"
#include "game/enemies/Enemy.h"
#include "game/run/GameManager.h"
#include "game/pickups/Item.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace pickup_test {
namespace {

using enemy_test::QuietRun;

/// A dead enemy for the drop: only its worth and its place matter.
Enemy* Corpse(float exp, tw::Vector2 at) {
  tw::GameObject* o = tw::World::Get().Create("Corpse");
  Enemy* e = o->AddComponent<Enemy>();
  e->EXP = exp;
  // The depth of 3 is deliberate: the gem must take x and y from the enemy but lie at depth 0, and
  // a corpse at 0 could not show the difference.
  o->transform().SetPosition({at.x, at.y, 3});
  return e;
}

float Distance2D(const tw::Vector3& a, const tw::Vector3& b) { return tw::Vector2::Distance({a.x, a.y}, {b.x, b.y}); }

struct BandCase {
  float worth;
  float gem;      // the worth of a gem when one drops
  float chance;   // how often one drops
};

class GemBands : public ::testing::TestWithParam<BandCase> {};

// The chance is the worth divided by the gem, which keeps the average equal to the worth. A worth
// of 3 drops a gem of 10 in 0.3 of the kills, and 10 * 0.3 = 3. Worths below 1 use a gem of 1 in
// the same way, and above 10 the gem carries the worth itself.
TEST_P(GemBands, OneGemOfTheBandDropsAsOftenAsTheWorthSays) {
  const BandCase c = GetParam();
  // A fixed seed makes the draws repeat, so the tolerances below cannot fail by chance from one
  // run to the next.
  tw::Random::InitState(17);
  constexpr int kDraws = 20000;
  int drops = 0;
  double total = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float v = GameManager::DropValue(c.worth);
    if (v > 0) {
      ++drops;
      EXPECT_FLOAT_EQ(v, c.gem);
    }
    total += v;
  }
  // At a chance of 0.5 the spread over 20000 draws is about 0.0035, so 0.015 leaves roughly four
  // times that.
  EXPECT_NEAR(static_cast<double>(drops) / kDraws, c.chance, 0.015) << c.worth;
  EXPECT_NEAR(total / kDraws, c.worth, 0.05 * c.worth + 0.01) << "on average a kill yields its worth";
}

INSTANTIATE_TEST_SUITE_P(Table, GemBands,
                         ::testing::Values(BandCase{0.5f, 1, 0.5f}, BandCase{1, 1, 1}, BandCase{0.1f, 1, 0.1f},
                                           BandCase{3, 10, 0.3f}, BandCase{10, 10, 1}, BandCase{25, 25, 1},
                                           BandCase{10.5f, 10.5f, 1}),
                         [](const auto& info) { return "Worth_" + tw::test::CaseName(info.param.worth); });

// Checks both sides of each limit: 2 keeps the first picture and 3 has the second, 15 keeps the
// second and 15.5 has the third, so a fraction counts.
TEST(GemSprite, PictureFollowsTheWorth) {
  EXPECT_EQ(EXP::SpriteIndex(1), 0);
  EXPECT_EQ(EXP::SpriteIndex(2), 0);
  EXPECT_EQ(EXP::SpriteIndex(3), 1);
  EXPECT_EQ(EXP::SpriteIndex(15), 1);
  EXPECT_EQ(EXP::SpriteIndex(15.5f), 2);
}

TEST_F(QuietRun, RunStartsWithFiveHundredFreeGems) {
  GameManager& gm = StartQuietRun();
  EXPECT_EQ(gm.EXPspawnPool.size(), 500u);
  EXPECT_TRUE(gm.EXPs.empty());
  for (const tw::Ref<EXP>& g : gm.EXPspawnPool) {
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->gameObject().activeSelf());
    EXPECT_TRUE(g->gameObject().CompareTag("Item"));
  }
}

TEST_F(QuietRun, KillWorthTwentyFiveDropsOneLargeGemWhereTheEnemyDied) {
  GameManager& gm = StartQuietRun();
  // A worth above 10 drops for certain, so this needs no seed.
  gm.GenerateExp(Corpse(25, {6, -4}));
  ASSERT_EQ(gm.EXPs.size(), 1u);
  EXPECT_EQ(gm.EXPspawnPool.size(), 499u);
  EXP& g = *gm.EXPs.front().Get();
  EXPECT_FLOAT_EQ(g.exp, 25);
  EXPECT_TRUE(g.gameObject().activeSelf());
  EXPECT_FALSE(g.isEating);
  const tw::Vector3 at = g.transform().position();
  EXPECT_FLOAT_EQ(at.x, 6);
  EXPECT_FLOAT_EQ(at.y, -4);
  EXPECT_FLOAT_EQ(at.z, 0);
  const auto* sprite = g.gameObject().GetComponent<tw::SpriteRenderer>();
  ASSERT_EQ(g.expSprites.size(), 3u);
  EXPECT_EQ(sprite->sprite, g.expSprites[2]);
}

TEST_F(QuietRun, FullPoolMergesTheWholeWorthIntoOneOfTheTenOldest) {
  GameManager& gm = StartQuietRun();
  // Far from the character, so nothing is picked up meanwhile.
  for (int i = 0; i < GameManager::MAXEXP; ++i) gm.GenerateExp(Corpse(12, {40 + static_cast<float>(i % 20), 40}));
  ASSERT_EQ(gm.EXPs.size(), 500u);
  EXPECT_TRUE(gm.EXPspawnPool.empty());
  // The oldest gems stand at the front. At 2 each is one short of the medium picture, so a merged
  // worth of 1 shows in both the number and the sprite.
  for (int i = 0; i < 10; ++i) gm.EXPs[static_cast<size_t>(i)]->setExp(2);

  gm.GenerateExp(Corpse(1, {0, 0}));
  EXPECT_EQ(gm.EXPs.size(), 500u) << "nothing new drops";
  int grown = 0;
  for (int i = 0; i < 10; ++i) {
    EXP& g = *gm.EXPs[static_cast<size_t>(i)].Get();
    // An exact comparison is fine here, as 2 + 1 has no rounding in a float.
    if (g.exp == 3) {
      ++grown;
      EXPECT_EQ(g.gameObject().GetComponent<tw::SpriteRenderer>()->sprite, g.expSprites[1]) << "2 to 3 turns medium";
    } else {
      EXPECT_FLOAT_EQ(g.exp, 2);
    }
  }
  // Which of the ten takes the worth is left open; it just must not be split or given twice.
  EXPECT_EQ(grown, 1);
  for (size_t i = 10; i < gm.EXPs.size(); ++i) EXPECT_FLOAT_EQ(gm.EXPs[i]->exp, 12) << i;

  // A worth below 1 is not a chance any more: all of it goes in.
  float before = 0;
  // The sum is 490 * 12 + 9 * 2 + 3 = 5901, where neighbouring floats lie about 0.0005 apart, so a
  // gain of 0.25 is still measured well within the tolerance.
  for (const auto& g : gm.EXPs) before += g->exp;
  gm.GenerateExp(Corpse(0.25f, {0, 0}));
  float after = 0;
  for (const auto& g : gm.EXPs) after += g->exp;
  EXPECT_NEAR(after - before, 0.25f, 1e-3);
}

/// A gem of `worth` lying `distance` to the right of the character.
EXP* GemBeside(GameManager& gm, float worth, float distance) {
  // Pass a worth that is certain to drop, such as 1 or at least 10. With another worth no gem may
  // appear, and the last entry would be an older gem.
  const tw::Vector3 h = gm.player->transform().position();
  gm.GenerateExp(Corpse(worth, {h.x + distance, h.y}));
  return gm.EXPs.empty() ? nullptr : gm.EXPs.back().Get();
}

TEST_F(QuietRun, FlyingGemBacksOffThenHomesInAtTerminalSpeedAndIsCollected) {
  GameManager& gm = StartQuietRun();
  gm.expAdjust = 1.1f;
  Player& p = ThePlayer();
  EXP* g = GemBeside(gm, 12, 3);  // outside the pickup radius
  ASSERT_NE(g, nullptr);
  Frames(2);
  EXPECT_FALSE(g->isEating) << "a gem out of reach lies still";
  g->Eat();
  const tw::Vector3 h = p.transform().position();
  std::vector<float> distance;
  // Starts far below the negative speed with which the gem backs away, so the first reading
  // replaces it.
  float topSpeed = -100;
  // The limit of 300 frames, 5 seconds, turns a gem that never arrives into a failed check instead
  // of an endless loop.
  while (g->isEating && distance.size() < 300) {
    Frames(1);
    distance.push_back(Distance2D(g->transform().position(), h));
    topSpeed = std::max(topSpeed, g->speed);
  }
  ASSERT_FALSE(g->isEating) << "arrived";
  // 15 frames (0.25 s) backing away, then closing in.
  const auto farthest = std::max_element(distance.begin(), distance.end()) - distance.begin();
  // Readings count from 0, so the fifteenth frame is index 14.
  EXPECT_NEAR(static_cast<double>(farthest), 14, 1.5);
  EXPECT_GT(distance[static_cast<size_t>(farthest)], 3.0f);
  // At the turn the speed passes through 0 for a frame, and the arrival frame itself does not
  // move the gem: both readings repeat the one before.
  for (size_t i = static_cast<size_t>(farthest) + 2; i + 1 < distance.size(); ++i) EXPECT_LT(distance[i], distance[i - 1]);
  EXPECT_LT(distance.back(), Item::kArrival);
  EXPECT_FLOAT_EQ(topSpeed, Item::terminalSpeed);
  EXPECT_NEAR(p.EXP, 12 * 1.1f, 1e-4);
  EXPECT_TRUE(gm.EXPs.empty());
  EXPECT_EQ(gm.EXPspawnPool.size(), 500u);
  EXPECT_FALSE(g->gameObject().activeSelf());
  const tw::AudioSource* sound = gm.soundSource.Get();
  ASSERT_NE(sound, nullptr);
  ASSERT_NE(sound->clip, nullptr);
  EXPECT_EQ(sound->clip->name, "item");
}

TEST_F(QuietRun, PickupRadiusStartsTheFlightOnceAndASecondEatDoesNotRestartIt) {
  GameManager& gm = StartQuietRun();
  // A worth of 1 drops for certain.
  EXP* g = GemBeside(gm, 1, 1);  // inside the 1.5 radius
  ASSERT_NE(g, nullptr);
  Frames(1);
  ASSERT_TRUE(g->isEating);
  Frames(5);
  const float speed = g->speed;
  EXPECT_GT(speed, Item::kStartSpeed);
  // A restart would set the speed back to kStartSpeed, which the check before this has shown to be
  // lower.
  g->Eat();
  EXPECT_FLOAT_EQ(g->speed, speed);
}

TEST_F(QuietRun, CollectedGemsFillTheBarAndRaiseTheLevel) {
  GameManager& gm = StartQuietRun();
  Player& p = ThePlayer();
  ASSERT_EQ(p.level, 1);
  // The gems lie at 0.5, 0.7, 0.9 and 1.1, all within the pickup radius, so they start flying
  // without the character moving.
  for (int i = 0; i < 4; ++i) GemBeside(gm, 12, 0.5f + 0.2f * static_cast<float>(i));
  Frames(120);
  EXPECT_TRUE(gm.EXPs.empty());
  EXPECT_GE(p.level, 2) << "48 experience is past the first two bars";
}

/// A loose pickup of `kind` beside the character, the way a broken container leaves one.
Item* LooseItem(GameManager& gm, Item::ItemKind kind, bool revealed) {
  tw::GameObject* o = tw::World::Get().Create("Loose");
  o->SetTag("Item");
  o->AddComponent<tw::CircleCollider>()->radius = 0.25f;
  Item* item = o->AddComponent<Item>();
  item->kind = kind;
  item->isRevealed = revealed;
  const tw::Vector3 h = gm.player->transform().position();
  o->transform().SetPosition({h.x + 1, h.y, 0});
  return item;
}

TEST_F(QuietRun, UnbrokenContainerIsNotPickedUpButRevealedGoldIs) {
  GameManager& gm = StartQuietRun();
  // Both items share one spot, kind and collider, so isRevealed alone can explain why one flies
  // and the other stays.
  Item* shut = LooseItem(gm, Item::ItemKind::GOLD, false);
  Item* open = LooseItem(gm, Item::ItemKind::GOLD, true);
  Frames(1);
  EXPECT_FALSE(shut->isEating);
  EXPECT_TRUE(open->isEating);
  const float before = gm.goldGot;
  Frames(120);
  EXPECT_FALSE(open->gameObject().activeSelf());
  // One gold pickup is worth 15 before the adjustment; if the closed one were collected too, the
  // gain would be twice that.
  EXPECT_NEAR(gm.goldGot - before, 15 * gm.goldAdjust, 1e-3);
}

}  // namespace
}  // namespace pickup_test
