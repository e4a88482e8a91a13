#include "engine/physics/TriggerPass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tw {
namespace {

// A circle covering more cells than this is tested against every collider instead of being
// copied into each cell: one huge trigger must not blow up the grid.
constexpr int64_t kMaxCellsPerBody = 64;

// Cell coordinates are clamped so far-off colliders cannot overflow the integer maths; clamping
// only merges distant cells, which costs speed, never pairs.
constexpr float kCellLimit = 1073741824.0f;  // 2^30

// Dense buckets are used while the occupied cell rectangle is at most this many times the
// number of placements; beyond that a sparse scene would waste time clearing empty buckets, so
// the cells are hashed into a table instead.
constexpr int64_t kDenseCellsPerPlacement = 4;

bool IsUsable(const TriggerProxy& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.radius) && p.radius >= 0.0f;
}

inline bool Overlap(float ax, float ay, float ar, float bx, float by, float br) {
  const float dx = ax - bx;
  const float dy = ay - by;
  const float reach = ar + br;
  return dx * dx + dy * dy < reach * reach;
}

inline int32_t CellOf(float v) {
  return static_cast<int32_t>(std::floor(std::clamp(v, -kCellLimit, kCellLimit)));
}

inline uint32_t HashCell(int32_t x, int32_t y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

inline TriggerPair MakePair(uint32_t p, uint32_t q) {
  return p < q ? TriggerPair{p, q} : TriggerPair{q, p};
}

inline uint64_t Key(const TriggerPair& p) { return (uint64_t{p.a} << 32) | p.b; }

}  // namespace

bool CirclesOverlap(const TriggerProxy& p, const TriggerProxy& q) {
  return IsUsable(p) && IsUsable(q) && Overlap(p.x, p.y, p.radius, q.x, q.y, q.radius);
}

