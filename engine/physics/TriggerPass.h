#pragma once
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
/// radius, overlaps nothing. The grid and the all-pairs oracle both decide with this function,
/// so they agree to the last bit.
bool CirclesOverlap(const TriggerProxy& p, const TriggerProxy& q);

/// Every overlapping pair of `proxies`, sorted by (a, b), found by testing all pairs. Quadratic:
/// it is the exact reference the tests hold the grid to, never for the game frame.
std::vector<TriggerPair> AllPairsOverlaps(std::span<const TriggerProxy> proxies);

/// Finds which colliders started overlapping this frame. It keeps the sorted set of overlapping
/// pairs from the previous step and compares each frame's set against it, so a pair is reported
/// once when it begins and then stays quiet for as long as both colliders keep overlapping.
///
/// The broad phase is a uniform grid whose cell size follows the colliders' typical radius;
/// circles too big for it are tested on their own, so any mix of sizes finds every pair. All
/// working buffers are kept between steps, so once they have grown to the scene's peak a step
/// does not allocate.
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

  /// The cell edge length the last step used (zero before the first step with colliders).
  float CellSize() const { return cellSize_; }

 private:
  void ChooseCellSize();
  void BuildGrid();
  void FindSmallPairs();
  void FindBigPairs();
  void CompareWithLastFrame(std::vector<TriggerPair>& newPairs);
  void Emit(uint32_t p, uint32_t q);
  TriggerPair* GrowOutput(size_t room);

  std::vector<TriggerPair> pairs_;
  float fixedCellSize_ = 0.0f;
  float cellSize_ = 0.0f;

  // Per-step scratch, kept between steps so that a step in steady play does not allocate.
  // This frame's usable colliders.
  std::vector<TriggerProxy> bodies_;
  std::vector<int32_t> cellX_, cellY_;
  std::vector<uint32_t> small_, big_, smallBucket_;
  // The small colliders sorted by grid bucket, as parallel arrays for the tight loops.
  std::vector<float> sortedX_, sortedY_, sortedRadius_;
  std::vector<uint32_t> sortedId_, sortedBucket_;
  std::vector<int32_t> sortedCellX_, sortedCellY_;
  std::vector<uint32_t> bucketEnd_;
  std::vector<uint32_t> radiusHistogram_;
  // Pairs found this frame, in no order; `foundCount_` of `found_` are used.
  std::vector<TriggerPair> found_;
  size_t foundCount_ = 0;
  // Last frame's pairs hashed to their index in `pairs_`.
  std::vector<uint64_t> lastKeys_;
  std::vector<uint32_t> lastIndex_;
  std::vector<uint8_t> stillOverlapping_;
  std::vector<TriggerPair> fresh_;
  std::vector<TriggerPair> merged_;

  // Grid geometry of this step.
  float inverseCell_ = 0.0f;
  float halfCell_ = 0.0f;
  bool dense_ = true;
  int32_t minCellX_ = 0, minCellY_ = 0, maxCellX_ = 0, maxCellY_ = 0;
  int64_t gridWidth_ = 0;  // dense: cells per row including the empty border column
  uint32_t bucketCount_ = 0;
  uint32_t hashMask_ = 0;
};

}  // namespace tw
