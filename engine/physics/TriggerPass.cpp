#include "engine/physics/TriggerPass.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace tw {
namespace {

// The cell edge is the diameter of the radius this share of the colliders stays within. The
// rest are few and test themselves against the cells they cover; letting them size the cells
// would crowd every cell with small ones.
constexpr float kSmallShare = 0.9f;

// Cell coordinates are clamped so far-off colliders cannot overflow the integer maths; clamping
// only merges distant cells, which costs speed, never pairs.
constexpr float kCellLimit = 1073741824.0f;  // 2^30

// Cells are one flat array over the occupied rectangle while it has at most this many cells per
// collider; a sparser scene is hashed instead so that empty cells cost nothing.
constexpr int64_t kDenseCellsPerBody = 4;
constexpr int64_t kMinDenseCells = 4096;

constexpr uint64_t kNoKey = ~uint64_t{0};  // a == b, which no pair has

bool IsUsable(const TriggerProxy& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.radius) && p.radius >= 0.0f;
}

inline bool Overlap(float ax, float ay, float ar, float bx, float by, float br) {
  const float dx = ax - bx;
  const float dy = ay - by;
  const float reach = ar + br;
  return dx * dx + dy * dy < reach * reach;
}

// Widening every circle by a few rounding steps of its coordinates keeps the grid exact: the
// overlap test rounds too, and a pair it accepts must land in neighbouring cells even when the
// circles only graze.
inline float Margin(const TriggerProxy& b) {
  return (std::fabs(b.x) + std::fabs(b.y) + b.radius) * 1e-6f;
}

inline int32_t CellOf(float v) {
  v = std::clamp(v, -kCellLimit, kCellLimit);
  const int32_t i = static_cast<int32_t>(v);
  return i - (static_cast<float>(i) > v ? 1 : 0);
}

