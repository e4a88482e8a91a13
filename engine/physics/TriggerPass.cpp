#include "engine/physics/TriggerPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Assert.h"
#include "engine/core/Compat.h"

#if defined(__GNUC__)
#define TW_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define TW_ALWAYS_INLINE inline
#endif

namespace tw {
namespace {

// A level's cell edge is the diameter of the radius this share of its circles stays within.
// The rest are few; letting them size the cells would crowd every cell with small circles.
constexpr float kSmallShare = 0.9f;

// Below this many circles a level past the first tests all their pairs: cheaper than a grid.
constexpr size_t kAllPairsBelow = 48;

// Radii are binned by their float bits, a quarter octave per bin.
constexpr uint32_t kRadiusBinShift = 21;
constexpr uint32_t kRadiusBins = 1024;

// Cell coordinates are clamped so far-off circles cannot overflow the integer maths; clamping
// only merges distant cells, which costs speed, never pairs.
constexpr double kCellLimit = 1073741824.0;  // 2^30

// A grid is one flat array over the occupied rectangle while that has at most this many cells
// per circle; a sparser scene is hashed instead so that empty cells cost nothing.
constexpr int64_t kDenseCellsPerBody = 4;
constexpr int64_t kMinDenseCells = 4096;
// With several layer groups each has its own copy of the cells; past this many times the limit
// above in all, the empty cells would cost more than hashing.
constexpr int64_t kDenseGroupSlack = 4;

// What `Reserve` plans for per collider: overlapping pairs, and pairs written while testing
// (every candidate is written, hit or not).
constexpr size_t kReservedPairsPerCollider = 4;
constexpr size_t kReservedFoundPerCollider = 16;

// A circle counts as small while its radius stays this fraction under half a cell. The overlap
// test rounds, so a pair it accepts may be a few units in the last place further apart than its
// radii say; the margin keeps such a pair in neighbouring cells. Cell coordinates are worked out
// in double precision, whose rounding is far below the margin anywhere a cell index can reach, so
// the grid is exact at any distance from the origin.
constexpr float kRadiusMargin = 2e-6f;

constexpr uint32_t kBigBody = ~uint32_t{0};
constexpr uint32_t kNoPair = ~uint32_t{0};
constexpr uint32_t kPadding = 4;

bool IsUsable(const TriggerProxy& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.radius) && p.radius >= 0.0f &&
         p.layer < LayerMatrix::kLayers;
}

inline bool Overlap(float ax, float ay, float ar, float bx, float by, float br) {
  const float dx = ax - bx;
  const float dy = ay - by;
  const float reach = ar + br;
  return dx * dx + dy * dy < reach * reach;
}

inline int32_t CellOf(double v) {
  v = std::clamp(v, -kCellLimit, kCellLimit);
  const auto i = static_cast<int32_t>(v);
  return i - (static_cast<double>(i) > v ? 1 : 0);
}

inline uint32_t HashCell(int32_t x, int32_t y) {
  uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Without a branch: which id comes first is a coin toss the predictor would lose.
inline TriggerPair MakePair(uint32_t p, uint32_t q) {
  const uint32_t swap = (p ^ q) & (0u - static_cast<uint32_t>(q < p));
  return TriggerPair{p ^ swap, q ^ swap};
}

inline uint64_t Key(const TriggerPair& p) { return (uint64_t{p.a} << 32) | p.b; }

// Ids are often regular (serials, or serials times a constant), so the pair key is mixed well
// before its top bits pick a slot; a plain multiply clusters them into long probe chains.
inline uint32_t HashKey(uint64_t key, int shift) {
  key ^= key >> 33;
  key *= 0xFF51AFD7ED558CCDull;
  key ^= key >> 33;
  key *= 0xC4CEB9FE1A85EC53ull;
  return static_cast<uint32_t>(key >> shift);
}

inline uint32_t RoundUp(uint32_t n) { return (n + 3u) & ~3u; }

// `assign` grows a vector to exactly the size asked for, so a count that creeps up to new peaks
// over a run would reach the heap again and again; growing by doubling settles after a few.
template <typename T>
void Refill(std::vector<T>& v, size_t n, std::type_identity_t<T> value) {
  if (n > v.capacity()) v.reserve(std::max(n, 2 * v.capacity()));
  v.assign(n, value);
}

// One circle against a run [begin, end) of a grid's sorted small circles. Overlaps are written
// to `out` from index `n` on without branches: every candidate is written and the count only
// advances on a hit. `out` needs room for the run rounded up to four. Returns the new count.
template <typename Probe, typename Candidates>
TW_ALWAYS_INLINE size_t TestRun(const Probe& p, const Candidates& c, uint32_t begin, uint32_t end,
                                TriggerPair* out, size_t n) {
#if defined(__SSE2__)
  // Four candidates at a time; lanes past the run's end read padding or the next run and are
  // masked off. The lane arithmetic is the scalar test's, operation for operation, so both
  // agree to the bit. Pairs are ordered and packed in registers too.
  const __m128 px = _mm_set1_ps(p.x);
  const __m128 py = _mm_set1_ps(p.y);
  const __m128 pr = _mm_set1_ps(p.radius);
  const __m128i pid = _mm_set1_epi32(static_cast<int32_t>(p.id));
  const __m128i bias = _mm_set1_epi32(INT32_MIN);  // unsigned order through a signed compare
  const __m128i pidBiased = _mm_xor_si128(pid, bias);
  for (uint32_t j = begin; j < end; j += 4) {
    const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(c.x + j));
    const __m128 dy = _mm_sub_ps(py, _mm_loadu_ps(c.y + j));
    const __m128 reach = _mm_add_ps(pr, _mm_loadu_ps(c.radius + j));
    const __m128 d2 = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
    const __m128i qid = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.id + j));
    const uint32_t left = end - j;
    const uint32_t lanes = left >= 4 ? 0xFu : (1u << left) - 1u;
    const auto same =
        static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(qid, pid))));
    const uint32_t hits =
        static_cast<uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(d2, _mm_mul_ps(reach, reach)))) & lanes &
        ~same;
    const __m128i qFirst = _mm_cmpgt_epi32(pidBiased, _mm_xor_si128(qid, bias));
    const __m128i lo = _mm_or_si128(_mm_and_si128(qFirst, qid), _mm_andnot_si128(qFirst, pid));
    const __m128i hi = _mm_or_si128(_mm_and_si128(qFirst, pid), _mm_andnot_si128(qFirst, qid));
    const __m128i pairs01 = _mm_unpacklo_epi32(lo, hi);
    const __m128i pairs23 = _mm_unpackhi_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), pairs01);
    n += hits & 1u;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_srli_si128(pairs01, 8));
    n += (hits >> 1) & 1u;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), pairs23);
    n += (hits >> 2) & 1u;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_srli_si128(pairs23, 8));
    n += (hits >> 3) & 1u;
  }
