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
/// unique among the proxies of one frame, and may be reused once the collider is gone. `layer`
/// (below LayerMatrix::kLayers) decides, through the pass's LayerMatrix, which other colliders it
/// may pair with at all.
struct TriggerProxy {
  uint32_t id;
  float x, y, radius;
  uint32_t layer = 0;
};

/// Which collision layers meet which. A pair of colliders on layers that do not meet is never
/// tested, so crowds nobody listens to (enemies jostling each other) cost next to nothing. By
/// default every layer meets every layer, itself included. The relation is symmetric: ignoring
/// (a, b) also ignores (b, a).
class LayerMatrix {
 public:
  static constexpr uint32_t kLayers = 32;

  /// Makes layers `a` and `b` stop meeting (or meet again). Out-of-range layers are ignored.
  void Ignore(uint32_t a, uint32_t b, bool ignore = true) {
    if (a >= kLayers || b >= kLayers) return;
    if (ignore) {
      meets_[a] &= ~(1u << b);
      meets_[b] &= ~(1u << a);
    } else {
      meets_[a] |= 1u << b;
      meets_[b] |= 1u << a;
    }
  }
  /// True when colliders on `a` and `b` may pair; false for out-of-range layers.
  bool Meet(uint32_t a, uint32_t b) const {
    return a < kLayers && b < kLayers && ((meets_[a] >> b) & 1u) != 0;
  }
  /// Bit b is set when layer `a` (in range) meets layer b.
  uint32_t Mask(uint32_t a) const { return meets_[a]; }
  /// Back to everything meeting everything.
  void Reset() { meets_.fill(~0u); }
  friend bool operator==(const LayerMatrix&, const LayerMatrix&) = default;

 private:
  std::array<uint32_t, kLayers> meets_ = [] {
    std::array<uint32_t, kLayers> all{};
    all.fill(~0u);
    return all;
  }();
};

/// Two overlapping colliders, always with `a < b`. Pairs order by (a, b).
struct TriggerPair {
  uint32_t a, b;
  friend bool operator==(const TriggerPair&, const TriggerPair&) = default;
  friend auto operator<=>(const TriggerPair&, const TriggerPair&) = default;
};

/// Circles overlap when the distance between their centres is strictly less than the sum of
/// their radii: circles that only touch do not overlap, and a zero-radius point overlaps only a
/// circle it lies strictly inside. A proxy with a non-finite position or radius, a negative
/// radius or a layer out of range overlaps nothing. The pass and the all-pairs oracle decide with
/// this same float arithmetic, so they agree to the last bit. Layers are not looked at here.
bool CirclesOverlap(const TriggerProxy& p, const TriggerProxy& q);

/// Every overlapping pair of `proxies` whose layers meet in `layers`, sorted by (a, b), found by
/// testing all pairs. Quadratic: it is the exact reference the tests hold the grid to, never for
/// the game frame.
std::vector<TriggerPair> AllPairsOverlaps(std::span<const TriggerProxy> proxies,
                                          const LayerMatrix& layers = LayerMatrix{});

/// Finds which colliders started overlapping this frame. It keeps the sorted set of overlapping
/// pairs from the previous step and compares each frame's set against it, so a pair is reported
/// once when it begins and then stays quiet for as long as both colliders keep overlapping.
///
/// The broad phase is a uniform grid, rebuilt each step by a counting sort of the colliders into
/// cells sized from their radii (nine in ten fit a cell's half-width). The few bigger ones test
/// themselves against the cells they cover, and among themselves use a coarser grid of their
/// own, so one huge trigger or any mix of sizes still finds every pair without testing all of
/// them. Colliders are sorted by layer as well as by cell, each group of layers into a grid of
/// its own over the same cells, so a group never looks into the grids of groups it does not
/// meet, its own included. All working buffers are kept between steps and grow ahead of need
/// (see `Reserve`): once they have grown to the scene's peak, a step does not allocate.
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

  /// Which layers meet which; takes effect at the next step. A pair whose layers stop meeting
  /// leaves `Pairs()` then without a word; one whose layers start meeting is new if it overlaps.
  void SetLayers(const LayerMatrix& layers) { layers_ = layers; }
  const LayerMatrix& Layers() const { return layers_; }

  /// Makes room in every working buffer for a scene of `colliders` colliders with a few
  /// overlapping pairs each, so that a scene whose load keeps creeping up to new highs (pools
  /// filling up over a run) does not reach the heap each time. Buffers never shrink.
  void Reserve(size_t colliders);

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
    // Bounds of the centres, a histogram of the radii and the layers in use, gathered before the
    // grid is built.
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    std::vector<uint32_t> radiusHistogram;
    uint32_t positiveRadii = 0;
    uint32_t layersPresent = 0;

    // Layers that meet the same layers of this grid share a group; each group has a grid of
    // its own (a region of the buckets), and `groupMeets` says which groups' grids it looks in.
    uint32_t groupCount = 1;
    bool singleGroup = true;  // one group that meets itself: the plain grid
    std::array<uint8_t, LayerMatrix::kLayers> groupOf{};
    std::array<uint32_t, LayerMatrix::kLayers> groupMeets{};
    uint32_t regionBuckets = 0;  // buckets per group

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
    void GroupLayers(const LayerMatrix& layers);
    // Sorted small circles of group `g`: [RegionBegin(g), RegionBegin(g + 1)).
    uint32_t RegionBegin(uint32_t group) const { return bucketEnd[size_t{group} * regionBuckets]; }
    Candidates Small() const { return {x.data(), y.data(), radius.data(), id.data()}; }
  };
  static constexpr size_t kLevels = 4;

  void FindPairs(size_t level, std::span<const TriggerProxy> bodies, bool measured);
  void BuildGrid(Grid& g, std::span<const TriggerProxy> bodies);
  void FindSmallPairs(const Grid& g);
  void FindBigPairs(const Grid& g);
  void FindAllPairs(std::span<const TriggerProxy> bodies);
  void FindSmallPairsDense(const Grid& g);
  void FindSmallPairsGrouped(const Grid& g);
  void FindSmallPairsHashed(const Grid& g);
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
  LayerMatrix layers_;
  size_t reservedFor_ = 0;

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