inline uint32_t HashCell(int32_t x, int32_t y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

inline TriggerPair MakePair(uint32_t p, uint32_t q) {
  return TriggerPair{std::min(p, q), std::max(p, q)};
}

inline uint64_t Key(const TriggerPair& p) { return (uint64_t{p.a} << 32) | p.b; }

inline uint32_t HashKey(uint64_t key, int shift) {
  return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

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
  foundCount_ = 0;
  if (bodies_.size() >= 2) {
    ChooseCellSize();
    BuildGrid();
    FindSmallPairs();
    FindBigPairs();
  }
  CompareWithLastFrame(newPairs);
}

void TriggerPass::Forget(uint32_t id) {
  std::erase_if(pairs_, [id](const TriggerPair& p) { return p.a == id || p.b == id; });
}

void TriggerPass::Clear() { pairs_.clear(); }

bool TriggerPass::Contains(uint32_t a, uint32_t b) const {
  return std::binary_search(pairs_.begin(), pairs_.end(), MakePair(a, b));
}

void TriggerPass::ChooseCellSize() {
  float half = 0.5f * fixedCellSize_;
  if (half <= 0.0f) {
    // A histogram over the float bits of the radii, a quarter octave per bin, finds the share's
    // radius in one pass without sorting. Points (radius 0) do not count: they only ever meet
    // bigger circles, so they say nothing about a good cell.
    radiusHistogram_.assign(1024, 0);
    uint32_t positive = 0;
    for (const TriggerProxy& b : bodies_) {
      if (b.radius > 0.0f) {
        ++radiusHistogram_[std::bit_cast<uint32_t>(b.radius) >> 21];
        ++positive;
      }
    }
    half = 1.0f;
    if (positive > 0) {
      const auto wanted = static_cast<uint32_t>(std::ceil(kSmallShare * static_cast<float>(positive)));
      uint32_t seen = 0;
      for (uint32_t bin = 0; bin < radiusHistogram_.size(); ++bin) {
        seen += radiusHistogram_[bin];
        if (seen >= wanted) {
          // The bin's upper edge, so every radius in it counts as small.
          half = std::bit_cast<float>((bin + 1) << 21);
          break;
        }
      }
    }
  }
  cellSize_ = std::clamp(2.0f * half, 1e-30f, 1e30f);
  halfCell_ = 0.5f * cellSize_;
  inverseCell_ = 1.0f / cellSize_;
}

void TriggerPass::BuildGrid() {
  const size_t n = bodies_.size();
  cellX_.resize(n);
  cellY_.resize(n);
  small_.clear();
  big_.clear();
  minCellX_ = INT32_MAX;
  minCellY_ = INT32_MAX;
  maxCellX_ = INT32_MIN;
  maxCellY_ = INT32_MIN;
  // A small circle reaches at most half a cell from its centre, so any two that overlap sit in
  // the same or neighbouring cells, and each is placed once, by its centre.
  for (size_t i = 0; i < n; ++i) {
    const TriggerProxy& b = bodies_[i];
    if (b.radius + Margin(b) > halfCell_) {
      big_.push_back(static_cast<uint32_t>(i));
      continue;
    }
    const int32_t cx = CellOf(b.x * inverseCell_);
    const int32_t cy = CellOf(b.y * inverseCell_);
    cellX_[i] = cx;
    cellY_[i] = cy;
    small_.push_back(static_cast<uint32_t>(i));
    minCellX_ = std::min(minCellX_, cx);
    minCellY_ = std::min(minCellY_, cy);
    maxCellX_ = std::max(maxCellX_, cx);
    maxCellY_ = std::max(maxCellY_, cy);
  }
  bucketCount_ = 0;
  const size_t count = small_.size();
  if (count == 0) return;

  // Dense rows carry an empty column on each side and an empty row below, so the neighbour
  // lookups of edge cells never wrap into another row or run off the array.
  const int64_t width = int64_t{maxCellX_} - minCellX_ + 3;
  const int64_t cells = width * (int64_t{maxCellY_} - minCellY_ + 2);
  dense_ = cells <= std::max(kMinDenseCells, kDenseCellsPerBody * static_cast<int64_t>(count));
  if (dense_) {
    gridWidth_ = width;
    bucketCount_ = static_cast<uint32_t>(cells);
  } else {
    bucketCount_ = 64;
    while (bucketCount_ < 2 * count) bucketCount_ *= 2;
    hashMask_ = bucketCount_ - 1;
  }

  // Counting sort of the small circles by bucket. `bucketEnd_[b + 1]` ends up as the end of
  // bucket b and `bucketEnd_[b]` as its start.
  bucketEnd_.assign(size_t{bucketCount_} + 2, 0);
  smallBucket_.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const uint32_t i = small_[k];
    const uint32_t bucket =
        dense_ ? static_cast<uint32_t>((int64_t{cellY_[i]} - minCellY_) * gridWidth_ + (int64_t{cellX_[i]} - minCellX_ + 1))
               : HashCell(cellX_[i], cellY_[i]) & hashMask_;
    smallBucket_[k] = bucket;
    ++bucketEnd_[bucket + 2];
  }
  for (size_t b = 2; b < bucketEnd_.size(); ++b) bucketEnd_[b] += bucketEnd_[b - 1];
  sortedX_.resize(count);
  sortedY_.resize(count);
  sortedRadius_.resize(count);
  sortedId_.resize(count);
  sortedCellX_.resize(count);
  sortedCellY_.resize(count);
  sortedBucket_.resize(count);
  for (size_t k = 0; k < count; ++k) {
    const uint32_t i = small_[k];
    const uint32_t at = bucketEnd_[smallBucket_[k] + 1]++;
    const TriggerProxy& b = bodies_[i];
    sortedX_[at] = b.x;
    sortedY_[at] = b.y;
    sortedRadius_[at] = b.radius;
    sortedId_[at] = b.id;
    sortedCellX_[at] = cellX_[i];
    sortedCellY_[at] = cellY_[i];
    sortedBucket_[at] = smallBucket_[k];
  }
}

TriggerPair* TriggerPass::GrowOutput(size_t room) {
  if (foundCount_ + room > found_.size()) {
    found_.resize(std::max(found_.size() * 2, foundCount_ + room));
  }
  return found_.data();
}

