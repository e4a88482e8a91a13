/*
 * Checks the seeded random generator by drawing samples and comparing them with bounds, counts and
 * averages. The generator is one shared state, so the sampling tests seed it first; their draws
 * then repeat from run to run, and a limit that holds once keeps holding. Integer ranges leave out
 * their upper end, while float ranges include both ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "engine/core/Random.h"
#include "tests/CaseName.h"

namespace tw {
namespace {

struct IntRangeCase {
  int min, max;
};

void PrintTo(const IntRangeCase& c, std::ostream* os) { *os << "[" << c.min << ", " << c.max << ")"; }

class RandomIntRangeTest : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRangeTest, CoversMinUpToButExcludingMax) {
  const auto [min, max] = GetParam();
  Random::InitState(7);
  std::vector<int> hits(static_cast<size_t>(max - min), 0);
  // Scaled by the width so that each value expects 2000 hits: the range 1 to 7 has six values and
  // gets 12000 draws.
  const int draws = 2000 * (max - min);
  for (int i = 0; i < draws; ++i) {
    const int v = Random::Range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LT(v, max);
    // Shifted by min so that negative ranges index from zero: in [-5, 5), -5 counts at 0 and 4 at
    // 9. The assertions above end the test before a bad value could index outside the vector.
    ++hits[static_cast<size_t>(v - min)];
  }
  // Every value turns up about equally often (2000 expected, far more than 5 sigma of slack).
  for (int h : hits) {
    EXPECT_GT(h, 1700);
    EXPECT_LT(h, 2300);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomIntRangeTest,
                         ::testing::Values(IntRangeCase{0, 2}, IntRangeCase{0, 10}, IntRangeCase{-5, 5},
                                           IntRangeCase{1, 7}, IntRangeCase{-100, -97}),
                         [](const ::testing::TestParamInfo<IntRangeCase>& info) {
                           return test::CaseName(info.param.min) + "_to_" + test::CaseName(info.param.max);
                         });

TEST(RandomTest, EmptyOrReversedIntRangeGivesMin) {
  EXPECT_EQ(Random::Range(3, 3), 3);
  EXPECT_EQ(Random::Range(5, 2), 5);
  // A range one wide holds a single value, so the result is certain without a seed.
  EXPECT_EQ(Random::Range(4, 5), 4);
}

TEST(RandomTest, WidestIntRangeStaysInside) {
  Random::InitState(3);
  bool negative = false, positive = false;
  for (int i = 0; i < 1000; ++i) {
    // The width here is 4294967295, which does not fit an int, so computing it as one would
    // overflow. Seeing both signs shows that the draws are not stuck in one half.
    const int v = Random::Range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
    negative |= v < 0;
    positive |= v > 0;
  }
  EXPECT_TRUE(negative && positive);
}

struct FloatRangeCase {
  float min, max;
};

void PrintTo(const FloatRangeCase& c, std::ostream* os) { *os << "[" << c.min << ", " << c.max << "]"; }

class RandomFloatRangeTest : public ::testing::TestWithParam<FloatRangeCase> {};

TEST_P(RandomFloatRangeTest, StaysInsideTheClosedRangeAndSpreadsOverIt) {
  const auto [min, max] = GetParam();
  Random::InitState(11);
  // Start at the opposite ends, so the first draw replaces both.
  float lo = max, hi = min;
  double sum = 0;
  const int draws = 100000;
  for (int i = 0; i < draws; ++i) {
    const float v = Random::Range(min, max);
    ASSERT_GE(v, min);
    ASSERT_LE(v, max);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
  }
  const float span = max - min;
  // For [0, 1], the lowest of the 100000 draws must be below 0.001, the highest above 0.999, and
  // the mean within 0.01 of 0.5.
  EXPECT_LT(lo - min, span * 0.001f);
  EXPECT_LT(max - hi, span * 0.001f);
  EXPECT_NEAR(sum / draws, (min + max) / 2.0, span * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomFloatRangeTest,
                         ::testing::Values(FloatRangeCase{0, 1}, FloatRangeCase{-3, 3},
                                           FloatRangeCase{0.1f, 0.3f}, FloatRangeCase{1000, 1000.5f},
                                           FloatRangeCase{-1e6f, 1e6f}),
                         [](const ::testing::TestParamInfo<FloatRangeCase>& info) {
                           return test::CaseName(info.param.min) + "_to_" + test::CaseName(info.param.max);
                         });

TEST(RandomTest, FloatRangeReachesBothEnds) {
  // Value() maps 24 random bits onto [0, 1] with both ends included: find each end once.
  Random::InitState(1);
  bool zero = false, one = false;
  // At most 2^27 draws over 2^24 steps, so about eight hits are expected for each inner value; the
  // loop stops as soon as both ends have turned up.
  for (int i = 0; i < (1 << 27) && !(zero && one); ++i) {
    const float v = Random::Value();
    zero |= v == 0.0f;
    one |= v == 1.0f;
  }
  EXPECT_TRUE(zero);
  EXPECT_TRUE(one);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(RandomTest, SameSeedSameSequenceOtherSeedOtherSequence) {
  auto draw = [](uint64_t seed) {
    Random::InitState(seed);
    std::array<uint64_t, 8> out{};
    // Mixes a ranged draw with a raw one, so both must repeat for the same seed.
    for (auto& v : out) v = static_cast<uint64_t>(Random::Range(0, 1000000)) ^ Random::Next();
    return out;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
  EXPECT_NE(draw(0), draw(1));
}

}  // namespace
}  // namespace tw
