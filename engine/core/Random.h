#pragma once
#include <cstdint>

namespace tw {

/// The one random generator of the game. Every draw goes through it, so a seed and an input
/// script reproduce a run exactly. Integer ranges exclude the upper bound; float ranges include
/// both ends.
class Random {
 public:
  static void InitState(uint64_t seed);
  /// Uniform integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  /// Uniform float in [min, max], both ends reachable.
  static float Range(float min, float max);
  /// Uniform float in [0, 1].
  static float Value();
  /// Raw 64 bits, for engine internals that need their own streams.
  static uint64_t Next();
};

}  // namespace tw
