/*
 * Runs whole engine frames on the headless platform and checks what the clock, the scene, the quit
 * request and the application events look like afterwards. The fixture resets the engine around
 * each test, so frame counts and times start at zero and can be compared with exact values. Time
 * scales are set before the frames run, since the totals checked afterwards assume one scale for
 * the whole run.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using EngineLoopTest = EngineTest;

struct ClockCase {
  const char* name;
  float timeScale;
  int frames;
};

class EngineClockTest : public EngineTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(EngineClockTest, GameTimeIsRealTimeTimesTheScale) {
  const ClockCase& c = GetParam();
  Time::timeScale = c.timeScale;
  Frames(c.frames);
  // Multiplied in double so that the expected total gathers no float error of its own. For Tenth,
  // 600 steps at scale 0.1 must give the game time of 60 steps, to within 1e-6.
  const double real = c.frames * static_cast<double>(HeadlessPlatform::kStep);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, HeadlessPlatform::kStep);
  EXPECT_FLOAT_EQ(Time::deltaTime, HeadlessPlatform::kStep * c.timeScale);
  EXPECT_NEAR(Time::unscaledTime, real, 1e-6);
  EXPECT_NEAR(Time::time, real * c.timeScale, 1e-6);
  EXPECT_EQ(Time::frameCount, static_cast<uint64_t>(c.frames));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineClockTest,
                         ::testing::Values(ClockCase{"Normal", 1, 60}, ClockCase{"Paused", 0, 30},
                                           ClockCase{"Tenth", 0.1f, 600}, ClockCase{"Double", 2, 45}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineLoopTest, NegativeTimeScaleFreezesRatherThanRewinds) {
  Time::timeScale = -1;
  Frames(10);
  EXPECT_EQ(Time::time, 0);
  EXPECT_EQ(Time::deltaTime, 0);
}

TEST_F(EngineLoopTest, EveryFrameIsPresentedAndResetStartsAfresh) {
  World::Get().Create("A")->AddComponent<Tracer>();
  Frames(3);
  EXPECT_EQ(platform.presentedFrames(), 3u);
  Engine::Reset();
  EXPECT_EQ(World::Get().ObjectCount(), 0u);
  EXPECT_EQ(Time::frameCount, 0u);
  EXPECT_EQ(Time::time, 0);
  // Reset destroys the objects still alive, and the trace outlives it because only the fixture
  // clears it.
  EXPECT_EQ(Trace().back(), "A:OnDestroy");
}

TEST_F(EngineLoopTest, QuitEndsRunAfterTheCurrentFrame) {
  class Quitter : public Component {
   protected:
    void Update() override {
      // The request comes during frame 5 and the count is still 5 after Run returns, so no sixth
      // frame begins.
      if (Time::frameCount == 5) Engine::Quit(3);
    }
  };
  World::Get().Create("Q")->AddComponent<Quitter>();
  EXPECT_EQ(Engine::Run(), 3);
  EXPECT_EQ(Time::frameCount, 5u);
  EXPECT_TRUE(Engine::QuitRequested());
}

TEST_F(EngineLoopTest, FocusAndBackgroundReachTheirSubscribers) {
  std::vector<std::string> seen;
  Engine::OnFocusChanged([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
  Engine::OnBackground([&] { seen.push_back("background"); });
  Engine::RaiseFocusChanged(false);
  Engine::RaiseBackground();
  Engine::RaiseFocusChanged(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "background", "focus"}));
}

}  // namespace
}  // namespace tw::test
