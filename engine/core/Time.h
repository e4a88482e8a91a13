#pragma once
#include <cstdint>

namespace tw {

/// The engine clock. Game time is real time multiplied by `timeScale`; a scale of 0 freezes game
/// time, game-time waits and scheduled calls, while real-time waits go on.
class Time {
 public:
  static float deltaTime;          ///< scaled seconds of this frame
  static float unscaledDeltaTime;  ///< real seconds of this frame
  static double time;              ///< scaled seconds since start
  static double unscaledTime;      ///< real seconds since start
  static float timeScale;
  static uint64_t frameCount;

  /// Advances the clock by one frame of `realSeconds`. Called by the engine loop only.
  static void Advance(float realSeconds);
  static void Reset();
};

}  // namespace tw
