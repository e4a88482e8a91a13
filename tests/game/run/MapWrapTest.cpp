#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/render/Camera.h"
#include "engine/render/TileMap.h"
#include "tests/game/run/RunFixture.h"
#include "tests/CaseName.h"

namespace core_test {
namespace {

class MapWrapTest : public RunTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Select("Priestess", PlayerKind::Priestess, GetParam());
    gm_ = &StartRun();
    ASSERT_GT(gm_->mapWidth, 0);
    ASSERT_GT(gm_->mapHeight, 0);
  }

  /// The 3 x 3 block is whole (three columns and three rows, one tile width apart) and covers the
  /// camera's view with nothing to spare at an edge.
  void ExpectViewCovered(const char* when) {
    const tw::Camera& cam = *gm_->camera.Get();
    const tw::Vector3 c = cam.transform().position();
    const float halfH = cam.orthographicSize, halfW = halfH * cam.aspect;
    std::set<float> xs, ys;
    for (const auto& tile : gm_->maps) {
      const tw::Vector3 p = tile->transform().position();
      xs.insert(p.x);
      ys.insert(p.y);
      EXPECT_EQ(tile->transform().localPosition().z, 0);
    }
    ASSERT_EQ(xs.size(), 3u) << when;
    ASSERT_EQ(ys.size(), 3u) << when;
    EXPECT_NEAR(*xs.rbegin() - *xs.begin(), 2 * gm_->mapWidth, 1e-3) << when;
    EXPECT_NEAR(*ys.rbegin() - *ys.begin(), 2 * gm_->mapHeight, 1e-3) << when;
    EXPECT_LE(*xs.begin() - gm_->mapWidth / 2, c.x - halfW) << when;
    EXPECT_GE(*xs.rbegin() + gm_->mapWidth / 2, c.x + halfW) << when;
    EXPECT_LE(*ys.begin() - gm_->mapHeight / 2, c.y - halfH) << when;
    EXPECT_GE(*ys.rbegin() + gm_->mapHeight / 2, c.y + halfH) << when;
  }

  GameManager* gm_ = nullptr;
};

TEST_P(MapWrapTest, TilesStartAroundTheCentre) {
  const tw::Vector3 first = gm_->maps[0]->transform().localPosition();
  EXPECT_FLOAT_EQ(first.x, gm_->mapCenterX - gm_->mapWidth);
  EXPECT_FLOAT_EQ(first.y, gm_->mapCenterY - gm_->mapHeight);
  const tw::Vector3 right = gm_->maps[7]->transform().localPosition();  // column 2, row 1
  EXPECT_FLOAT_EQ(right.x, gm_->mapCenterX + gm_->mapWidth);
  EXPECT_FLOAT_EQ(right.y, gm_->mapCenterY);
  ExpectViewCovered("at the start");
}

TEST_P(MapWrapTest, FarRightTileJumpsLeftWhenWalkingLeft) {
  // 41 units left of the start, the right column is more than 40 units to the right.
  gm_->playerParent->transform().SetPosition({-41, 0, 0});
  tw::Input::State().SetControllerAxes(-1, 0);
  tw::Engine::Frame();
  for (int i = 6; i < 9; ++i) {
    EXPECT_FLOAT_EQ(gm_->maps[static_cast<size_t>(i)]->transform().localPosition().x, -2 * gm_->mapWidth)
        << "tile " << i;
  }
  tw::Input::State().SetControllerAxes(0, 0);
}

TEST_P(MapWrapTest, NoTileMovesAcrossTheDirectionNotWalked) {
  gm_->playerParent->transform().SetPosition({-41, 0, 0});
  tw::Input::State().SetControllerAxes(0, 1);  // walking up only
  tw::Engine::Frame();
  EXPECT_FLOAT_EQ(gm_->maps[6]->transform().localPosition().x, gm_->mapWidth);
  tw::Input::State().SetControllerAxes(0, 0);
}

TEST_P(MapWrapTest, BlockAlwaysCoversTheViewWhileWalkingEveryWay) {
  // Fast enough to cross several tiles each way in a few seconds of walking.
  ThePlayer().speed = 60;
  const tw::Vector2 legs[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {0.5f, -0.2f}};
  for (const tw::Vector2& leg : legs) {
    tw::Input::State().SetControllerAxes(leg.x, leg.y);
    for (int f = 0; f < 180; ++f) {
      tw::Engine::Frame();
      ExpectViewCovered("walking");
      if (HasFailure()) return;
    }
  }
  // Turning round on the spot right after a jump still leaves the view covered.
  for (int f = 0; f < 120; ++f) {
    tw::Input::State().SetControllerAxes(f % 2 == 0 ? 1.0f : -1.0f, 0);
    tw::Engine::Frame();
    ExpectViewCovered("turning");
  }
  tw::Input::State().SetControllerAxes(0, 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapWrapTest, ::testing::Values("Moor", "Lava", "Glacier"),
                         [](const auto& info) { return tw::test::CaseName(info.param); });

}  // namespace
}  // namespace core_test