std::vector<TriggerPair> AllPairsOverlaps(std::span<const TriggerProxy> proxies) {
  std::vector<TriggerPair> pairs;
  for (size_t i = 0; i < proxies.size(); ++i) {
    for (size_t j = i + 1; j < proxies.size(); ++j) {
      if (proxies[i].id != proxies[j].id && CirclesOverlap(proxies[i], proxies[j])) {
        pairs.push_back(MakePair(proxies[i].id, proxies[j].id));
      }
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

void TriggerPass::Step(std::span<const TriggerProxy> proxies, std::vector<TriggerPair>& newPairs) {
  bodies_.clear();
  for (const TriggerProxy& p : proxies) {
    if (IsUsable(p)) bodies_.push_back(p);
  }

  FindOverlaps();
  SortPairs(found_);
  // Only duplicate ids, which the caller promises not to pass, can repeat a pair; dropping the
  // repeats keeps the set a set even then.
  found_.erase(std::unique(found_.begin(), found_.end()), found_.end());

  // Both sets are sorted, so one merge walk tells the new pairs apart.
  size_t old = 0;
  for (const TriggerPair& pair : found_) {
    const uint64_t key = Key(pair);
    while (old < pairs_.size() && Key(pairs_[old]) < key) ++old;
    if (old == pairs_.size() || Key(pairs_[old]) != key) newPairs.push_back(pair);
  }
  pairs_.swap(found_);
}

void TriggerPass::Forget(uint32_t id) {
  std::erase_if(pairs_, [id](const TriggerPair& p) { return p.a == id || p.b == id; });
}

void TriggerPass::Clear() { pairs_.clear(); }

bool TriggerPass::Contains(uint32_t a, uint32_t b) const {
  const TriggerPair pair = MakePair(a, b);
  return std::binary_search(pairs_.begin(), pairs_.end(), pair);
}

float TriggerPass::ChooseCellSize() {
  if (fixedCellSize_ > 0.0f) return fixedCellSize_;
  // The median radius is the typical collider; the few big ones (the pickup field, a wide
  // blast) must not stretch every cell, they get covered by several cells or tested alone.
  radii_.clear();
  float largest = 0.0f;
  for (const TriggerProxy& b : bodies_) {
    radii_.push_back(b.radius);
    largest = std::max(largest, b.radius);
  }
  auto mid = radii_.begin() + static_cast<std::ptrdiff_t>(radii_.size() / 2);
  std::nth_element(radii_.begin(), mid, radii_.end());
  float typical = *mid;
  if (typical <= 0.0f) typical = largest;
  if (typical <= 0.0f) return 1.0f;  // all points: nothing can overlap, any grid will do
  return 4.0f * typical;
}

void TriggerPass::FindOverlaps() {
  found_.clear();
  if (bodies_.size() < 2) return;

  cellSize_ = std::clamp(ChooseCellSize(), 1e-30f, 1e30f);
  const float inv = 1.0f / cellSize_;

  // Each circle's covered cells, from its bounds widened by a few rounding steps: the overlap
  // test rounds too, and a pair it accepts must share a cell even when the circles only graze.
  ranges_.resize(bodies_.size());
  isLarge_.assign(bodies_.size(), 0);
  large_.clear();
  int64_t placementCount = 0;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    const TriggerProxy& b = bodies_[i];
    const float margin = (std::fabs(b.x) + std::fabs(b.y) + b.radius) * 1e-6f;
    const float reach = b.radius + margin;
    CellRange r{CellOf((b.x - reach) * inv), CellOf((b.y - reach) * inv),
                CellOf((b.x + reach) * inv), CellOf((b.y + reach) * inv)};
    ranges_[i] = r;
    const int64_t cells = (int64_t{r.x1} - r.x0 + 1) * (int64_t{r.y1} - r.y0 + 1);
    if (cells > kMaxCellsPerBody) {
      isLarge_[i] = 1;
      large_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    placementCount += cells;
    minX = std::min(minX, r.x0);
    minY = std::min(minY, r.y0);
    maxX = std::max(maxX, r.x1);
    maxY = std::max(maxY, r.y1);
  }

  if (placementCount > 0) {
    const int64_t width = int64_t{maxX} - minX + 1;
    const int64_t height = int64_t{maxY} - minY + 1;
    const bool dense = width * height <= std::max<int64_t>(1024, kDenseCellsPerPlacement * placementCount);
    uint32_t bucketCount;
    uint32_t hashMask = 0;
    if (dense) {
      bucketCount = static_cast<uint32_t>(width * height);
    } else {
      bucketCount = 64;
      while (bucketCount < 2 * placementCount) bucketCount *= 2;
      hashMask = bucketCount - 1;
    }
    auto bucketOf = [&](int32_t x, int32_t y) -> uint32_t {
      if (dense) {
        return static_cast<uint32_t>((int64_t{y} - minY) * width + (int64_t{x} - minX));
      }
      return HashCell(x, y) & hashMask;
    };

    // Counting sort of the placements by bucket: one pass to count, one to scatter.
    placements_.clear();
    bucketStart_.assign(size_t{bucketCount} + 1, 0);
    for (size_t i = 0; i < bodies_.size(); ++i) {
      if (isLarge_[i]) continue;
      const CellRange& r = ranges_[i];
      for (int32_t y = r.y0; y <= r.y1; ++y) {
        for (int32_t x = r.x0; x <= r.x1; ++x) {
          const uint32_t bucket = bucketOf(x, y);
          placements_.push_back({bucket, static_cast<uint32_t>(i), x, y});
          ++bucketStart_[bucket + 1];
        }
      }
    }
    for (uint32_t b = 0; b < bucketCount; ++b) bucketStart_[b + 1] += bucketStart_[b];
    entries_.resize(placements_.size());
    for (const Placement& pl : placements_) {
      const TriggerProxy& b = bodies_[pl.body];
      const CellRange& r = ranges_[pl.body];
      entries_[bucketStart_[pl.bucket]++] = {b.x, b.y, b.radius, b.id, pl.cellX, pl.cellY, r.x0, r.y0};
    }
    // The scatter advanced every start to its bucket's end, i.e. to the next bucket's start.

    uint32_t begin = 0;
    for (uint32_t bucket = 0; bucket < bucketCount; ++bucket) {
      const uint32_t end = bucketStart_[bucket];
      for (uint32_t i = begin; i + 1 < end; ++i) {
        const CellEntry& p = entries_[i];
        for (uint32_t j = i + 1; j < end; ++j) {
          const CellEntry& q = entries_[j];
          if (q.cellX != p.cellX || q.cellY != p.cellY) continue;  // hash neighbours
          if (!Overlap(p.x, p.y, p.radius, q.x, q.y, q.radius)) continue;
          if (std::max(p.firstX, q.firstX) != p.cellX || std::max(p.firstY, q.firstY) != p.cellY) {
            continue;  // this pair is tested in an earlier shared cell
          }
          if (p.id == q.id) continue;
          found_.push_back(MakePair(p.id, q.id));
        }
      }
      begin = end;
    }
  }

  for (uint32_t l : large_) {
    const TriggerProxy& p = bodies_[l];
    for (size_t k = 0; k < bodies_.size(); ++k) {
      if (isLarge_[k] && k <= l) continue;  // two big circles meet once, from the earlier one
      const TriggerProxy& q = bodies_[k];
      if (p.id != q.id && Overlap(p.x, p.y, p.radius, q.x, q.y, q.radius)) {
        found_.push_back(MakePair(p.id, q.id));
      }
    }
  }
}

void TriggerPass::SortPairs(std::vector<TriggerPair>& pairs) {
  const size_t n = pairs.size();
  if (n < 64) {
    std::sort(pairs.begin(), pairs.end());
    return;
  }
  // Least-significant-digit radix sort on (a, b) one byte at a time: linear in the pair count
  // and it skips every byte position all ids share, which small ids make common.
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (const TriggerPair& p : pairs) {
    const uint64_t key = Key(p);
    for (int d = 0; d < 8; ++d) ++counts[d][(key >> (8 * d)) & 0xFF];
  }
  sortScratch_.resize(n);
  TriggerPair* from = pairs.data();
  TriggerPair* to = sortScratch_.data();
  for (int d = 0; d < 8; ++d) {
    std::array<uint32_t, 256>& count = counts[d];
    const uint64_t firstDigit = (Key(from[0]) >> (8 * d)) & 0xFF;
    if (count[firstDigit] == n) continue;
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (size_t i = 0; i < n; ++i) {
      to[count[(Key(from[i]) >> (8 * d)) & 0xFF]++] = from[i];
    }
    std::swap(from, to);
  }
  if (from != pairs.data()) pairs.swap(sortScratch_);
}

}  // namespace tw
