/*
 * Checks the boxes that bosses leave: how they are dropped from a fixed pool, pointed at by arrows
 * while out of view, and turned into a chest panel when touched. Boxes move between relicBoxPool
 * and relicBoxes, and arrows are handed out afresh as frames run. Opening depends on shared state:
 * an open popup, a dead player or a cleared run each hold the chest back and leave the box lying.
 * The tests set that state directly, call GetRelicBox or step frames, then compare the lists and
 * the popup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/panels/RelicPanel.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace relicbox_test {
namespace {

using enemy_test::QuietRun;

// Gives each test a way to drop a box at a chosen spot without a fight, and to look up the chest
// panel, which is null while none is open.
class RelicBoxes : public QuietRun {
 protected:
  /// A boss killed where it stood: it goes back to the pool and leaves its box.
  static void KillBossAt(GameManager& gm, tw::Vector2 at) {
    Enemy* e = SpawnAt(gm, "Jungle209", at, true);
    // A fatal assertion only leaves this helper, not the calling test, so callers that index
    // relicBoxes depend on the spawn having worked.
    ASSERT_NE(e, nullptr);
    gm.MonsterDead(e);
  }
  static RelicPanel* Chest() { return tw::World::Get().FindObjectOfType<RelicPanel>(); }
};

// One direction in radians with the point expected for it, measured from the middle of the view.
// The edge text serves both as failure message and as the case's name.
struct EdgeCase {
  float theta;
  tw::Vector3 expected;
  const char* edge;
};

class EdgeOfViewTable : public QuietRun, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeOfViewTable, PlacesTheArrowWhereTheRayLeavesTheView) {
  GameManager& gm = StartQuietRun();
  // These are half sizes: the right edge lies at x = 16 and the top at y = 8.
  gm.cameraWidth = 16;
  gm.cameraHeight = 8;
  const EdgeCase c = GetParam();
  const tw::Vector3 v = gm.EdgeOfView(c.theta);
  EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.edge;
  EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.edge;
  EXPECT_EQ(v.z, 0);
}

// The angle of the upper right corner, about 0.46 rad. Flatter rays leave through the right edge,
// steeper ones through the top; at the corner itself 16 * tan(kBeta) is 8, so both edges meet.
const float kBeta = std::atan2(8.0f, 16.0f);
// Covers the middle of each edge, two corners, an angle beyond a full turn and a slanted ray. At
// -3/4 pi the ray is steeper than the corner, so it meets the bottom at y = -8 with x = -8.
INSTANTIATE_TEST_SUITE_P(
    Edges, EdgeOfViewTable,
    ::testing::Values(EdgeCase{0, {16, 0, 0}, "right"}, EdgeCase{tw::kPi / 2, {0, 8, 0}, "top"},
                      EdgeCase{tw::kPi, {-16, 0, 0}, "left"}, EdgeCase{-tw::kPi / 2, {0, -8, 0}, "bottom"},
                      EdgeCase{kBeta, {16, 8, 0}, "the upper right corner is on the right edge"},
                      EdgeCase{-(tw::kPi - kBeta), {-16, -8, 0}, "the lower left corner is on the left edge"},
                      EdgeCase{2 * tw::kPi + 0.1f, {16, 16 * std::tan(0.1f), 0}, "angles are brought into range"},
                      EdgeCase{-3 * tw::kPi / 4, {-8, -8, 0}, "bottom, left of the middle"}),
                         [](const auto& info) { return tw::test::CaseName(info.param.edge); });

TEST_F(RelicBoxes, EveryBossLeavesABoxButNeverMoreThanTwentyLie) {
  GameManager& gm = StartQuietRun();
  EXPECT_EQ(gm.relicBoxPool.size(), 20u);
  EXPECT_EQ(gm.relicArrowPool.size(), 20u);
  KillBossAt(gm, {3, 4});
  ASSERT_EQ(gm.relicBoxes.size(), 1u);
  const tw::Vector3 at = gm.relicBoxes[0]->transform().position();
  EXPECT_FLOAT_EQ(at.x, 3);
  EXPECT_FLOAT_EQ(at.y, 4);
  EXPECT_TRUE(gm.relicBoxes[0]->activeSelf());
  // Together with the first that makes 21 kills for 20 boxes. The last boss leaves nothing, and
  // boxesDropped must not count it.
  for (int i = 0; i < 20; ++i) KillBossAt(gm, {50 + static_cast<float>(i), 0});
  EXPECT_EQ(gm.relicBoxes.size(), 20u);
  EXPECT_TRUE(gm.relicBoxPool.empty());
  EXPECT_EQ(gm.loot.boxesDropped, 20);
}

TEST_F(RelicBoxes, AnOffScreenBoxGetsAnArrowAtTheEdgePointingAtItAndLosesItInView) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 me = ThePlayer().transform().position();
  // One box far to the right and one far above, both well out of view; arrows are given out in the
  // order the boxes were dropped.
  KillBossAt(gm, {me.x + 60, me.y});
  KillBossAt(gm, {me.x, me.y + 40});
  Frames(1);
  tw::GameObject* right = gm.relicArrowPool[0].Get();
  tw::GameObject* up = gm.relicArrowPool[1].Get();
  ASSERT_TRUE(right->activeSelf());
  ASSERT_TRUE(up->activeSelf());
  EXPECT_FALSE(gm.relicArrowPool[2]->activeSelf());
  const tw::Vector3 c = ThePlayer().transform().position();
  EXPECT_NEAR(right->transform().position().x, c.x + gm.cameraWidth, 1e-3f);
  EXPECT_NEAR(right->transform().position().y, c.y, 1e-3f);
  // The arrow's picture points up at rotation 0, so pointing right is a quarter turn clockwise,
  // -90. The turn is on the child, while the parent carries the position.
  EXPECT_NEAR(right->transform().GetChild(0)->localRotation(), -90, 1e-3f);
  EXPECT_NEAR(up->transform().position().y, c.y + gm.cameraHeight, 1e-3f);
  EXPECT_NEAR(up->transform().GetChild(0)->localRotation(), 0, 1e-3f);

  // The first box comes into view: in that same frame the arrows are handed out again.
  gm.relicBoxes[0]->transform().SetPosition({c.x + 1, c.y, 0});
  Frames(1);
  EXPECT_TRUE(gm.relicArrowPool[0]->activeSelf());
  EXPECT_NEAR(gm.relicArrowPool[0]->transform().GetChild(0)->localRotation(), 0, 1e-3f) << "now the box above's";
  EXPECT_FALSE(gm.relicArrowPool[1]->activeSelf());
}

TEST_F(RelicBoxes, TouchingABoxWhileAPanelIsOpenLeavesItThenTheChestOpensOnce) {
  GameManager& gm = StartQuietRun();
  KillBossAt(gm, {40, 0});
  tw::GameObject* box = gm.relicBoxes[0].Get();
  tw::GameObject* other = tw::World::Get().Create("SomePanel");
  // Any live object in popup counts as an open panel, so a bare one is enough to block the chest.
  gm.popup = other;
  gm.GetRelicBox(box);
  EXPECT_EQ(gm.relicBoxes.size(), 1u);
  EXPECT_TRUE(box->activeSelf());

  tw::Destroy(other);
  // The handle turns empty once the destroyed object is gone, and that alone frees the way for the
  // chest.
  Frames(1);
  EXPECT_FALSE(gm.popup);
  gm.GetRelicBox(box);
  EXPECT_TRUE(gm.relicBoxes.empty());
  EXPECT_FALSE(box->activeSelf());
  EXPECT_EQ(gm.relicBoxPool.size(), 20u);
  ASSERT_TRUE(gm.popup);
  Frames(1);
  EXPECT_NE(Chest(), nullptr);
  EXPECT_EQ(tw::Time::timeScale, 0);
  gm.GetRelicBox(box);  // touched again as it goes: nothing more
  // Returning the box twice would make 21 entries in the pool and let one box be dropped in two
  // places.
  EXPECT_EQ(gm.relicBoxPool.size(), 20u);
}

TEST_F(RelicBoxes, WalkingOntoABoxOpensTheChest) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 c = ThePlayer().transform().position();
  KillBossAt(gm, {c.x + 0.2f, c.y});
  // No call to GetRelicBox here: the contact has to be found by the running frames.
  Frames(2);
  EXPECT_TRUE(gm.relicBoxes.empty());
  EXPECT_NE(Chest(), nullptr);
  EXPECT_EQ(gm.loot.boxesOpened, 1);
  // Played on the run's effect player, in place of what it sounded.
  ASSERT_NE(gm.soundSource->clip, nullptr);
  EXPECT_EQ(gm.soundSource->clip->name, "GemsChest_Open");
}

TEST_F(RelicBoxes, NoChestOrLevelUpOpensWhileDeadOrClearedAndAPendingLevelUpWaitsForTheRevive) {
  GameManager& gm = StartQuietRun();
  // A single panel name leaves no choice about which level-up panel opens.
  gm.upgradeCanvas = {"LevelUpPanel"};
  DataManager& dm = DataManager::Instance();
  KillBossAt(gm, {40, 0});
  tw::GameObject* box = gm.relicBoxes[0].Get();

  // Dead: the bar fills in the frame of the death.
  dm.playerDead = true;
  ThePlayer().HP = 0;
  // A full bar would normally raise the level within a frame or two; while the player is dead it
  // must stay full and wait.
  ThePlayer().EXP = ThePlayer().MaxEXP;
  Frames(3);
  EXPECT_FALSE(gm.popup);
  EXPECT_EQ(ThePlayer().level, 1);
  gm.GetRelicBox(box);
  EXPECT_EQ(gm.relicBoxes.size(), 1u);

  // Revived: the level-up that waited opens now.
  dm.playerDead = false;
  ThePlayer().HP = ThePlayer().MaxHP;
  // The bar was not touched again, so reaching level 2 shows that the experience was kept through
  // the death.
  Frames(2);
  EXPECT_TRUE(gm.popup);
  EXPECT_EQ(ThePlayer().level, 2);
}

TEST_F(RelicBoxes, AfterTheClearNeitherPanelOpens) {
  GameManager& gm = StartQuietRun();
  gm.upgradeCanvas = {"LevelUpPanel"};
  KillBossAt(gm, {40, 0});
  // Cleared blocks both ways in: the full bar opens no level-up, and the touched box stays on the
  // ground.
  gm.cleared = true;
  ThePlayer().EXP = ThePlayer().MaxEXP;
  Frames(3);
  EXPECT_FALSE(gm.popup);
  gm.GetRelicBox(gm.relicBoxes[0].Get());
  EXPECT_EQ(gm.relicBoxes.size(), 1u);
  EXPECT_EQ(Chest(), nullptr);
}

}  // namespace
}  // namespace relicbox_test
