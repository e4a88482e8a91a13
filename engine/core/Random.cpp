#include "engine/core/Random.h"

namespace tw {
namespace {
// xoshiro256** seeded through splitmix64: fast, well distributed, and the same sequence on every
// machine (the standard library's distributions are not portable, so we map ranges ourselves).
uint64_t state[4];
uint64_t initialSeed = 0x7A27u;

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Seeder {
  Seeder() { Random::InitState(0x7A27u); }
} seeder;
}  // namespace

void Random::InitState(uint64_t seed) {
  initialSeed = seed;
  for (uint64_t& s : state) s = SplitMix(seed);
}

Random::State Random::Seeded(uint64_t seed) {
  State out{};
  for (uint64_t& s : out.s) s = SplitMix(seed);
  return out;
}

Random::State Random::Exchange(const State& next) {
  State old{};
  for (int i = 0; i < 4; ++i) {
    old.s[i] = state[i];
    state[i] = next.s[i];
  }
  return old;
}

uint64_t Random::InitialSeed() { return initialSeed; }

uint64_t Random::Next() {
  const uint64_t result = Rotl(state[1] * 5, 7) * 9;
  const uint64_t t = state[1] << 17;
  state[2] ^= state[0];
  state[3] ^= state[1];
  state[1] ^= state[2];
  state[0] ^= state[3];
  state[2] ^= t;
  state[3] = Rotl(state[3], 45);
  return result;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Lemire's multiply-and-reject keeps every value equally likely.
  uint64_t x = Next() >> 32;
  uint64_t m = x * span;
  uint64_t low = m & 0xFFFFFFFFull;
  if (low < span) {
    const uint64_t threshold = (0x100000000ull - span) % span;
    while (low < threshold) {
      x = Next() >> 32;
      m = x * span;
      low = m & 0xFFFFFFFFull;
    }
  }
  return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
  // 24 bits over 2^24 - 1 steps so that both 0 and 1 are reachable.
  const uint32_t bits = static_cast<uint32_t>(Next() >> 40);
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const float v = min + (max - min) * Value();
  // Rounding may step just past max; the range is closed, so clamp back into it.
  if (min <= max) return v < min ? min : (v > max ? max : v);
  return v;
}

}  // namespace tw
