#pragma once
#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

namespace tw {

/// One enabled circle collider on an active object, in world units, as the trigger pass sees it
/// this frame. `id` names the collider: it must stay the same while the collider lives, must be
/// unique among the proxies of one frame, and may be reused once the collider is gone.
struct TriggerProxy {
  uint32_t id;
  float x, y, radius;
};

/// Two overlapping colliders, always with `a < b`. Pairs order by (a, b).
struct TriggerPair {
  uint32_t a, b;
  friend bool operator==(const TriggerPair&, const TriggerPair&) = default;
  friend auto operator<=>(const TriggerPair&, const TriggerPair&) = default;
};

/// Circles overlap when the distance between their centres is strictly less than the sum of
/// their radii: circles that only touch do not overlap, and a zero-radius point overlaps only a
/// circle it lies strictly inside. A proxy with a non-finite position or radius, or a negative
/// radius, overlaps nothing. The pass and the all-pairs oracle decide with this same float
/// arithmetic, so they agree to the last bit.
bool CirclesOverlap(const TriggerProxy& p, const TriggerProxy& q);

/// Every overlapping pair of `proxies`, sorted by (a, b), found by testing all pairs. Quadratic:
/// it is the exact reference the tests hold the grid to, never for the game frame.
std::vector<TriggerPair> AllPairsOverlaps(std::span<const TriggerProxy> proxies);

/// Finds which colliders started overlapping this frame. It keeps the sorted set of overlapping
/// pairs from the previous step and compares each frame's set against it, so a pair is reported
/// once when it begins and then stays quiet for as long as both colliders keep overlapping.
///
/// The broad phase is a uniform grid, rebuilt each step by a counting sort of the colliders into
/// cells sized from their radii (nine in ten fit a cell's half-width). The few bigger ones test
/// themselves against the cells they cover, and among themselves use a coarser grid of their
/// own, so one huge trigger or any mix of sizes still finds every pair without testing all of
/// them. All working buffers are kept between steps: once they have grown to the scene's peak,
/// a step does not allocate.
///
/// Not thread-safe; one pass per world. Callers keep `Step`, `Forget` and `Clear` on one thread.
class TriggerPass {
 public:
  /// Runs one frame. `proxies` are all of this frame's enabled colliders on active objects, in
  /// any order. Appends to `newPairs` (without clearing it) every pair that overlaps now but did
  /// not after the previous step, sorted by (a, b), so the same scene gives the same order
  /// whatever order the proxies came in. A pair with a collider missing from `proxies` is
  /// forgotten: if it overlaps again on a later frame it is new again.
  void Step(std::span<const TriggerProxy> proxies, std::vector<TriggerPair>& newPairs);

  /// Drops every pair of collider `id` now, e.g. when it is disabled or its object deactivated
  /// during the frame, so that overlapping again on the next step reports a new pair.
  void Forget(uint32_t id);

  /// Forgets all pairs; the next step reports everything that overlaps as new.
  void Clear();

  /// The pairs overlapping as of the last step, less those forgotten since, sorted by (a, b).
  /// Valid until the next call of `Step`, `Forget` or `Clear`.
  std::span<const TriggerPair> Pairs() const { return pairs_; }

  /// True when `a` and `b` (in either order) are in `Pairs()`.
  bool Contains(uint32_t a, uint32_t b) const;

  /// Fixes the grid's cell edge length in world units. Zero (the default) picks it each step from
  /// the colliders' radii. Only speed depends on it; the pairs found are the same.
  void SetCellSize(float size) { fixedCellSize_ = size > 0.0f ? size : 0.0f; }

  /// The cell edge length of the grid the last step used (zero before the first step with two
  /// colliders).
  float CellSize() const { return cellSize_; }

 private:
  struct Probe {
    float x, y, radius;
    uint32_t id;
  };
  struct Candidates {
    const float* x;
    const float* y;
    const float* radius;
    const uint32_t* id;
  };

  // One level of the broad phase: a uniform grid over the circles it is given, with cells sized
  // for the typical one. Circles too big for its cells test themselves against the cells they
  // cover and, among themselves, go on to the next level's coarser grid.
  struct Grid {
    // Bounds of the centres and a histogram of the radii, gathered before the grid is built.
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    std::vector<uint32_t> radiusHistogram;
    uint32_t positiveRadii = 0;

    float cellSize = 0.0f, halfCell = 0.0f;
    double inverseCell = 0.0;
    bool dense = true;
    int32_t minCellX = 0, minCellY = 0, maxCellX = 0, maxCellY = 0;
    int64_t width = 0;  // dense: cells per row, including an empty column at each end
    uint32_t bucketCount = 0;
    uint32_t hashMask = 0;

    std::vector<uint32_t> bodyBucket;
    std::vector<int32_t> bodyCellX, bodyCellY;
    // The small circles sorted by bucket, as parallel arrays for the tight loops, with a few
    // padding entries so a loop may read a whole group of four past the end of a run.
    std::vector<float> x, y, radius;
    std::vector<uint32_t> id, bucket;
    std::vector<int32_t> cellX, cellY;  // hashed grids only
    uint32_t smallCount = 0;
    // Counting-sort offsets: bucket b holds sorted entries [bucketEnd[b], bucketEnd[b + 1]).
    std::vector<uint32_t> bucketEnd;
    std::vector<TriggerProxy> big;

    void StartMeasuring(bool adaptive);
    void Measure(const TriggerProxy& p, bool adaptive);
    Candidates Small() const { return {x.data(), y.data(), radius.data(), id.data()}; }
  };
  static constexpr size_t kLevels = 4;

  void FindPairs(size_t level, std::span<const TriggerProxy> bodies, bool measured);
  void BuildGrid(Grid& g, std::span<const TriggerProxy> bodies);
  void FindSmallPairs(const Grid& g);
  void FindBigPairs(const Grid& g);
  void FindAllPairs(std::span<const TriggerProxy> bodies);
  void TestCellRun(const Grid& g, const Probe& p, uint32_t begin, uint32_t end, int32_t cellX,
                   int32_t cellY);
  void CompareWithLastFrame(std::vector<TriggerPair>& newPairs);
  // Makes room for `count` more found pairs and returns the buffer, which may have moved.
  TriggerPair* Room(size_t count) {
    if (foundCount_ + count > found_.size()) {
      found_.resize(std::max(2 * found_.size(), foundCount_ + count));
    }
    return found_.data();
  }

  std::vector<TriggerPair> pairs_;
  float fixedCellSize_ = 0.0f;
  float cellSize_ = 0.0f;

  // Per-step scratch, kept between steps so that a step in steady play does not allocate.
  std::vector<TriggerProxy> bodies_;  // this frame's usable colliders
  std::array<Grid, kLevels> grids_;
  // Pairs found this frame, in no order; the first `foundCount_` of `found_` are used.
  std::vector<TriggerPair> found_;
  size_t foundCount_ = 0;
  // Last frame's pairs, hashed to their index in `pairs_`.
  std::vector<uint32_t> lastIndex_;
  std::vector<uint8_t> stillOverlapping_;
  std::vector<TriggerPair> fresh_;
  std::vector<TriggerPair> merged_;
};

}  // namespace tw
