/*
 * Starts tweens and steps frames, then reads what they left on a transform, a colour or a
 * callback's variable. A tween is started through Tweens, adjusted through the handle it returns,
 * and then runs by itself as frames pass. The frame counts rest on a step of 1/60 second, often
 * with one frame to spare for rounding. Values on the way may be slightly off, but the end must be
 * the target itself. Kills, destroyed targets and a full pool are read from the handle and the
 * active count.
 */
#include <gtest/gtest.h>

#include "engine/scene/Colored.h"
#include "engine/scene/Tween.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

// The least a colour tween can drive. It starts white, so a fade that touched more than alpha
// would show in the red value.
class Tinted : public Component, public Colored {
 public:
  Color color = Color::White();
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
};

class TweenTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A small pool, so a test can fill it and make it grow with few tweens.
    Tweens::SetCapacity(8);
    object = World::Get().Create("O");
  }
  GameObject* object = nullptr;
};

TEST_F(TweenTest, MoveRunsOnGameTimeAndEndsExactlyOnTarget) {
  bool done = false;
  auto h = Tweens::Move(object->transform(), {6, 0, 0}, 1.0f).OnComplete([&] { done = true; });
  Frames(30);
  // 30 frames are half of the one second, so x is half of 6.
  EXPECT_NEAR(object->transform().position().x, 3, 0.01f);
  Time::timeScale = 0;
  Frames(100);
  EXPECT_NEAR(object->transform().position().x, 3, 0.01f) << "frozen while paused";
  Time::timeScale = 1;
  // The half second left is 30 frames; the extra one covers float steps that add up to just under
  // a second.
  Frames(31);
  EXPECT_TRUE(done);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(object->transform().position(), Vector3(6, 0, 0));
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

struct EaseCase {
  const char* name;
  Ease ease;
  // Worked out at 0.5: InQuad gives 0.25, OutCubic 1 - 0.125 = 0.875. OutBack overshoots, so its
  // value is above 1 before it settles.
  float half;  // eased value halfway through
};

class TweenEaseTest : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEaseTest, StartsAtTheStartPassesItsMidpointAndEndsAtTheEnd) {
  // Outside the range of 10 to 20, so a callback that never ran cannot pass for a result.
  float value = -1;
  auto h = Tweens::Value(object->AddComponent<Tinted>(), 10, 20, 1, [&](float v) { value = v; });
  h.SetEase(GetParam().ease);
  Frames(30);
  EXPECT_NEAR(value, 10 + 10 * GetParam().half, 1e-3f);
  Frames(31);
  EXPECT_FLOAT_EQ(value, 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, TweenEaseTest,
                         ::testing::Values(EaseCase{"Linear", Ease::Linear, 0.5f},
                                           EaseCase{"InQuad", Ease::InQuad, 0.25f},
                                           EaseCase{"OutQuad", Ease::OutQuad, 0.75f},
                                           EaseCase{"InOutQuad", Ease::InOutQuad, 0.5f},
                                           EaseCase{"OutCubic", Ease::OutCubic, 0.875f},
                                           EaseCase{"OutBack", Ease::OutBack, 1.0876975f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, LocalMoveFollowsLocalValuesUnderAMovingParent) {
  GameObject* parent = World::Get().Create("Parent");
  object->transform().SetParent(&parent->transform(), false);
  parent->transform().SetLocalPosition({100, 0, 0});
  // The last argument picks local values. The parent stands at x = 100, so a tween working on
  // world values would pull the object back towards 0.
  Tweens::Move(object->transform(), {0, 4, 0}, 0.5f, true);
  Frames(31);
  EXPECT_EQ(object->transform().localPosition(), Vector3(0, 4, 0));
  EXPECT_EQ(object->transform().position(), Vector3(100, 4, 0));
}

TEST_F(TweenTest, UnscaledTweenGoesOnWhilePausedAndDelayWaits) {
  Time::timeScale = 0;
  // The delay takes 15 frames and the scaling 30 more. After 15 frames nothing has changed, after
  // 30 the scale is halfway from 1 to 3, and 16 more finish it.
  Tweens::Scale(object->transform(), {3, 3, 1}, 0.5f).SetUnscaled().SetDelay(0.25f);
  Frames(15);
  EXPECT_NEAR(object->transform().localScale().x, 1, 1e-4f);
  Frames(15);
  EXPECT_NEAR(object->transform().localScale().x, 2, 0.01f);
  Frames(16);
  EXPECT_EQ(object->transform().localScale(), Vector3(3, 3, 1));
}

TEST_F(TweenTest, FadeAndColourDriveAColoredComponent) {
  auto* t = object->AddComponent<Tinted>();
  Tweens::Fade(t, 0, 0.5f);
  Frames(31);
  EXPECT_FLOAT_EQ(t->color.a, 0);
  EXPECT_FLOAT_EQ(t->color.r, 1);
  Tweens::ColorTo(t, {0, 0, 1, 1}, 0.5f);
  Frames(31);
  EXPECT_EQ(t->color, (Color{0, 0, 1, 1}));
  // The error below is expected, so it is kept off stderr and the output is switched back on
  // afterwards. A Tracer has no colour, so Fade gives back an inactive handle.
  SetErrorLogToStderr(false);
  LogCapture log;
  EXPECT_FALSE(Tweens::Fade(object->AddComponent<Tracer>(), 0, 1).IsActive());
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("colour"));
}

TEST_F(TweenTest, TweenOfADestroyedTargetIsDropped) {
  auto* t = object->AddComponent<Tinted>();
  auto move = Tweens::Move(object->transform(), {1, 0, 0}, 1);
  auto fade = Tweens::Fade(t, 0, 1);
  Frames(2);
  // Takes both targets at once: the transform that moves and the component that fades.
  Destroy(object);
  Frames(2);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillStopsOneAndKillAllStopsAnObjectsTweens) {
  auto* t = object->AddComponent<Tinted>();
  GameObject* other = World::Get().Create("Other");
  auto a = Tweens::Move(object->transform(), {1, 0, 0}, 1);
  Tweens::Fade(t, 0, 1);
  auto c = Tweens::Move(other->transform(), {1, 0, 0}, 1);
  a.Kill();
  EXPECT_FALSE(a.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 2u);
  // Reaches the fade too, though its target is a component of the object and not its transform.
  // The other object's tween goes on, and no frame is needed for the count to drop.
  Tweens::KillAll(object);
  EXPECT_EQ(Tweens::ActiveCount(), 1u);
  EXPECT_TRUE(c.IsActive());
}

TEST_F(TweenTest, CapacityGrowsPastItsSizeAndSaysSo) {
  const size_t capacity = Tweens::Capacity();
  LogCapture log;
  // Fills the pool to the last slot without a message. The tweens share one target, so a new one
  // does not replace those before it.
  for (size_t i = 0; i < capacity; ++i) Tweens::Move(object->transform(), {1, 0, 0}, 1);
  EXPECT_FALSE(log.HasDebug("tween capacity"));
  auto extra = Tweens::Move(object->transform(), {1, 0, 0}, 1);
  EXPECT_TRUE(log.HasDebug("tween capacity")) << log.Debug();
  EXPECT_GT(Tweens::Capacity(), capacity);
  EXPECT_TRUE(extra.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), capacity + 1);
}

TEST_F(TweenTest, CallbacksMayStartTweensEvenWhenThatGrowsThePool) {
  int applied = 0;
  int completed = 0;
  GameObject* target = object;
  // On its last step the value tween fills the pool from its apply callback, growing it under
  // the slot that is running, and then completes.
  Tweens::Value(object->AddComponent<Tinted>(), 0, 1, 0.05f, [&](float v) {
    ++applied;
    if (v < 1) return;
    const size_t room = Tweens::Capacity() - Tweens::ActiveCount();
    // Running up to and including room starts one tween more than fits, which forces the growth.
    // Each lasts less than a frame, so two more frames clear them all.
    for (size_t i = 0; i <= room; ++i) Tweens::Move(target->transform(), {1, 0, 0}, 0.01f);
  }).OnComplete([&] { ++completed; });
  Frames(3);
  EXPECT_EQ(applied, 3);
  EXPECT_EQ(completed, 1);
  Frames(2);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

}  // namespace
}  // namespace tw::test
