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

  /// The generator's whole state. A player of the game's own making (the simulator's bot) draws
  /// from a stream of its own by putting its state in for its draws and taking it out again, so
  /// its choices never move the run's stream and a run plays the same without it.
  struct State {
    uint64_t s[4];
    bool operator==(const State&) const = default;
  };
  /// A state seeded as InitState seeds the generator.
  static State Seeded(uint64_t seed);
  /// Puts `next` in and returns the state it replaced.
  static State Exchange(const State& next);
  /// The seed InitState was last given.
  static uint64_t InitialSeed();
};

}  // namespace tw
