/*
 * Moves a scaled and a real clock forward together, once per frame, in static state that
 * everything shares.
 */
#include "engine/core/Time.h"

namespace tw {

float Time::deltaTime = 0;
float Time::unscaledDeltaTime = 0;
double Time::time = 0;
double Time::unscaledTime = 0;
float Time::timeScale = 1;
uint64_t Time::frameCount = 0;

void Time::Advance(float realSeconds) {
  unscaledDeltaTime = realSeconds;
  // A negative or NaN scale counts as 0, so it freezes game time rather than reversing or spoiling
  // it.
  deltaTime = realSeconds * (timeScale > 0 ? timeScale : 0.0f);
  time += deltaTime;
  unscaledTime += realSeconds;
  ++frameCount;
}

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0;
  time = unscaledTime = 0;
  timeScale = 1;
  frameCount = 0;
}

}  // namespace tw
