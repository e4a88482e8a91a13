/*
 * Runs LocalAdverts on a headless platform and checks when the callback of a shown advert is
 * answered and with what value. The fixture resets the engine and installs its platform, then a
 * test shows an advert, steps frames and reads what the callback stored. Time moves through
 * Engine::Frame, so nothing waits on a real clock.
 */
#include "engine/services/Adverts.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/runtime/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace tw {
namespace {

class AdvertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Engine::SetPlatform(&platform_);
  }
  void TearDown() override {
    // Time::timeScale is global state, so a pause set by one test must not reach the next.
    Engine::Reset();
    Time::timeScale = 1;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame();
  }
  HeadlessPlatform platform_;
};

TEST_F(AdvertsTest, WatchedToTheEndOnRealTimeEvenWhileTheGameIsPaused) {
  LocalAdverts ads;
  ads.Initialize();
  ASSERT_TRUE(ads.IsRewardedReady());
  Time::timeScale = 0;
  std::optional<bool> result;
  ads.ShowRewarded({}, [&](bool watched) { result = watched; });
  EXPECT_TRUE(ads.showing());
  EXPECT_FALSE(ads.IsRewardedReady()) << "one advert at a time";
  // Counts 60 frames to a second: this stops 10 frames before the end, and the 20 below land 10
  // past it.
  Frames(static_cast<int>(LocalAdverts::kSeconds * 60) - 10);
  EXPECT_FALSE(result.has_value());
  Frames(20);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  Frames(1);
  EXPECT_FALSE(ads.showing());
}

TEST_F(AdvertsTest, ClosedEarlyReportsNotWatchedOnce) {
  LocalAdverts ads;
  int calls = 0;
  bool watched = true;
  ads.ShowRewarded({}, [&](bool w) {
    ++calls;
    watched = w;
  });
  Frames(30);
  ads.CloseEarly();
  // Runs beyond the full length, so a second answer at the natural end would raise calls to 2.
  Frames(static_cast<int>(LocalAdverts::kSeconds * 60) + 10);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(watched);
}

TEST_F(AdvertsTest, NothingReadyAnswersNotWatchedOnALaterFrame) {
  LocalAdverts ads;
  ads.SetReady(false);
  EXPECT_FALSE(ads.IsRewardedReady());
  std::optional<bool> result;
  ads.ShowRewarded({}, [&](bool w) { result = w; });
  EXPECT_FALSE(result.has_value());
  EXPECT_FALSE(ads.showing());
  Frames(1);
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace tw
