/*
 * Checks the pass that finds overlapping circles frame by frame and reports the pairs that have
 * just begun. TriggerPass works through a grid and keeps its pairs from one Step to the next,
 * while AllPairsOverlaps serves as the oracle that its results must equal. Small hand-made scenes
 * fix the rules for starting, ending, layers and odd values; generated crowds then push the grid
 * into different shapes. In the crowd tests the full set is compared with the oracle, and the new
 * pairs with the oracle's set minus that of the frame before, so frames must run in order on one
 * pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/physics/TriggerPass.h"
#include "engine/physics/TriggerScene.h"

namespace tw {
namespace {

using Pairs = std::vector<TriggerPair>;

// Returns only the pairs that began in this step. The pass keeps the full set, which Current
// reads.
Pairs StepOnce(TriggerPass& pass, const std::vector<TriggerProxy>& proxies) {
  Pairs fresh;
  pass.Step(proxies, fresh);
  return fresh;
}

// Copies the pairs, so the result can be compared as a vector and does not change with the next
// Step.
Pairs Current(const TriggerPass& pass) { return Pairs(pass.Pairs().begin(), pass.Pairs().end()); }

// Pairs in `now` that are not in `before`; both sorted.
Pairs Difference(const Pairs& now, const Pairs& before) {
  Pairs out;
  std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                      std::back_inserter(out));
  return out;
}

// Only for failure messages; two pairs read as (3,7)(3,9).
std::string Describe(const Pairs& pairs) {
  std::string s;
  for (const TriggerPair& p : pairs) {
    // Appended piece by piece: GCC 12 at -O3 flags a chain of string temporaries here.
    s += '(';
    s += std::to_string(p.a);
    s += ',';
    s += std::to_string(p.b);
    s += ')';
  }
  return s;
}

// Deterministic uniform floats, the same on every standard library.
class Draw {
 public:
  explicit Draw(uint32_t seed) : rng_(seed) {}
  // The shift leaves 24 bits, which a float holds exactly, and the factor is 1 / 2^24, so the
  // fraction runs from 0 to just under 1. The standard distributions may differ between libraries,
  // while the output of mt19937 is fixed.
  float Uniform(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(rng_() >> 8) * (1.0f / 16777216.0f);
  }
  uint32_t Bits() { return static_cast<uint32_t>(rng_()); }

 private:
  std::mt19937 rng_;
};

TEST(TriggerPass, ReportsAPairOnceWhenItStartsAndNotWhileItLasts) {
  TriggerPass pass;
  // Ids 7 and 3 are 1.5 apart with radii adding up to 2, so they overlap. They come in with the
  // larger id first and must still be reported as {3, 7}.
  std::vector<TriggerProxy> scene = {
      {7, 0.0f, 0.0f, 1.0f}, {3, 1.5f, 0.0f, 1.0f}, {9, 10.0f, 0.0f, 1.0f}};
  EXPECT_EQ(StepOnce(pass, scene), (Pairs{{3, 7}}));
  EXPECT_TRUE(pass.Contains(7, 3));
  EXPECT_TRUE(pass.Contains(3, 7));
  EXPECT_FALSE(pass.Contains(3, 9));

  scene[1].x = 1.2f;  // still overlapping, moved
  EXPECT_TRUE(StepOnce(pass, scene).empty());
  EXPECT_EQ(Current(pass), (Pairs{{3, 7}}));

  scene[1].x = 5.0f;  // apart: the pair ends silently
  EXPECT_TRUE(StepOnce(pass, scene).empty());
  EXPECT_TRUE(pass.Pairs().empty());

  scene[1].x = 1.0f;  // together again: new again
  EXPECT_EQ(StepOnce(pass, scene), (Pairs{{3, 7}}));
}

TEST(TriggerPass, AColliderMissingForAFrameForgetsItsPairs) {
  TriggerPass pass;
  const std::vector<TriggerProxy> both = {{1, 0.0f, 0.0f, 1.0f}, {2, 0.5f, 0.0f, 1.0f}};
  const std::vector<TriggerProxy> onlyFirst = {both[0]};
  EXPECT_EQ(StepOnce(pass, both), (Pairs{{1, 2}}));
  // The pair {1, 2} is dropped because id 2 was not handed in, although nothing moved.
  EXPECT_TRUE(StepOnce(pass, onlyFirst).empty());
  EXPECT_TRUE(pass.Pairs().empty());
  // Back in the same place, still overlapping: a new contact.
  EXPECT_EQ(StepOnce(pass, both), (Pairs{{1, 2}}));
}

TEST(TriggerPass, ForgetDropsOneCollidersPairsAtOnce) {
  TriggerPass pass;
  const std::vector<TriggerProxy> cluster = {
      {10, 0.0f, 0.0f, 1.0f}, {20, 0.5f, 0.0f, 1.0f}, {30, 0.0f, 0.5f, 1.0f}};
  EXPECT_EQ(StepOnce(pass, cluster), (Pairs{{10, 20}, {10, 30}, {20, 30}}));
  // Drops {10, 20} and {20, 30} straight away, without waiting for a Step. The pair {10, 30} does
  // not involve 20, so it stays and is not reported again below.
  pass.Forget(20);
  EXPECT_EQ(Current(pass), (Pairs{{10, 30}}));
  // Disabled and enabled again within the frame: its pairs begin again, the others do not.
  EXPECT_EQ(StepOnce(pass, cluster), (Pairs{{10, 20}, {20, 30}}));
}

TEST(TriggerPass, ClearMakesEveryOverlapNewAgain) {
  TriggerPass pass;
  const std::vector<TriggerProxy> cluster = {
      {10, 0.0f, 0.0f, 1.0f}, {20, 0.5f, 0.0f, 1.0f}, {30, 9.0f, 0.5f, 1.0f}};
  // The new pairs are not needed here; the step only gives Clear something to drop.
  StepOnce(pass, cluster);
  pass.Clear();
  EXPECT_TRUE(pass.Pairs().empty());
  EXPECT_EQ(StepOnce(pass, cluster), (Pairs{{10, 20}}));
}

TEST(TriggerPass, SeveralNewPairsInOneFrameComeOnceEachSortedWithSmallerIdFirst) {
  TriggerPass pass;
  // Ids far from dense and in no order; all five overlap each other, the sixth touches one.
  const std::vector<TriggerProxy> scene = {{4000000000u, 0.0f, 0.0f, 1.0f}, {17, 0.3f, 0.1f, 1.0f},
                                           {900, -0.2f, 0.4f, 1.0f},        {5, 0.1f, -0.3f, 1.0f},
                                           {123456, 0.2f, 0.2f, 1.0f},      {64, 2.2f, 0.1f, 1.0f}};
  // Five circles that all meet give ten pairs, and id 64 adds one: it is 1.9 from id 17, but just
  // over 2 from id 123456. The id 4000000000 does not fit a signed 32-bit number, so it sorts last
  // only if ids are compared unsigned.
  const Pairs expected = {
      {5, 17},       {5, 900},           {5, 123456},          {5, 4000000000u},
      {17, 64},      {17, 900},          {17, 123456},         {17, 4000000000u},
      {900, 123456}, {900, 4000000000u}, {123456, 4000000000u}};
  EXPECT_EQ(StepOnce(pass, scene), expected);
  EXPECT_EQ(Current(pass), expected);
}

// Two circles, and whether they overlap. Each case also runs inside a crowd of small circles
// far away, which makes the tested circles big next to the grid's cells.
struct GeometryCase {
  const char* name;
  TriggerProxy first, second;
  bool overlap;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Circles overlap only when their distance is strictly less than the sum of their radii. On the
// diagonal, 1.414 in both axes is a distance of about 1.9997 and counts, while 1.415 is about
// 2.0011 and does not. By the same rule two points in one place, with distance 0 and sum 0, do not
// overlap.
const GeometryCase kGeometry[] = {
    {"touching exactly is not overlapping", {1, 0.0f, 0.0f, 1.0f}, {2, 2.0f, 0.0f, 1.0f}, false},
    {"a hair inside", {1, 0.0f, 0.0f, 1.0f}, {2, 1.9999f, 0.0f, 1.0f}, true},
    {"diagonal just inside", {1, 0.0f, 0.0f, 1.0f}, {2, 1.414f, 1.414f, 1.0f}, true},
    {"diagonal just outside", {1, 0.0f, 0.0f, 1.0f}, {2, 1.415f, 1.415f, 1.0f}, false},
    {"same centre", {1, 3.0f, 3.0f, 0.5f}, {2, 3.0f, 3.0f, 0.5f}, true},
    {"point inside a circle", {1, 0.0f, 0.0f, 1.0f}, {2, 0.5f, 0.5f, 0.0f}, true},
    {"point on a circle's edge", {1, 0.0f, 0.0f, 1.0f}, {2, 1.0f, 0.0f, 0.0f}, false},
    {"two points in one place", {1, 4.0f, 4.0f, 0.0f}, {2, 4.0f, 4.0f, 0.0f}, false},
    {"negative coordinates across the axes", {1, -0.4f, -0.4f, 0.3f}, {2, 0.1f, 0.0f, 0.4f}, true},
    {"far negative", {1, -1234.5f, -987.25f, 0.5f}, {2, -1235.2f, -987.0f, 0.5f}, true},
    {"far negative apart", {1, -1234.5f, -987.25f, 0.5f}, {2, -1236.0f, -987.25f, 0.5f}, false},
    {"huge circle reaches a small one", {1, 0.0f, 0.0f, 50.0f}, {2, 49.5f, 0.0f, 0.2f}, true},
    {"huge circle misses a small one", {1, 0.0f, 0.0f, 50.0f}, {2, 36.0f, 36.0f, 0.2f}, false},
    {"small circle inside a huge one", {1, 0.0f, 0.0f, 50.0f}, {2, -3.0f, 7.0f, 0.2f}, true},
    {"two huge circles", {1, -60.0f, 0.0f, 40.0f}, {2, 60.0f, 0.0f, 81.0f}, true},
    {"a screen-wide trigger", {1, 0.0f, 0.0f, 1e6f}, {2, 5e5f, -5e5f, 1.0f}, true},
    {"far from the origin", {1, 3e7f, -3e7f, 2.0f}, {2, 3e7f + 2.0f, -3e7f, 2.0f}, true},
    {"beyond any cell", {1, 1e12f, 1e12f, 1.0f}, {2, 1e12f, 1e12f, 1.0f}, true},
    {"NaN position takes part in nothing", {1, kNaN, 0.0f, 1.0f}, {2, 0.0f, 0.0f, 1.0f}, false},
    {"infinite radius takes part in nothing", {1, 0.0f, 0.0f, kInf}, {2, 0.0f, 0.0f, 1.0f}, false},
    {"infinite position takes part in nothing",
     {1, kInf, 0.0f, 1.0f},
     {2, 1e30f, 0.0f, 1e30f},
     false},
    {"negative radius takes part in nothing", {1, 0.0f, 0.0f, -1.0f}, {2, 0.0f, 0.0f, 3.0f}, false},
};

class TriggerGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(TriggerGeometry, GridAndOracleAgreeOnTheCase) {
  const GeometryCase& c = GetParam();
  const Pairs expected = c.overlap ? Pairs{{1, 2}} : Pairs{};
  std::vector<TriggerProxy> alone = {c.first, c.second};
  std::vector<TriggerProxy> crowded = alone;
  for (uint32_t i = 0; i < 60; ++i) {
    // The small circles are 0.25 apart with a radius of 0.05, so they do not touch each other.
    // Their ids start at 100, above the tested ids 1 and 2.
    crowded.push_back({100 + i, 5000.0f + 0.25f * static_cast<float>(i % 8),
                       5000.0f + 0.25f * static_cast<float>(i / 8), 0.05f});
  }
  // The pair test and the oracle are checked against the table first, so a failure of the grid can
  // be told from a wrong reference.
  EXPECT_EQ(CirclesOverlap(c.first, c.second), c.overlap);
  EXPECT_EQ(AllPairsOverlaps(alone), expected);
  TriggerPass pass;
  EXPECT_EQ(StepOnce(pass, alone), expected) << "alone";
  TriggerPass inCrowd;
  Pairs found = StepOnce(inCrowd, crowded);
  // The smaller id comes first in a pair, so b below 100 means that both circles are the tested
  // ones. The screen-wide trigger does reach the crowd, and those pairs are removed here.
  std::erase_if(found, [](const TriggerPair& p) { return p.b >= 100; });
  EXPECT_EQ(found, expected) << "in a crowd";
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerGeometry, testing::ValuesIn(kGeometry),
                         [](const testing::TestParamInfo<GeometryCase>& info) {
                           // GoogleTest takes only letters, digits and underscores in a case name,
                           // so the spaces and apostrophes of the description are replaced.
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             // The cast matters because isalnum is undefined for a negative char.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Colliders on layers, some pairs of layers told not to meet, and the pairs that must be found.
// Each case also runs next to a crowd of small circles on the same layers far away, which makes
// its circles big next to the cells.
struct LayerCase {
  const char* name;
  std::vector<TriggerProxy> proxies;
  std::vector<std::pair<uint32_t, uint32_t>> ignored;
  Pairs expected;
};

// The last number of a proxy is its layer, and layers 0 to 31 can take part. In the huge circle
// case, 1 overlaps 2, 3, 5 and 6, but 2 and 5 share its layer, which ignores itself, so {1, 3} and
// {1, 6} remain. Circle 4 is about 56.6 away from it, beyond the 50.2 needed.
const LayerCase kLayerCases[] = {
    {"a layer that ignores itself still meets the others",
     {{1, 0.0f, 0.0f, 1.0f, 1}, {2, 0.5f, 0.0f, 1.0f, 1}, {3, 0.2f, 0.3f, 1.0f, 0}},
     {{1, 1}},
     {{1, 3}, {2, 3}}},
    {"two layers that ignore each other meet themselves",
     {{1, 0.0f, 0.0f, 1.0f, 1}, {2, 0.5f, 0.0f, 1.0f, 1}, {3, 0.2f, 0.3f, 1.0f, 2},
      {4, 0.3f, 0.2f, 1.0f, 2}},
     {{2, 1}},
     {{1, 2}, {3, 4}}},
    {"layers alike in whom they meet pair with each other",
     {{1, 0.0f, 0.0f, 1.0f, 0}, {2, 0.5f, 0.0f, 1.0f, 5}, {3, 0.2f, 0.3f, 1.0f, 1},
      {4, 0.3f, 0.2f, 1.0f, 1}},
     {{1, 1}},
     {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}}},
    {"a layer that meets only one other",
     {{1, 0.0f, 0.0f, 1.0f, 0}, {2, 0.5f, 0.0f, 1.0f, 3}, {3, 0.2f, 0.3f, 1.0f, 4},
      {4, 0.3f, 0.2f, 1.0f, 4}},
     {{3, 0}, {3, 3}},
     {{1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}},
    {"a huge circle on an ignoring layer",
     {{1, 0.0f, 0.0f, 50.0f, 1}, {2, 10.0f, 0.0f, 0.2f, 1}, {3, -10.0f, 5.0f, 0.2f, 0},
      {4, 40.0f, 40.0f, 0.2f, 0}, {5, 80.0f, 0.0f, 40.0f, 1}, {6, 85.0f, 1.0f, 40.0f, 0}},
     {{1, 1}},
     {{1, 3}, {1, 6}, {5, 6}}},
    {"the top layer ignoring itself",
     {{1, 0.0f, 0.0f, 1.0f, 31}, {2, 0.5f, 0.0f, 1.0f, 31}, {3, 0.2f, 0.3f, 1.0f, 30}},
     {{31, 31}},
     {{1, 3}, {2, 3}}},
    {"nothing meets anything",
     {{1, 0.0f, 0.0f, 1.0f, 0}, {2, 0.5f, 0.0f, 1.0f, 1}, {3, 0.2f, 0.3f, 9.0f, 1}},
     {{0, 0}, {0, 1}, {1, 1}},
     {}},
    {"a layer out of range takes part in nothing",
     {{1, 0.0f, 0.0f, 1.0f, 0}, {2, 0.5f, 0.0f, 1.0f, 32}, {3, 0.2f, 0.3f, 1.0f, ~0u}},
     {},
     {}},
};

class TriggerLayers : public testing::TestWithParam<LayerCase> {};

TEST_P(TriggerLayers, GridAndOracleFindOnlyPairsWhoseLayersMeet) {
  const LayerCase& c = GetParam();
  LayerMatrix layers;
  for (const auto& [a, b] : c.ignored) layers.Ignore(a, b);
  // Asked in the opposite order from the Ignore call, so a matrix that stored only one direction
  // would fail here.
  for (const auto& [a, b] : c.ignored) EXPECT_FALSE(layers.Meet(b, a)) << "symmetric";
  EXPECT_EQ(AllPairsOverlaps(c.proxies, layers), c.expected);
  TriggerPass pass;
  pass.SetLayers(layers);
  EXPECT_EQ(StepOnce(pass, c.proxies), c.expected) << "alone";

  std::vector<TriggerProxy> crowded = c.proxies;
  for (uint32_t i = 0; i < 120; ++i) {
    // With a radius of 0.2 at a spacing of 0.25 the crowd's neighbours do overlap, and they take
    // their layers in turn from the case's own proxies. The layer rules are therefore put to work
    // inside the crowd as well.
    crowded.push_back({100 + i, 5000.0f + 0.25f * static_cast<float>(i % 8),
                       5000.0f + 0.25f * static_cast<float>(i / 8), 0.2f,
                       c.proxies[i % c.proxies.size()].layer});
  }
  TriggerPass inCrowd;
  inCrowd.SetLayers(layers);
  Pairs found = StepOnce(inCrowd, crowded);
  // The whole result is compared before the crowd's pairs are taken out, so wrong pairs among the
  // small circles are caught too.
  EXPECT_EQ(found, AllPairsOverlaps(crowded, layers)) << "in a crowd";
  std::erase_if(found, [](const TriggerPair& p) { return p.b >= 100; });
  EXPECT_EQ(found, c.expected) << "in a crowd";
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerLayers, testing::ValuesIn(kLayerCases),
                         [](const testing::TestParamInfo<LayerCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(TriggerPass, ChangingWhichLayersMeetTakesEffectAtTheNextStep) {
  TriggerPass pass;
  const std::vector<TriggerProxy> scene = {
      {1, 0.0f, 0.0f, 1.0f, 2}, {2, 0.5f, 0.0f, 1.0f, 2}, {3, 0.2f, 0.3f, 1.0f, 0}};
  EXPECT_EQ(StepOnce(pass, scene), (Pairs{{1, 2}, {1, 3}, {2, 3}}));
  LayerMatrix layers;
  layers.Ignore(2, 2);
  pass.SetLayers(layers);
  // The circles have not moved. The pair {1, 2} leaves the kept set only because its layers no
  // longer meet, and an ending is not reported.
  EXPECT_TRUE(StepOnce(pass, scene).empty()) << "a pair that stops meeting ends silently";
  EXPECT_EQ(Current(pass), (Pairs{{1, 3}, {2, 3}}));
  // The third argument false takes the ignoring back.
  layers.Ignore(2, 2, false);
  pass.SetLayers(layers);
  EXPECT_EQ(StepOnce(pass, scene), (Pairs{{1, 2}})) << "and is new once it meets again";
}

// Kinds of crowd that push the grid down each of its paths: dense and hashed cells, circles big
// next to the cells at one level or several, points, and pairs that only just graze.
enum class Crowd { Even, Stray, Sparse, Mixed, Nested, Points, Grazing, WideGrazing, FarOut };

// Builds the circles of one crowd; their layers are left at the default for the caller to set. For
// the grazing kinds count should be even, since those add circles two at a time.
std::vector<TriggerProxy> MakeCrowd(Crowd kind, Draw& draw, int count) {
  std::vector<TriggerProxy> out;
  uint32_t id = draw.Bits();
  // The step is odd, so ids wrap around 32 bits without repeating within a crowd, and they come in
  // no sorted order.
  auto add = [&](float x, float y, float r) { out.push_back({id += 2654435761u, x, y, r}); };
  for (int i = 0; i < count; ++i) {
    switch (kind) {
      case Crowd::Even:
        add(draw.Uniform(-20, 20), draw.Uniform(-12, 12), draw.Uniform(0.2f, 0.6f));
        break;
      case Crowd::Stray:
        // A crowd and one collider that flew off, far beyond it, with a partner.
        if (i < 2) {
          // Floats near 3e7 are 2 apart, so adding 1 rounds back and both circles stand in the
          // same place, overlapping. The small jitter of later frames is rounded away as well, so
          // this pair lasts.
          add(-3e7f + static_cast<float>(i), 2e7f, 1.0f);
        } else {
          add(draw.Uniform(-20, 20), draw.Uniform(-12, 12), draw.Uniform(0.2f, 0.6f));
        }
        break;
      case Crowd::Sparse: {
        // Tight clusters scattered over a vast field: too sparse for a flat array of cells.
        const float cx = static_cast<float>((i / 8) % 7) * 3000.0f - 9000.0f;
        const float cy = static_cast<float>((i / 56) % 5) * 2500.0f - 5000.0f;
        add(cx + draw.Uniform(-2, 2), cy + draw.Uniform(-2, 2), draw.Uniform(0.3f, 1.0f));
        break;
      }
      case Crowd::Mixed: {
        // One circle in ten is large, so a few circles are much wider than their neighbours within
        // the same field.
        const float r = i % 10 == 0 ? draw.Uniform(1.0f, 4.0f) : draw.Uniform(0.1f, 0.5f);
        add(draw.Uniform(-15, 15), draw.Uniform(-15, 15), r);
        break;
      }
      case Crowd::Nested: {
        // Radii over nine octaves, so the big ones need levels of their own.
        const float r = 0.05f * std::pow(2.0f, draw.Uniform(0.0f, 9.0f));
        // The radii run from 0.05 up to about 25.6, which is 0.05 times 2 to the ninth.
        add(draw.Uniform(-40, 40), draw.Uniform(-40, 40), r);
        break;
      }
      case Crowd::Points:
        // Three in four have radius zero. Two such points cannot overlap, so each pair here needs
        // at least one real circle.
        add(draw.Uniform(-5, 5), draw.Uniform(-5, 5), i % 4 == 0 ? draw.Uniform(0.2f, 1.0f) : 0.0f);
        break;
      case Crowd::Grazing:
      case Crowd::WideGrazing: {
        // Partners one rounding step inside or outside touching. The wide crowd spreads over
        // tens of thousands of units, far out from the origin, and its radii sit just under a
        // power of two, so touching pairs span nearly a whole cell and rounding decides.
        const bool wide = kind == Crowd::WideGrazing;
        const float spread = wide ? 20000.0f : 30.0f;
        // Whole steps of 0.625 are exact in a float even around 90000, so the first circle of a
        // pair is not rounded and only its partner's place is.
        const float x =
            (wide ? 90000.0f : 0.0f) + std::round(draw.Uniform(-spread, spread)) * 0.625f;
        const float y =
            (wide ? -70000.0f : 0.0f) + std::round(draw.Uniform(-spread, spread)) * 0.625f;
        const float r = wide ? std::nextafter(0.5f, 0.0f) : draw.Uniform(0.2f, 0.6f);
        const float s = wide ? std::nextafter(0.5f, 0.0f) : draw.Uniform(0.2f, 0.6f);
        const float angle = draw.Uniform(0.0f, 6.2831853f);
        const float gap = r + s;
        const float d = i % 2 ? std::nextafter(gap, 0.0f) : std::nextafter(gap, 10.0f);
        add(x, y, r);
        add(x + d * std::cos(angle), y + d * std::sin(angle), s);
        // This turn added two circles, so one index is skipped to keep the total at count.
        ++i;
        break;
      }
      case Crowd::FarOut:
        // At this distance floats are 0.25 apart in x and 0.125 in y, so positions snap to coarse
        // steps next to radii of 0.5 to 2.
        add(2.5e6f + draw.Uniform(-30, 30), -1.5e6f + draw.Uniform(-30, 30),
            draw.Uniform(0.5f, 2.0f));
        break;
    }
  }
  return out;
}

struct CrowdCase {
  const char* name;
  Crowd kind;
  int count;
  float cellSize;  // 0: chosen by the pass
};

// Two cases force the cell size on the Even crowd: 0.1 is smaller than its smallest radius, so a
// circle spans many cells, and 1000 is far wider than its field of 40 by 24, so the grid hardly
// separates anything.
const CrowdCase kCrowds[] = {
    {"Even", Crowd::Even, 700, 0.0f},          {"Stray", Crowd::Stray, 700, 0.0f},
    {"EvenTinyCells", Crowd::Even, 300, 0.1f}, {"EvenOneHugeCell", Crowd::Even, 300, 1000.0f},
    {"Sparse", Crowd::Sparse, 500, 0.0f},      {"Mixed", Crowd::Mixed, 800, 0.0f},
    {"Nested", Crowd::Nested, 900, 0.0f},      {"Points", Crowd::Points, 400, 0.0f},
    {"Grazing", Crowd::Grazing, 1200, 0.0f},   {"WideGrazing", Crowd::WideGrazing, 4000, 0.0f},
    {"FarOut", Crowd::FarOut, 400, 0.0f},
};

class TriggerCrowd : public testing::TestWithParam<CrowdCase> {};

// The crowd jitters for a few frames; the grid must find exactly the oracle's pairs every frame
// and report exactly the ones that began. Seed 3 spreads the crowd over five layers, of which
// one ignores itself, two ignore each other and one meets only two others.
TEST_P(TriggerCrowd, GridMatchesAllPairsFrameByFrame) {
  const CrowdCase& c = GetParam();
  LayerMatrix mixed;
  mixed.Ignore(1, 1);
  mixed.Ignore(2, 3);
  // Of the five layers drawn below, this leaves layer 4 to meet only layers 3 and 4.
  for (uint32_t other : {0u, 1u, 2u}) mixed.Ignore(4, other);
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    Draw draw(seed * 7919u);
    std::vector<TriggerProxy> crowd = MakeCrowd(c.kind, draw, c.count);
    const LayerMatrix layers = seed == 3 ? mixed : LayerMatrix{};
    if (seed == 3) {
      for (TriggerProxy& p : crowd) p.layer = draw.Bits() % 5;
    }
    // One pass serves all four frames of a seed, because what counts as new depends on the pairs
    // it kept from the frame before.
    TriggerPass pass;
    pass.SetCellSize(c.cellSize);
    pass.SetLayers(layers);
    // Starts empty, so in the first frame all of the oracle's pairs must be reported as new.
    Pairs before;
    for (int frame = 0; frame < 4; ++frame) {
      const Pairs oracle = AllPairsOverlaps(crowd, layers);
      const Pairs fresh = StepOnce(pass, crowd);
      // The full set is checked before the new pairs, so a missed overlap shows up as such and not
      // as a reporting error.
      ASSERT_EQ(Current(pass), oracle) << "seed " << seed << " frame " << frame << " missing "
                                       << Describe(Difference(oracle, Current(pass))) << " extra "
                                       << Describe(Difference(Current(pass), oracle));
      ASSERT_EQ(fresh, Difference(oracle, before)) << "seed " << seed << " frame " << frame;
      before = oracle;
      for (TriggerProxy& p : crowd) {
        // The jitter grows with the radius but is at least 0.2 each way, so a circle of radius 4
        // moves by up to 0.8. A fixed small step would hardly change the pairs of the big circles.
        p.x += draw.Uniform(-0.2f, 0.2f) * std::max(1.0f, p.radius);
        p.y += draw.Uniform(-0.2f, 0.2f) * std::max(1.0f, p.radius);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Crowds, TriggerCrowd, testing::ValuesIn(kCrowds),
                         [](const testing::TestParamInfo<CrowdCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(TriggerPass, MatchesAllPairsOnThePeakCrowdEveryFrame) {
  PeakTriggerScene scene;
  TriggerPass pass;
  Pairs before;
  size_t total = 0, begun = 0;
  constexpr int kFrames = 240;
  for (int frame = 0; frame < kFrames; ++frame) {
    scene.Advance();
    const std::vector<TriggerProxy> proxies(scene.Proxies().begin(), scene.Proxies().end());
    const Pairs oracle = AllPairsOverlaps(proxies);
    const Pairs fresh = StepOnce(pass, proxies);
    ASSERT_EQ(Current(pass), oracle)
        << "frame " << frame << " missing " << Describe(Difference(oracle, Current(pass)));
    ASSERT_EQ(fresh, Difference(oracle, before)) << "frame " << frame;
    before = oracle;
    // A pair counts here in every frame it lasts, but in begun only in the frame it starts.
    total += oracle.size();
    begun += fresh.size();
  }
  // The benchmark leans on this being the peak load it claims: about a thousand pairs a frame
  // with steady churn.
  const double perFrame = static_cast<double>(total) / kFrames;
  // Over 240 frames these limits mean between 192,000 and 336,000 pairs in total, and more than
  // 4,800 that began.
  EXPECT_GT(perFrame, 800.0);
  EXPECT_LT(perFrame, 1400.0);
  EXPECT_GT(static_cast<double>(begun) / kFrames, 20.0);
}

TEST(TriggerPass, MatchesAllPairsOnThePeakCrowdWhoseEnemiesIgnoreEachOther) {
  PeakTriggerScene scene;
  LayerMatrix layers;
  layers.Ignore(PeakTriggerScene::kEnemyLayer, PeakTriggerScene::kEnemyLayer);
  // The second pass keeps the default layers and sees the same frames, which gives the number of
  // pairs without the rule.
  TriggerPass pass, everything;
  pass.SetLayers(layers);
  Pairs before;
  size_t kept = 0, all = 0;
  for (int frame = 0; frame < 120; ++frame) {
    scene.Advance();
    const std::vector<TriggerProxy> proxies(scene.Proxies().begin(), scene.Proxies().end());
    const Pairs oracle = AllPairsOverlaps(proxies, layers);
    const Pairs fresh = StepOnce(pass, proxies);
    ASSERT_EQ(Current(pass), oracle)
        << "frame " << frame << " missing " << Describe(Difference(oracle, Current(pass)));
    ASSERT_EQ(fresh, Difference(oracle, before)) << "frame " << frame;
    before = oracle;
    // Its new pairs are dropped; the step is only there to bring its kept set up to this frame.
    StepOnce(everything, proxies);
    kept += oracle.size();
    all += everything.Pairs().size();
  }
  // Without this the test could pass on a scene where the ignored layer never had an overlap of
  // its own.
  EXPECT_LT(kept, all) << "the crowd's own pairs are gone";
}

TEST(TriggerPass, OutputDoesNotDependOnTheOrderCollidersComeIn) {
  PeakTriggerScene scene;
  // Two passes, because each has to build up its own history from the order it is given.
  TriggerPass inOrder, shuffled;
  std::mt19937 rng(99);
  for (int frame = 0; frame < 60; ++frame) {
    scene.Advance();
    std::vector<TriggerProxy> proxies(scene.Proxies().begin(), scene.Proxies().end());
    // Has to run before the shuffle, which reorders the same vector in place.
    const Pairs a = StepOnce(inOrder, proxies);
    // The generator carries on between frames, so the order also changes from one frame to the
    // next for the second pass.
    std::shuffle(proxies.begin(), proxies.end(), rng);
    const Pairs b = StepOnce(shuffled, proxies);
    ASSERT_EQ(a, b) << "frame " << frame;
    ASSERT_TRUE(std::is_sorted(a.begin(), a.end()));
    ASSERT_EQ(Current(inOrder), Current(shuffled)) << "frame " << frame;
  }
}

TEST(TriggerPass, DuplicateIdsNeverPairWithThemselvesNorRepeatAPair) {
  // Ids must be unique: a build that checks promises stops at the broken one; a release build
  // still keeps the set a set.
  TriggerPass pass;
  // Both circles with id 5 overlap each other and id 6. Taken plainly that would give {5, 5} and
  // {5, 6} twice, but only one {5, 6} may come out.
  const std::vector<TriggerProxy> scene = {
      {5, 0.0f, 0.0f, 1.0f}, {5, 0.2f, 0.0f, 1.0f}, {6, 0.1f, 0.0f, 1.0f}};
#if TW_ASSERTS_ON
  // Runs the dying statement in a freshly started process instead of a bare fork, which is the
  // sturdier choice when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(StepOnce(pass, scene), "collider ids are unique in a step");
#else
  EXPECT_EQ(StepOnce(pass, scene), (Pairs{{5, 6}}));
  EXPECT_TRUE(StepOnce(pass, scene).empty());
#endif
}

TEST(PeakTriggerScene, SameSeedSameFrames) {
  // The first two share a seed and must agree exactly; the third has another seed and must drift
  // away from them.
  PeakTriggerScene a(5), b(5), c(6);
  for (int f = 0; f < 30; ++f) {
    a.Advance();
    b.Advance();
    c.Advance();
  }
  ASSERT_EQ(a.Proxies().size(), static_cast<size_t>(PeakTriggerScene::kColliderCount));
  bool differs = false;
  for (size_t i = 0; i < a.Proxies().size(); ++i) {
    EXPECT_EQ(a.Proxies()[i].id, b.Proxies()[i].id);
    // Exact equality is meant here: the same seed has to repeat the same arithmetic, so no
    // tolerance is given.
    EXPECT_EQ(a.Proxies()[i].x, b.Proxies()[i].x);
    EXPECT_EQ(a.Proxies()[i].y, b.Proxies()[i].y);
    // One differing position is enough, as single circles of two seeds might coincide.
    differs |= a.Proxies()[i].x != c.Proxies()[i].x;
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace tw