void TriggerPass::FindSmallPairs() {
  const uint32_t count = static_cast<uint32_t>(sortedId_.size());
  if (bucketCount_ == 0) return;
  const float* xs = sortedX_.data();
  const float* ys = sortedY_.data();
  const float* rs = sortedRadius_.data();
  const uint32_t* ids = sortedId_.data();
  const uint32_t* ends = bucketEnd_.data();

  if (dense_) {
    // Each circle meets the later circles of its own cell and the cell to its right, then the
    // three cells of the row below, which lie side by side in the sorted order: two runs of
    // candidates, tested without branches.
    const auto below = static_cast<uint32_t>(gridWidth_);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t bucket = sortedBucket_[i];
      const uint32_t sameEnd = ends[bucket + 2];
      const uint32_t belowBegin = ends[bucket + below - 1];
      const uint32_t belowEnd = ends[bucket + below + 2];
      TriggerPair* out = GrowOutput((sameEnd - i - 1) + (belowEnd - belowBegin));
      size_t n = foundCount_;
      const float px = xs[i], py = ys[i], pr = rs[i];
      const uint32_t pid = ids[i];
      for (uint32_t j = i + 1; j < sameEnd; ++j) {
        out[n] = MakePair(pid, ids[j]);
        n += Overlap(px, py, pr, xs[j], ys[j], rs[j]) & (pid != ids[j]);
      }
      for (uint32_t j = belowBegin; j < belowEnd; ++j) {
        out[n] = MakePair(pid, ids[j]);
        n += Overlap(px, py, pr, xs[j], ys[j], rs[j]) & (pid != ids[j]);
      }
      foundCount_ = n;
    }
    return;
  }

  // Hashed cells share buckets with strangers, so every candidate's cell is checked. Looking
  // only at the forward half of the neighbours meets each pair of cells once.
  const int32_t* cxs = sortedCellX_.data();
  const int32_t* cys = sortedCellY_.data();
  constexpr int32_t kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (uint32_t i = 0; i < count; ++i) {
    const float px = xs[i], py = ys[i], pr = rs[i];
    const uint32_t pid = ids[i];
    const int32_t cx = cxs[i], cy = cys[i];
    auto scan = [&](uint32_t begin, uint32_t end, int32_t wantX, int32_t wantY) {
      if (begin >= end) return;
      TriggerPair* out = GrowOutput(end - begin);
      size_t n = foundCount_;
      for (uint32_t j = begin; j < end; ++j) {
        out[n] = MakePair(pid, ids[j]);
        n += Overlap(px, py, pr, xs[j], ys[j], rs[j]) & (pid != ids[j]) & (cxs[j] == wantX) &
             (cys[j] == wantY);
      }
      foundCount_ = n;
    };
    scan(i + 1, ends[sortedBucket_[i] + 1], cx, cy);
    for (const auto& d : kForward) {
      const uint32_t bucket = HashCell(cx + d[0], cy + d[1]) & hashMask_;
      scan(ends[bucket], ends[bucket + 1], cx + d[0], cy + d[1]);
    }
  }
}

