#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tw {

/// Every clip the synthesiser makes runs at this rate, so the mixer never resamples.
inline constexpr int kSynthSampleRate = 44100;

/// A rendered clip: signed 16-bit samples, interleaved when `channels` is 2.
/// `loop` means the whole clip repeats seamlessly: its last frame runs straight into its first.
struct Pcm {
  int sampleRate = kSynthSampleRate;
  int channels = 1;
  std::vector<int16_t> samples;
  bool loop = false;

  /// Number of frames (one sample per channel).
  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

/// Scales `samples` so that the loudest one sits at `peakDb` dBFS. A silent buffer stays silent.
void NormalizePeak(std::span<float> samples, float peakDb);

/// Converts float samples in [-1, 1] to int16, rounding and clamping anything outside.
std::vector<int16_t> FloatToPcm16(std::span<const float> samples);

}  // namespace tw