#else
  // Elsewhere the same test one candidate at a time, just as branch-free.
  for (uint32_t j = begin; j < end; ++j) {
    out[n] = MakePair(p.id, c.id[j]);
    n += Overlap(p.x, p.y, p.radius, c.x[j], c.y[j], c.radius[j]) & (p.id != c.id[j]);
  }
#endif
  return n;
}

}  // namespace

bool CirclesOverlap(const TriggerProxy& p, const TriggerProxy& q) {
  return IsUsable(p) && IsUsable(q) && Overlap(p.x, p.y, p.radius, q.x, q.y, q.radius);
}

std::vector<TriggerPair> AllPairsOverlaps(std::span<const TriggerProxy> proxies,
                                          const LayerMatrix& layers) {
  std::vector<TriggerPair> pairs;
  for (size_t i = 0; i < proxies.size(); ++i) {
    for (size_t j = i + 1; j < proxies.size(); ++j) {
      if (proxies[i].id != proxies[j].id && layers.Meet(proxies[i].layer, proxies[j].layer) &&
          CirclesOverlap(proxies[i], proxies[j])) {
        pairs.push_back(MakePair(proxies[i].id, proxies[j].id));
      }
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

void TriggerPass::Grid::StartMeasuring(bool adaptive) {
  minX = minY = INFINITY;
  maxX = maxY = -INFINITY;
  positiveRadii = 0;
  layersPresent = 0;
  if (adaptive) radiusHistogram.assign(kRadiusBins, 0);
}

inline void TriggerPass::Grid::Measure(const TriggerProxy& p, bool adaptive) {
  minX = std::min(minX, p.x);
  minY = std::min(minY, p.y);
  maxX = std::max(maxX, p.x);
  maxY = std::max(maxY, p.y);
  layersPresent |= 1u << p.layer;
  // Points (radius 0) are left out of the histogram: they only ever meet bigger circles, so
  // they say nothing about a good cell.
  if (adaptive && p.radius > 0.0f) {
    ++radiusHistogram[BitCast<uint32_t>(p.radius) >> kRadiusBinShift];
    ++positiveRadii;
  }
}

void TriggerPass::Grid::GroupLayers(const LayerMatrix& layers) {
  // Two layers that meet exactly the same layers among those here behave alike, so they share a
  // group (and then meet each other exactly when each meets itself). Most scenes have one or
  // two groups: everything, or everything and a crowd that ignores itself.
  std::array<uint32_t, LayerMatrix::kLayers> rows{};
  groupCount = 0;
  for (uint32_t bits = layersPresent; bits != 0; bits &= bits - 1) {
    const auto layer = static_cast<uint32_t>(std::countr_zero(bits));
    const uint32_t row = layers.Mask(layer) & layersPresent;
    uint32_t group = 0;
    while (group < groupCount && rows[group] != row) ++group;
    if (group == groupCount) rows[groupCount++] = row;
    groupOf[layer] = static_cast<uint8_t>(group);
  }
  if (groupCount == 0) {
    groupCount = 1;
    rows[0] = 0;
  }
  for (uint32_t group = 0; group < groupCount; ++group) {
    uint32_t meets = 0;
    for (uint32_t bits = rows[group]; bits != 0; bits &= bits - 1) {
      meets |= 1u << groupOf[static_cast<uint32_t>(std::countr_zero(bits))];
    }
    groupMeets[group] = meets;
  }
  singleGroup = groupCount == 1 && (groupMeets[0] & 1u) != 0;
}

void TriggerPass::Reserve(size_t colliders) {
  if (colliders <= reservedFor_) return;
  reservedFor_ = colliders;
  const size_t n = colliders;
  const size_t pairs = kReservedPairsPerCollider * n;
  bodies_.reserve(n);
  // Room for the buckets of the largest dense grid, or of a hashed one with four layer groups.
  const auto limit =
      static_cast<size_t>(std::max(kMinDenseCells, kDenseCellsPerBody * static_cast<int64_t>(n)));
  const size_t buckets = std::max<size_t>(kDenseGroupSlack * limit, 4 * std::bit_ceil(std::max<size_t>(64, 2 * n)));
  for (Grid& g : grids_) {
    g.radiusHistogram.reserve(kRadiusBins);
    g.bucketEnd.reserve(buckets + 2);
    for (auto* v : {&g.bodyBucket, &g.id, &g.bucket}) v->reserve(n + kPadding);
    for (auto* v : {&g.bodyCellX, &g.bodyCellY, &g.cellX, &g.cellY}) v->reserve(n);
    for (auto* v : {&g.x, &g.y, &g.radius}) v->reserve(n + kPadding);
    g.big.reserve(n);
  }
  if (found_.size() < kReservedFoundPerCollider * n) found_.resize(kReservedFoundPerCollider * n);
  pairs_.reserve(pairs);
  merged_.reserve(pairs);
  fresh_.reserve(pairs);
  stillOverlapping_.reserve(pairs);
  lastIndex_.reserve(std::bit_ceil(std::max<size_t>(16, 2 * pairs)));
}

void TriggerPass::Step(std::span<const TriggerProxy> proxies, std::vector<TriggerPair>& newPairs) {
  // The first level measures the colliders in the same pass that sets the unusable ones aside.
  Grid& top = grids_[0];
  const bool adaptive = fixedCellSize_ <= 0.0f;
  top.StartMeasuring(adaptive);
  bodies_.resize(proxies.size());
  TriggerProxy* kept = bodies_.data();
  for (const TriggerProxy& p : proxies) {
    if (!IsUsable(p)) continue;
    *kept++ = p;
    top.Measure(p, adaptive);
  }
  bodies_.resize(static_cast<size_t>(kept - bodies_.data()));
  foundCount_ = 0;
  FindPairs(0, bodies_, true);
  CompareWithLastFrame(newPairs);
}

void TriggerPass::Forget(uint32_t id) {
  std::erase_if(pairs_, [id](const TriggerPair& p) { return p.a == id || p.b == id; });
}

void TriggerPass::Clear() { pairs_.clear(); }

bool TriggerPass::Contains(uint32_t a, uint32_t b) const {
  return std::binary_search(pairs_.begin(), pairs_.end(), MakePair(a, b));
}

void TriggerPass::FindPairs(size_t level, std::span<const TriggerProxy> bodies, bool measured) {
  if (bodies.size() < 2) return;
  if (level > 0 && (bodies.size() < kAllPairsBelow || level + 1 == kLevels)) {
    FindAllPairs(bodies);
    return;
  }
  Grid& g = grids_[level];
  const float fixed = level == 0 ? fixedCellSize_ : 0.0f;
  if (!measured) {
    g.StartMeasuring(true);
    for (const TriggerProxy& p : bodies) g.Measure(p, true);
  }
  g.GroupLayers(layers_);
  bool anyMeet = false;
  for (uint32_t group = 0; group < g.groupCount; ++group) anyMeet |= g.groupMeets[group] != 0;
  if (!anyMeet) return;  // a crowd that ignores itself and nothing else

  // The histogram has a quarter octave per bin, enough to find the share's radius without
  // sorting.
  float half = 0.5f * fixed;
  if (half <= 0.0f) {
    half = 1.0f;
    if (g.positiveRadii > 0) {
      const auto wanted =
          static_cast<uint32_t>(std::ceil(kSmallShare * static_cast<float>(g.positiveRadii)));
      uint32_t seen = 0;
      for (uint32_t bin = 0; bin < kRadiusBins; ++bin) {
        seen += g.radiusHistogram[bin];
        if (seen >= wanted) {
          half = BitCast<float>((bin + 1) << kRadiusBinShift);  // the bin's upper edge
          break;
        }
      }
    }
  }
  g.cellSize = std::clamp(2.0f * half, 1e-30f, 1e30f);
  g.halfCell = 0.5f * g.cellSize;
  g.inverseCell = 1.0 / static_cast<double>(g.cellSize);
  if (level == 0) cellSize_ = g.cellSize;

  BuildGrid(g, bodies);
  if (g.smallCount == 0) {
    // Sizes this uneven defeat any grid (every circle is big next to its cells).
    FindAllPairs(bodies);
    return;
  }
  FindSmallPairs(g);
  FindBigPairs(g);
  FindPairs(level + 1, g.big, false);
}

void TriggerPass::BuildGrid(Grid& g, std::span<const TriggerProxy> bodies) {
  const size_t n = bodies.size();
  const double inv = g.inverseCell;
  const float smallest = g.halfCell * (1.0f - kRadiusMargin);  // the largest small radius
  g.minCellX = CellOf(g.minX * inv);
  g.minCellY = CellOf(g.minY * inv);
  g.maxCellX = CellOf(g.maxX * inv);
  g.maxCellY = CellOf(g.maxY * inv);
  // Dense rows carry an empty column at each end and an empty row above and below, so the
  // neighbour lookups of edge cells never wrap into another row or into another group's cells.
  const int64_t width = int64_t{g.maxCellX} - g.minCellX + 3;
  const int64_t cells = width * (int64_t{g.maxCellY} - g.minCellY + 3);
  const int64_t limit = std::max(kMinDenseCells, kDenseCellsPerBody * static_cast<int64_t>(n));
  const bool dense = cells <= limit && cells * g.groupCount <= kDenseGroupSlack * limit;
  g.dense = dense;
  if (dense) {
    g.width = width;
    g.regionBuckets = static_cast<uint32_t>(cells);
  } else {
    g.regionBuckets = 64;
    while (g.regionBuckets < 2 * n) g.regionBuckets *= 2;
    g.hashMask = g.regionBuckets - 1;
  }
  // Each group of layers has a grid of its own, one after another in the bucket order.
  g.bucketCount = g.regionBuckets * g.groupCount;
  const int32_t minCellX = g.minCellX, minCellY = g.minCellY;
  const uint32_t mask = g.hashMask;
  const uint32_t regionBuckets = g.regionBuckets;

  // A small circle reaches at most half a cell from its centre, so any two that overlap sit in
  // the same or neighbouring cells: each is placed once, by its centre. Counting sort by
  // bucket: bucketEnd[b + 2] counts first; after the scatter bucketEnd[b] is where bucket b
  // starts and bucketEnd[b + 1] where it ends.
  Refill(g.bucketEnd, size_t{g.bucketCount} + 2, 0u);
  uint32_t* ends = g.bucketEnd.data();
  g.bodyBucket.resize(n);
  uint32_t* bodyBucket = g.bodyBucket.data();
  if (!dense) {
    g.bodyCellX.resize(n);
    g.bodyCellY.resize(n);
  }
  g.big.clear();
  for (size_t i = 0; i < n; ++i) {
    const TriggerProxy& b = bodies[i];
    if (b.radius > smallest) {
      g.big.push_back(b);
      bodyBucket[i] = kBigBody;
      continue;
    }
    const int32_t cx = CellOf(b.x * inv);
    const int32_t cy = CellOf(b.y * inv);
    uint32_t bucket = g.groupOf[b.layer] * regionBuckets;
    if (dense) {
      bucket += static_cast<uint32_t>((int64_t{cy} - minCellY + 1) * width +
                                      (int64_t{cx} - minCellX + 1));
    } else {
      bucket += HashCell(cx, cy) & mask;
      g.bodyCellX[i] = cx;
      g.bodyCellY[i] = cy;
    }
    bodyBucket[i] = bucket;
    ++ends[bucket + 2];
  }
  for (size_t b = 2; b < g.bucketEnd.size(); ++b) ends[b] += ends[b - 1];

  const auto count = static_cast<uint32_t>(n - g.big.size());
  g.smallCount = count;
  for (auto* v : {&g.x, &g.y, &g.radius}) Refill(*v, count + kPadding, 0.0f);
  for (auto* v : {&g.id, &g.bucket}) v->resize(count + kPadding);
  if (!dense) {
    g.cellX.resize(count);
    g.cellY.resize(count);
  }
  float* xs = g.x.data();
  float* ys = g.y.data();
  float* rs = g.radius.data();
  uint32_t* ids = g.id.data();
  uint32_t* buckets = g.bucket.data();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t bucket = bodyBucket[i];
    if (bucket == kBigBody) continue;
    const uint32_t at = ends[bucket + 1]++;
    const TriggerProxy& b = bodies[i];
    xs[at] = b.x;
    ys[at] = b.y;
    rs[at] = b.radius;
    ids[at] = b.id;
    buckets[at] = bucket;
    if (!dense) {
      g.cellX[at] = g.bodyCellX[i];
      g.cellY[at] = g.bodyCellY[i];
    }
  }
}

void TriggerPass::FindSmallPairs(const Grid& g) {
  if (g.dense && g.singleGroup) {
    FindSmallPairsDense(g);
  } else if (g.dense) {
    FindSmallPairsGrouped(g);
  } else {
    FindSmallPairsHashed(g);
  }
}

void TriggerPass::FindSmallPairsDense(const Grid& g) {
  const Candidates c = g.Small();
  const uint32_t* ends = g.bucketEnd.data();
  const uint32_t* buckets = g.bucket.data();
  const auto below = static_cast<uint32_t>(g.width);
  size_t n = foundCount_;
  // Everything meets everything: the plain grid.
  for (uint32_t i = 0; i < g.smallCount; ++i) {
    const uint32_t bucket = buckets[i];
    const uint32_t sameEnd = ends[bucket + 2];
    const uint32_t belowBegin = ends[bucket + below - 1];
    const uint32_t belowEnd = ends[bucket + below + 2];
    foundCount_ = n;
    TriggerPair* out = Room(RoundUp(sameEnd - i - 1) + RoundUp(belowEnd - belowBegin));
    const Probe p{c.x[i], c.y[i], c.radius[i], c.id[i]};
    n = TestRun(p, c, i + 1, sameEnd, out, n);
    n = TestRun(p, c, belowBegin, belowEnd, out, n);
  }
  foundCount_ = n;
}

// Several groups of layers: each circle looks in its own group's grid, if its group meets
// itself, and in the grids of the later groups it meets.
void TriggerPass::FindSmallPairsGrouped(const Grid& g) {
  const Candidates c = g.Small();
  const uint32_t* ends = g.bucketEnd.data();
  const uint32_t* buckets = g.bucket.data();
  const auto below = static_cast<uint32_t>(g.width);
  size_t n = foundCount_;
  for (uint32_t group = 0; group < g.groupCount; ++group) {
    const uint32_t meets = g.groupMeets[group];
    const bool self = ((meets >> group) & 1u) != 0;
    // Groups before this one met it from their side already.
    const uint32_t later = meets & ~((2u << group) - 1u);
    if (!self && later == 0) continue;
    const uint32_t last = g.RegionBegin(group + 1);
    for (uint32_t i = g.RegionBegin(group); i < last; ++i) {
      const uint32_t bucket = buckets[i];
      const Probe p{c.x[i], c.y[i], c.radius[i], c.id[i]};
      if (self) {
        // Each circle meets the later circles of its own cell and the cell to its right, then
        // the three cells of the row below, which lie side by side in the sorted order: two
        // runs.
        const uint32_t sameEnd = ends[bucket + 2];
        const uint32_t belowBegin = ends[bucket + below - 1];
        const uint32_t belowEnd = ends[bucket + below + 2];
        foundCount_ = n;
        TriggerPair* out = Room(RoundUp(sameEnd - i - 1) + RoundUp(belowEnd - belowBegin));
        n = TestRun(p, c, i + 1, sameEnd, out, n);
        n = TestRun(p, c, belowBegin, belowEnd, out, n);
      }
      // In another group's grid it meets all nine cells round its own: three rows of three.
      for (uint32_t rest = later; rest != 0; rest &= rest - 1) {
        const auto other = static_cast<uint32_t>(std::countr_zero(rest));
        const uint32_t at = bucket + (other - group) * g.regionBuckets;
        const uint32_t aboveBegin = ends[at - below - 1], aboveEnd = ends[at - below + 2];
        const uint32_t rowBegin = ends[at - 1], rowEnd = ends[at + 2];
        const uint32_t belowBegin = ends[at + below - 1], belowEnd = ends[at + below + 2];
        foundCount_ = n;
        TriggerPair* out = Room(RoundUp(aboveEnd - aboveBegin) + RoundUp(rowEnd - rowBegin) +
                                RoundUp(belowEnd - belowBegin));
        n = TestRun(p, c, aboveBegin, aboveEnd, out, n);
        n = TestRun(p, c, rowBegin, rowEnd, out, n);
        n = TestRun(p, c, belowBegin, belowEnd, out, n);
      }
    }
  }
  foundCount_ = n;
}

void TriggerPass::FindSmallPairsHashed(const Grid& g) {
  const Candidates c = g.Small();
  const uint32_t* ends = g.bucketEnd.data();
  const uint32_t* buckets = g.bucket.data();
  // Looking only at the forward half of the neighbours meets each pair of cells once. Hashed
  // cells share buckets with strangers, so a candidate counts only in the cell looked for;
  // otherwise a pair would also be met from a cell that merely shares its bucket.
  constexpr int32_t kForward[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (uint32_t group = 0; group < g.groupCount; ++group) {
    const uint32_t meets = g.groupMeets[group];
    const bool self = ((meets >> group) & 1u) != 0;
    const uint32_t later = meets & ~((2u << group) - 1u);
    if (!self && later == 0) continue;
    const uint32_t base = group * g.regionBuckets;
    const uint32_t last = g.RegionBegin(group + 1);
    for (uint32_t i = g.RegionBegin(group); i < last; ++i) {
      const Probe p{c.x[i], c.y[i], c.radius[i], c.id[i]};
      const int32_t cx = g.cellX[i], cy = g.cellY[i];
      if (self) {
        TestCellRun(g, p, i + 1, ends[buckets[i] + 1], cx, cy);
        for (const auto& d : kForward) {
          const uint32_t bucket = base + (HashCell(cx + d[0], cy + d[1]) & g.hashMask);
          TestCellRun(g, p, ends[bucket], ends[bucket + 1], cx + d[0], cy + d[1]);
        }
      }
      for (uint32_t rest = later; rest != 0; rest &= rest - 1) {
        const uint32_t otherBase = static_cast<uint32_t>(std::countr_zero(rest)) * g.regionBuckets;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const uint32_t bucket = otherBase + (HashCell(cx + dx, cy + dy) & g.hashMask);
            TestCellRun(g, p, ends[bucket], ends[bucket + 1], cx + dx, cy + dy);
          }
        }
      }
    }
  }
}

void TriggerPass::TestCellRun(const Grid& g, const Probe& p, uint32_t begin, uint32_t end,
                              int32_t cellX, int32_t cellY) {
  if (begin >= end) return;
  TriggerPair* out = Room(end - begin);
  size_t n = foundCount_;
  for (uint32_t j = begin; j < end; ++j) {
    out[n] = MakePair(p.id, g.id[j]);
    // Without branches: each test is 0 or 1, and the pair is kept when all four are 1.
    n += size_t{Overlap(p.x, p.y, p.radius, g.x[j], g.y[j], g.radius[j])} & size_t{p.id != g.id[j]} &
         size_t{g.cellX[j] == cellX} & size_t{g.cellY[j] == cellY};
  }
  foundCount_ = n;
}

void TriggerPass::FindBigPairs(const Grid& g) {
  const Candidates c = g.Small();
  const uint32_t* ends = g.bucketEnd.data();

  for (const TriggerProxy& b : g.big) {
    const uint32_t meets = g.groupMeets[g.groupOf[b.layer]];
    if (meets == 0) continue;
    const Probe p{b.x, b.y, b.radius, b.id};
    // Any small circle it overlaps has its centre within its radius plus half a cell.
    const double reach = (static_cast<double>(b.radius) + g.halfCell) * (1.0 + 2.0 * kRadiusMargin);
    const int32_t x0 = std::max(CellOf((b.x - reach) * g.inverseCell), g.minCellX);
    const int32_t y0 = std::max(CellOf((b.y - reach) * g.inverseCell), g.minCellY);
    const int32_t x1 = std::min(CellOf((b.x + reach) * g.inverseCell), g.maxCellX);
    const int32_t y1 = std::min(CellOf((b.y + reach) * g.inverseCell), g.maxCellY);
    if (x0 > x1 || y0 > y1) continue;
    const int64_t cells = (int64_t{x1} - x0 + 1) * (int64_t{y1} - y0 + 1);
    for (uint32_t rest = meets; rest != 0; rest &= rest - 1) {
      const auto group = static_cast<uint32_t>(std::countr_zero(rest));
      const uint32_t first = g.RegionBegin(group);
      const uint32_t last = g.RegionBegin(group + 1);
      if (first == last) continue;
      const uint32_t base = group * g.regionBuckets;
      if (cells >= last - first) {
        // So big that every small circle of the group is a candidate anyway.
        foundCount_ = TestRun(p, c, first, last, Room(RoundUp(last - first)), foundCount_);
      } else if (g.dense) {
        // A row of cells is one run of the sorted order.
        for (int32_t y = y0; y <= y1; ++y) {
          const int64_t row = base + (int64_t{y} - g.minCellY + 1) * g.width + 1 - g.minCellX;
          const uint32_t begin = ends[row + x0];
          const uint32_t end = ends[row + x1 + 1];
          foundCount_ = TestRun(p, c, begin, end, Room(RoundUp(end - begin)), foundCount_);
        }
      } else {
        for (int32_t y = y0; y <= y1; ++y) {
          for (int32_t x = x0; x <= x1; ++x) {
            const uint32_t bucket = base + (HashCell(x, y) & g.hashMask);
            TestCellRun(g, p, ends[bucket], ends[bucket + 1], x, y);
          }
        }
      }
    }
  }
}

void TriggerPass::FindAllPairs(std::span<const TriggerProxy> bodies) {
  for (size_t k = 0; k < bodies.size(); ++k) {
    const TriggerProxy& p = bodies[k];
    const uint32_t meets = layers_.Mask(p.layer);
    TriggerPair* out = Room(bodies.size() - k);
    size_t n = foundCount_;
    for (size_t m = k + 1; m < bodies.size(); ++m) {
      const TriggerProxy& q = bodies[m];
      out[n] = MakePair(p.id, q.id);
      n += static_cast<uint32_t>(Overlap(p.x, p.y, p.radius, q.x, q.y, q.radius) &
                                 (p.id != q.id)) &
           ((meets >> q.layer) & 1u);
    }
    foundCount_ = n;
  }
}

void TriggerPass::CompareWithLastFrame(std::vector<TriggerPair>& newPairs) {
  // Last frame's set is hashed so each pair found now is looked up in constant time; only the
  // pairs that are new need sorting, and the ones still overlapping keep last frame's order.
  size_t tableSize = 16;
  while (tableSize < 2 * pairs_.size()) tableSize *= 2;
  const int shift = 64 - std::countr_zero(tableSize);
  const auto mask = static_cast<uint32_t>(tableSize - 1);
  Refill(lastIndex_, tableSize, kNoPair);
  uint32_t* table = lastIndex_.data();
  const TriggerPair* last = pairs_.data();
  for (size_t i = 0; i < pairs_.size(); ++i) {
    uint32_t slot = HashKey(Key(last[i]), shift);
    while (table[slot] != kNoPair) slot = (slot + 1) & mask;
    table[slot] = static_cast<uint32_t>(i);
  }

  Refill(stillOverlapping_, pairs_.size(), uint8_t{0});
  fresh_.clear();
  for (size_t f = 0; f < foundCount_; ++f) {
    const TriggerPair pair = found_[f];
    const uint64_t key = Key(pair);
    uint32_t slot = HashKey(key, shift);
    for (;;) {
      const uint32_t index = table[slot];
      if (index == kNoPair) {
        fresh_.push_back(pair);
        break;
      }
      if (Key(last[index]) == key) {
        stillOverlapping_[index] = 1;
        break;
      }
      slot = (slot + 1) & mask;
    }
  }
  std::sort(fresh_.begin(), fresh_.end(),
            [](const TriggerPair& p, const TriggerPair& q) { return Key(p) < Key(q); });
  // Only duplicate ids can find a pair twice. Ids are unique among one step's proxies; where a
  // caller breaks that, a release build still keeps the set a set.
  TW_ASSERT(std::adjacent_find(fresh_.begin(), fresh_.end()) == fresh_.end(), "collider ids are unique in a step");
  fresh_.erase(std::unique(fresh_.begin(), fresh_.end()), fresh_.end());
  newPairs.insert(newPairs.end(), fresh_.begin(), fresh_.end());

  merged_.resize(pairs_.size() + fresh_.size());
  TriggerPair* out = merged_.data();
  size_t k = 0;
  for (size_t i = 0; i < pairs_.size(); ++i) {
    if (!stillOverlapping_[i]) continue;
    while (k < fresh_.size() && fresh_[k] < last[i]) *out++ = fresh_[k++];
    *out++ = last[i];
  }
  out = std::copy(fresh_.begin() + static_cast<std::ptrdiff_t>(k), fresh_.end(), out);
  merged_.resize(static_cast<size_t>(out - merged_.data()));
  pairs_.swap(merged_);
}

}  // namespace tw