void TriggerPass::FindBigPairs() {
  const uint32_t count = static_cast<uint32_t>(sortedId_.size());
  const float* xs = sortedX_.data();
  const float* ys = sortedY_.data();
  const float* rs = sortedRadius_.data();
  const uint32_t* ids = sortedId_.data();
  const int32_t* cxs = sortedCellX_.data();
  const int32_t* cys = sortedCellY_.data();
  const uint32_t* ends = bucketEnd_.data();

  for (uint32_t l : big_) {
    const TriggerProxy& p = bodies_[l];
    auto scan = [&](uint32_t begin, uint32_t end, bool checkCell, int32_t wantX, int32_t wantY) {
      if (begin >= end) return;
      TriggerPair* out = GrowOutput(end - begin);
      size_t n = foundCount_;
      for (uint32_t j = begin; j < end; ++j) {
        out[n] = MakePair(p.id, ids[j]);
        n += Overlap(p.x, p.y, p.radius, xs[j], ys[j], rs[j]) & (p.id != ids[j]) &
             ((!checkCell) | ((cxs[j] == wantX) & (cys[j] == wantY)));
      }
      foundCount_ = n;
    };
    if (count == 0) break;
    // Any small circle it overlaps has its centre within its radius plus half a cell.
    const float reach = p.radius + Margin(p) + halfCell_;
    int32_t x0 = CellOf((p.x - reach) * inverseCell_);
    int32_t y0 = CellOf((p.y - reach) * inverseCell_);
    int32_t x1 = CellOf((p.x + reach) * inverseCell_);
    int32_t y1 = CellOf((p.y + reach) * inverseCell_);
    x0 = std::max(x0, minCellX_);
    y0 = std::max(y0, minCellY_);
    x1 = std::min(x1, maxCellX_);
    y1 = std::min(y1, maxCellY_);
    if (x0 > x1 || y0 > y1) continue;
    const int64_t cells = (int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1);
    if (cells >= count) {
      scan(0, count, false, 0, 0);  // a huge circle: every small one is a candidate anyway
    } else if (dense_) {
      for (int32_t y = y0; y <= y1; ++y) {
        const int64_t row = (int64_t{y} - minCellY_) * gridWidth_ + 1 - minCellX_;
        scan(ends[row + x0], ends[row + x1 + 1], false, 0, 0);
      }
    } else {
      for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
          const uint32_t bucket = HashCell(x, y) & hashMask_;
          scan(ends[bucket], ends[bucket + 1], true, x, y);
        }
      }
    }
  }

  for (size_t k = 0; k < big_.size(); ++k) {
    const TriggerProxy& p = bodies_[big_[k]];
    for (size_t m = k + 1; m < big_.size(); ++m) {
      const TriggerProxy& q = bodies_[big_[m]];
      if (p.id != q.id && Overlap(p.x, p.y, p.radius, q.x, q.y, q.radius)) {
        GrowOutput(1)[foundCount_++] = MakePair(p.id, q.id);
      }
    }
  }
}

void TriggerPass::CompareWithLastFrame(std::vector<TriggerPair>& newPairs) {
  // Last frame's set is hashed so each pair found now is looked up in constant time; only the
  // pairs that are new need sorting, and the still-overlapping ones keep last frame's order.
  size_t tableSize = 16;
  while (tableSize < 2 * pairs_.size()) tableSize *= 2;
  const int shift = 64 - std::countr_zero(tableSize);
  const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
  lastKeys_.assign(tableSize, kNoKey);
  lastIndex_.resize(tableSize);
  for (size_t i = 0; i < pairs_.size(); ++i) {
    const uint64_t key = Key(pairs_[i]);
    uint32_t slot = HashKey(key, shift);
    while (lastKeys_[slot] != kNoKey) slot = (slot + 1) & mask;
    lastKeys_[slot] = key;
    lastIndex_[slot] = static_cast<uint32_t>(i);
  }

  stillOverlapping_.assign(pairs_.size(), 0);
  fresh_.clear();
  for (size_t f = 0; f < foundCount_; ++f) {
    const TriggerPair pair = found_[f];
    const uint64_t key = Key(pair);
    uint32_t slot = HashKey(key, shift);
    for (;;) {
      const uint64_t there = lastKeys_[slot];
      if (there == key) {
        stillOverlapping_[lastIndex_[slot]] = 1;
        break;
      }
      if (there == kNoKey) {
        fresh_.push_back(pair);
        break;
      }
      slot = (slot + 1) & mask;
    }
  }
  std::sort(fresh_.begin(), fresh_.end());
  // Only duplicate ids, which the caller promises not to pass, can find a pair twice.
  fresh_.erase(std::unique(fresh_.begin(), fresh_.end()), fresh_.end());
  newPairs.insert(newPairs.end(), fresh_.begin(), fresh_.end());

  merged_.clear();
  size_t k = 0;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (!stillOverlapping_[i]) continue;
    while (k < fresh_.size() && fresh_[k] < pairs_[i]) merged_.push_back(fresh_[k++]);
    merged_.push_back(pairs_[i]);
  }
  merged_.insert(merged_.end(), fresh_.begin() + static_cast<std::ptrdiff_t>(k), fresh_.end());
  pairs_.swap(merged_);
}

}  // namespace tw
