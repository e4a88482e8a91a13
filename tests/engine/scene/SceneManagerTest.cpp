/*
 * Drives scene changes frame by frame and checks what is left in the World after each one. A
 * request made between frames changes no objects by itself; the swap comes at the end of a frame,
 * so the tests call Frames before they look at the result. Every test starts with the same two
 * scenes, one with a builder only and one with three preparation steps, and judges the swap by the
 * active scene name, by objects found by name and by the object count.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

class SceneManagerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::Register("Menu", [] { World::Get().Create("MenuRoot"); });
    // The steps hold a plain this pointer, so they may run only while this fixture object lives.
    // They all raise the same counter, which shows how many step runs took place, not which step
    // ran.
    SceneManager::Register(
        "Game", [] { World::Get().Create("GameRoot"); },
        {[this] { ++prepared; }, [this] { ++prepared; }, [this] { ++prepared; }});
  }
  int prepared = 0;
};

TEST_F(SceneManagerTest, LoadReplacesEverythingButSurvivorsAtTheEndOfTheFrame) {
  SceneManager::LoadScene("Menu");
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveScene(), "Menu");
  GameObject* keeper = World::Get().Create("Keeper");
  World::Get().Create("Child", &keeper->transform());
  World::Get().DontDestroyOnLoad(keeper);
  // The Ref turns false once its object is destroyed, so it can be tested after the swap, where a
  // raw pointer would dangle.
  Ref<GameObject> menu(World::Get().Find("MenuRoot"));
  ASSERT_TRUE(menu);

  SceneManager::LoadScene("Game");
  EXPECT_TRUE(menu) << "nothing changes before the end of the frame";
  EXPECT_EQ(SceneManager::ActiveScene(), "Menu");
  Frames(1);
  EXPECT_FALSE(menu);
  EXPECT_NE(World::Get().Find("GameRoot"), nullptr);
  EXPECT_NE(World::Get().Find("Keeper"), nullptr);
  EXPECT_NE(World::Get().Find("Child"), nullptr);
  // GameRoot, Keeper and Child: marking Keeper alone also carried its child across.
  EXPECT_EQ(World::Get().ObjectCount(), 3u);
  EXPECT_EQ(SceneManager::ActiveScene(), "Game");
}

TEST_F(SceneManagerTest, LeavingGoesBackToThePreviousSceneOrQuitsOnTheFirst) {
  SceneManager::LoadScene("Menu");
  Frames(1);
  EXPECT_EQ(SceneManager::PreviousScene(), "");
  SceneManager::LoadScene("Game");
  Frames(1);
  EXPECT_EQ(SceneManager::PreviousScene(), "Menu");
  SceneManager::LeaveScene();
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveScene(), "Menu");
  EXPECT_FALSE(Engine::QuitRequested());

  // With the history dropped, Game counts as the first scene, and leaving it asks for a quit at
  // once, without a frame in between.
  SceneManager::Clear();
  SceneManager::LoadScene("Game");
  Frames(1);
  SceneManager::LeaveScene();
  EXPECT_TRUE(Engine::QuitRequested()) << "started on this scene: nothing to go back to";
}

TEST_F(SceneManagerTest, FirstLoadAskedForInAFrameWins) {
  SceneManager::LoadScene("Game");
  SceneManager::LoadScene("Menu");
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveScene(), "Game");
  EXPECT_EQ(World::Get().Find("MenuRoot"), nullptr);
  // The ignored request was not kept for later, and a new one is accepted once the frame has
  // passed.
  SceneManager::LoadScene("Menu");
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveScene(), "Menu");
}

TEST_F(SceneManagerTest, UnknownSceneIsLoggedAndChangesNothing) {
  World::Get().Create("Stay");
  SetErrorLogToStderr(false);
  LogCapture log;
  SceneManager::LoadScene("Nowhere");
  // Even a load that fails at once hands back an operation, already done, so a caller waiting on
  // it does not wait for good.
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  SetErrorLogToStderr(true);
  Frames(1);
  EXPECT_TRUE(log.HasError("Nowhere"));
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(World::Get().Find("Stay"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadClimbsToNinetyHoldsThereAndSwapsWhenReleased) {
  World::Get().Create("Old");
  auto op = SceneManager::LoadSceneAsync("Game");
  op->allowSceneActivation = false;
  // One step runs per frame and the steps share the first 0.9, so three steps give 0.9 / 3 = 0.3
  // each. The last 0.1 comes with the swap.
  const float expected[] = {0.3f, 0.6f, 0.9f};
  for (float p : expected) {
    Frames(1);
    EXPECT_NEAR(op->progress, p, 1e-5f);
    EXPECT_FALSE(op->isDone);
  }
  EXPECT_EQ(prepared, 3);
  Frames(30);
  EXPECT_NEAR(op->progress, 0.9f, 1e-5f) << "held";
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(World::Get().Find("Old"), nullptr);
  EXPECT_EQ(World::Get().Find("GameRoot"), nullptr);
  EXPECT_EQ(prepared, 3) << "each step runs once";

  op->allowSceneActivation = true;
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1);
  EXPECT_EQ(World::Get().Find("Old"), nullptr);
  EXPECT_NE(World::Get().Find("GameRoot"), nullptr);
  EXPECT_EQ(SceneManager::ActiveScene(), "Game");
  Frames(3);
  EXPECT_EQ(World::Get().ObjectCount(), 1u) << "the scene is built once";
}

TEST_F(SceneManagerTest, BackgroundLoadFallingDueWithALoadOfTheSameFrameWaitsItsTurn) {
  auto op = SceneManager::LoadSceneAsync("Game");
  // Two of the three steps are done here, so the third falls in the same frame as the Menu load
  // below.
  Frames(2);
  // Asked for before the background load's last step runs in the next frame.
  SceneManager::LoadScene("Menu");
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveScene(), "Menu");
  EXPECT_EQ(World::Get().Find("GameRoot"), nullptr);
  EXPECT_FALSE(op->isDone);
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(SceneManager::ActiveScene(), "Game");
  EXPECT_EQ(World::Get().Find("MenuRoot"), nullptr);
  EXPECT_EQ(World::Get().ObjectCount(), 1u) << "one scene at a time, never two built together";
}

TEST_F(SceneManagerTest, AsyncLoadWithoutStepsSwapsAtTheEndOfTheFirstFrame) {
  auto op = SceneManager::LoadSceneAsync("Menu");
  EXPECT_FALSE(op->isDone);
  Frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(World::Get().Find("MenuRoot"), nullptr);
}

}  // namespace
}  // namespace tw::test
