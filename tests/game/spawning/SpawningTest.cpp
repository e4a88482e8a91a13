/*
 * Checks how enemies enter a quiet run: where they are placed, what speed and health they get, and
 * whether the stage data behind them is sound. Most tests start the run, then call the game
 * manager's spawn methods directly and read the newest or the whole list of live monsters. One
 * test instead fills the spawner's schedule and steps frames, so that time triggers the spawns.
 * All state hangs on the manager from StartQuietRun, so that call has to come before any prefab or
 * player is touched. The last tests spawn nothing and read the loaded prefabs and the stage
 * schedules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/enemies/EnemySpawner.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace enemy_test {
namespace {

using Destination = SpawnData::Destination;

class Spawning : public QuietRun {
 protected:
  // A group member of known speed and collider radius.
  static tw::GameObject& GroupPrefab(float speed, float radius = 0.5f) {
    // The numbers are spliced into the raw JSON as text, so a radius of 0.5 arrives as 0.500000.
    // The template has to be registered before Instantiate can find it by name.
    tw::Templates::AddText("Marcher", R"({"base": "EnemyBase", "name": "Marcher", "components": [
        {"type": "SpriteRenderer", "sprite": "Undead101"}, {"type": "Animator", "controller": "Undead101"},
        {"type": "CircleCollider", "radius": )" + std::to_string(radius) + R"(},
        {"type": "Enemy", "speed": )" + std::to_string(speed) + R"(, "MaxHP": 5}]})");
    // The holder is switched off before the copy is made under it, so the copy serves only as a
    // source for spawning and does not join the run as an enemy itself.
    tw::GameObject* holder = tw::World::Get().Create("Held");
    holder->SetActive(false);
    return *tw::Templates::Instantiate("Marcher", &holder->transform());
  }
};

TEST_F(Spawning, SingleSpawnsLandOnTheEllipseMostlyAhead) {
  GameManager& gm = StartQuietRun();
  tw::GameObject* prefab = gm.enemyData->GetPrefab("Undead102");
  ASSERT_NE(prefab, nullptr);
  // This is a local position while the enemies below are read in world space, so the differences
  // are true offsets only while nothing above playerParent is moved.
  const tw::Vector3 h = gm.playerParent->transform().localPosition();
  // Spawns 500 enemies one at a time and counts those for which the given test on the offset from
  // the player holds. The placement checks run on each of them, so the second call repeats them
  // for another direction.
  auto spawnAndCount = [&](auto ahead) {
    int count = 0;
    for (int i = 0; i < 500; ++i) {
      gm.Spawn(*prefab, SpawnData(0, "Undead102", 1, Destination::Player, false));
      Enemy* e = gm.monsters.back().Get();
      const tw::Vector3 p = e->transform().position();
      const float dx = p.x - h.x;
      const float dy = p.y - h.y;
      // Between the ellipses of 15 x 10 and 17 x 12 units.
      EXPECT_GE(dx * dx / (15 * 15) + dy * dy / (10 * 10), 1 - 1e-4);
      // An offset of (16, 0) passes both checks: 256 / 225 is about 1.14, outside the inner
      // ellipse, and 256 / 289 is about 0.89, inside the outer one.
      EXPECT_LE(dx * dx / (17 * 17) + dy * dy / (12 * 12), 1 + 1e-4);
      EXPECT_TRUE(e->collider()->enabled());
      EXPECT_FALSE(e->HasDestination()) << "single spawns chase the player";
      if (ahead(dx, dy)) ++count;
      // The two passes make 1000 spawns, more than the pool of 600, so each enemy is retired
      // before the next one is spawned.
      gm.MonsterDead(e);
    }
    return count;
  };
  // Not moved yet: 7 in 10 from the right half, the rest anywhere, so about 85 % on the right.
  const int right = spawnAndCount([](float dx, float) { return dx > 0; });
  // The expected share is 0.7 + 0.3 / 2 = 0.85, or 425 of 500. The limits of 390 and 460 lie over
  // four standard deviations (about 8 each) away, so chance alone hardly ever fails the test.
  EXPECT_GT(right, 0.78 * 500);
  EXPECT_LT(right, 0.92 * 500);
  // Facing down makes the lower half the favoured one, which shows that the bias follows the
  // player's direction and is not fixed to the right.
  ThePlayer().lastDirection = {0, -1, 0};
  const int below = spawnAndCount([](float, float dy) { return dy < 0; });
  EXPECT_GT(below, 0.78 * 500);
  EXPECT_LT(below, 0.92 * 500);
}

TEST_F(Spawning, GroupPacksInAHexagonWalkAndSweepsAcross) {
  GameManager& gm = StartQuietRun();
  tw::GameObject& prefab = GroupPrefab(2, 0.5f);
  const tw::Vector3 h = gm.playerParent->transform().localPosition();
  gm.SpawnGroup(&prefab, SpawnData(0, "Marcher", 12, Destination::Across, false), 12);
  ASSERT_EQ(gm.monsters.size(), 12u);
  const tw::Vector3 first = gm.monsters[0]->transform().position();
  const tw::Vector3 dest = gm.monsters[0]->destination;
  // On the ellipse of 16 x 12 units, heading for the point five times as far on the other side.
  const float cx = (first.x - h.x) / 16, cy = (first.y - h.y) / 12;
  EXPECT_NEAR(cx * cx + cy * cy, 1, 1e-4);
  // A first member at offset (16, 0) from the player must head for offset (-80, 0), so its path
  // crosses the player's position.
  EXPECT_NEAR(dest.x - h.x, -5 * (first.x - h.x), 1e-3);
  EXPECT_NEAR(dest.y - h.y, -5 * (first.y - h.y), 1e-3);
  // Offsets from the first member, in collider radii; 0.866 and 1.732 are half the root of 3 and
  // the root of 3. Each member lies one radius from the one before it, and the walk returns to
  // earlier spots: members 0, 2 and 10 share one.
  const float expected[12][2] = {{0, 0},         {1, 0},         {0, 0},     {-0.5f, -0.866f},
                                 {0, -1.732f},   {1, -1.732f},   {1.5f, -0.866f}, {2.5f, -0.866f},
                                 {2, 0},         {1, 0},         {0, 0},     {-0.5f, -0.866f}};
  for (size_t i = 0; i < 12; ++i) {
    const Enemy& e = *gm.monsters[i].Get();
    const tw::Vector3 p = e.transform().position();
    // Dividing by the radius given to GroupPrefab turns world units into the table's units; change
    // both together.
    EXPECT_NEAR((p.x - first.x) / 0.5f, expected[i][0], 2e-3) << i;
    EXPECT_NEAR((p.y - first.y) / 0.5f, expected[i][1], 2e-3) << i;
    // Every member walks to its own point, so the cluster keeps its shape.
    EXPECT_NEAR(e.destination.x - dest.x, p.x - first.x, 2e-3) << i;
    EXPECT_NEAR(e.destination.y - dest.y, p.y - first.y, 2e-3) << i;
    EXPECT_FLOAT_EQ(e.speed, 4) << "slow members walk at double speed";
  }
}

// A template's speed and the speed its members must have once they are spawned as a group.
struct GroupSpeedCase {
  float speed;
  float walks;
};

class GroupSpeed : public Spawning, public ::testing::WithParamInterface<GroupSpeedCase> {};

TEST_P(GroupSpeed, SlowMembersAreDoubled) {
  GameManager& gm = StartQuietRun();
  tw::GameObject& prefab = GroupPrefab(GetParam().speed);
  gm.SpawnGroup(&prefab, SpawnData(0, "Marcher", 15, Destination::Across, false), 15);
  ASSERT_EQ(gm.monsters.size(), 15u);
  for (const auto& e : gm.monsters) EXPECT_FLOAT_EQ(e->speed, GetParam().walks);
}

// The values sit on both sides of the limit: 3.9 is doubled to 7.8, while 4 is left alone. A
// member just under the limit therefore ends up faster than one of speed 5.
INSTANTIATE_TEST_SUITE_P(Table, GroupSpeed,
                         ::testing::Values(GroupSpeedCase{2, 4}, GroupSpeedCase{3.9f, 7.8f}, GroupSpeedCase{4, 4},
                                           GroupSpeedCase{5, 5}),
                         [](const auto& info) { return "Speed_" + tw::test::CaseName(info.param.speed); });

TEST_F(Spawning, GroupNeedsASweepingEntryAndStopsWhereThePoolRunsOut) {
  GameManager& gm = StartQuietRun();
  tw::GameObject& prefab = GroupPrefab(2);
  // Neither call may spawn: the first does not sweep across, and the second asks for no members.
  gm.SpawnGroup(&prefab, SpawnData(0, "Marcher", 5, Destination::Player, false), 5);
  gm.SpawnGroup(&prefab, SpawnData(0, "Marcher", 0, Destination::Across, false), 0);
  EXPECT_TRUE(gm.monsters.empty());
  tw::GameObject* single = gm.enemyData->GetPrefab("Undead102");
  // Leaves three places free, so the group of ten below gets only three members in: 597 + 3 = 600.
  for (int i = 0; i < GameManager::MAXENEMY - 3; ++i) gm.Spawn(*single, SpawnData(0, "Undead102", 1, Destination::Player, false));
  gm.SpawnGroup(&prefab, SpawnData(0, "Marcher", 10, Destination::Across, false), 10);
  EXPECT_EQ(gm.monsters.size(), 600u) << "the whole enemy pool";
  EXPECT_TRUE(gm.spawnPool.empty());
  // With the pool empty, a single spawn must leave the list as it was.
  gm.Spawn(*single, SpawnData(0, "Undead102", 1, Destination::Player, false));
  EXPECT_EQ(gm.monsters.size(), 600u) << "skipped";
}

TEST_F(Spawning, ScheduleSpawnsThroughTheRunDriver) {
  GameManager& gm = StartQuietRun();
  // Set before the entries fall due, because the health checked below depends on the player's
  // level at spawning.
  ThePlayer().level = 9;
  // The four entries share one due time, so their order here fixes the indexes below: the boss is
  // 0, the Undead102 are 1 to 4 and the group is 5 to 10.
  gm.spawner->spawnData = {SpawnData(gm.timeElapsed + 0.55f, "Jungle209", 1, Destination::Player, true),
                           SpawnData(gm.timeElapsed + 0.55f, "Undead102", 4, Destination::Player, false),
                           SpawnData(gm.timeElapsed + 0.55f, "Nobody999", 4, Destination::Player, false),
                           SpawnData(gm.timeElapsed + 0.55f, "Undead101", 6, Destination::Across, false)};
  tw::LogCapture log;
  // These 30 frames must stop short of 0.55 s and the next five must pass it; at 60 frames a
  // second that is 0.5 s and about 0.58 s.
  Frames(30);
  EXPECT_TRUE(gm.monsters.empty());
  Frames(5);
  // 1 + 4 + 0 + 6 = 11. The count is asserted because the checks below index up to 10.
  ASSERT_EQ(gm.monsters.size(), 11u) << "the unknown name spawns nothing";
  const Enemy& boss = *gm.monsters[0].Get();
  EXPECT_TRUE(boss.isBoss);
  EXPECT_FLOAT_EQ(boss.MaxHP, 80 * 9) << "BossHPCoeffi x level";
  EXPECT_TRUE(boss.sprite()->material.IsKeywordEnabled("OUTBASE_ON"));
  EXPECT_FALSE(gm.monsters[1]->isBoss);
  // Ordinary enemies add the level to their base health, 5 + 9 = 14, where the boss multiplies by
  // it, 80 x 9 = 720.
  EXPECT_FLOAT_EQ(gm.monsters[1]->MaxHP, 5 + 9);
  EXPECT_TRUE(gm.monsters[10]->HasDestination());
  // The message appears for a known boss as well as for the unknown name, so on its own it does
  // not signal a failed lookup.
  EXPECT_TRUE(log.HasDebug("find enemy Jungle209\n"));
  EXPECT_TRUE(log.HasDebug("find enemy Nobody999\n"));
  Frames(60);
  EXPECT_EQ(gm.monsters.size(), 11u) << "each entry once";
}

TEST_F(Spawning, EveryScheduledNameHasATemplate) {
  GameManager& gm = StartQuietRun();
  EXPECT_EQ(gm.enemyData->Prefabs().size(), 48u);
  const bool haveArt = std::filesystem::exists(std::filesystem::path(TW_GENERATED_DIR) / "art" / "sprites.json");
  for (const auto& p : gm.enemyData->Prefabs()) {
    // Asserted, not just expected, since the lines below dereference the prefab.
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->activeInHierarchy()) << p->name() << " only carries data";
    const Enemy* e = p->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->speed, 0) << p->name();
    EXPECT_GT(e->MaxHP, 0) << p->name();
    EXPECT_GT(e->BossHPCoeffi, 0) << p->name();
    EXPECT_GT(e->attack, 0) << p->name();
    const auto* c = p->GetComponent<tw::CircleCollider>();
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->radius, 0.2f);
    const auto* s = p->GetComponent<tw::SpriteRenderer>();
    ASSERT_NE(s, nullptr);
    // The art is checked when the atlas has been built (the full build makes it).
    if (haveArt) {
      EXPECT_NE(s->sprite, nullptr) << p->name() << " has no art";
    }
  }
}

// The enemies of each stage get tougher window after window: the mean base health of the
// enemies a 120 s window brings (bosses aside) rises every time.
class StageDifficulty : public Spawning, public ::testing::WithParamInterface<const char*> {};

TEST_P(StageDifficulty, RisesEveryTwoMinutes) {
  GameManager& gm = StartQuietRun();
  const std::optional<std::string> text = tw::Resources::LoadText(GetParam());
  ASSERT_TRUE(text);
  float previous = 0;
  float first = 0;
  for (int w = 0; w < 10; ++w) {
    float health = 0;
    int count = 0;
    for (const SpawnData& d : EnemySpawner::ParseSchedule(*text, GetParam())) {
      // Windows are half open: an entry at 120 s counts for window 1, not window 0.
      if (d.isBoss || d.time < 120 * w || d.time >= 120 * (w + 1)) continue;
      const tw::GameObject* prefab = gm.enemyData->GetPrefab(d.name);
      ASSERT_NE(prefab, nullptr) << d.name;
      // Weighted by the number spawned: 10 enemies of 5 health and 30 of 9 give 320 / 40 = 8.
      health += prefab->GetComponent<Enemy>()->MaxHP * static_cast<float>(d.number);
      count += d.number;
    }
    // A window without ordinary enemies gives 0 / 0, which is not a number; the comparison below
    // is then false and the test fails.
    const float mean = health / static_cast<float>(count);
    EXPECT_GT(mean, previous) << GetParam() << " window " << w;
    if (w == 0) first = mean;
    previous = mean;
  }
  // By now previous holds the mean of the last window, 1080 to 1200 s; a first mean of 5 would
  // need more than 25 here.
  EXPECT_GT(previous, 5 * first) << "the last minutes bring far tougher enemies than the first";
}

INSTANTIATE_TEST_SUITE_P(Stages, StageDifficulty, ::testing::Values("Stage1", "Stage2", "Stage3"),
                         [](const auto& info) { return tw::test::CaseName(info.param); });

}  // namespace
}  // namespace enemy_test
