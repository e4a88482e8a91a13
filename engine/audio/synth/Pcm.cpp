/*
 * Scales float samples to a peak level and converts them to 16 bits.
 */
#include "engine/audio/synth/Pcm.h"

#include <algorithm>
#include <cmath>

namespace tw {

void NormalizePeak(std::span<float> samples, float peakDb) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  if (peak <= 0.0f) return;
  // With a peak of 0.25 and -6 dB the gain is 0.501 / 0.25, about 2.
  const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
  for (float& s : samples) s *= gain;
}

std::vector<int16_t> FloatToPcm16(std::span<const float> samples) {
  std::vector<int16_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float v = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
    // The cast cuts towards zero, so half a step is added away from it.
    out[i] = static_cast<int16_t>(v >= 0.0f ? v + 0.5f : v - 0.5f);
  }
  return out;
}

}  // namespace tw
