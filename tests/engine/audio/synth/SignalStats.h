#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

// Measurements shared by the synthesiser tests. Samples may be float (-1..1) or int16.
namespace tw::test {

template <typename T>
double Rms(std::span<const T> s, double scale = 1.0) {
  if (s.empty()) return 0.0;
  double sum = 0.0;
  for (T v : s) sum += (v / scale) * (v / scale);
  return std::sqrt(sum / static_cast<double>(s.size()));
}

template <typename T>
double Peak(std::span<const T> s) {
  double p = 0.0;
  for (T v : s) p = std::max(p, std::fabs(static_cast<double>(v)));
  return p;
}

/// Frequency estimated from rising zero crossings of samples [begin, end) at 44100 Hz.
inline double CrossingFrequency(std::span<const float> s, std::size_t begin, std::size_t end) {
  int crossings = 0;
  std::size_t first = 0;
  std::size_t last = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * 44100.0 / static_cast<double>(last - first);
}

/// Longest run of consecutive samples (one channel of `channels`) stuck at the int16 limits.
inline int LongestClipRun(std::span<const int16_t> s, int channels) {
  int longest = 0;
  for (int c = 0; c < channels; ++c) {
    int run = 0;
    for (std::size_t i = static_cast<std::size_t>(c); i < s.size(); i += static_cast<std::size_t>(channels)) {
      run = (s[i] >= 32767 || s[i] <= -32767) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

/// The step between adjacent frames of one channel that only `fraction` of all steps exceed.
inline double StepQuantile(std::span<const int16_t> s, int channels, int channel, double fraction) {
  std::vector<int> steps;
  const std::size_t ch = static_cast<std::size_t>(channels);
  for (std::size_t i = static_cast<std::size_t>(channel) + ch; i < s.size(); i += ch) {
    steps.push_back(std::abs(s[i] - s[i - ch]));
  }
  if (steps.empty()) return 0.0;
  const std::size_t k = std::min(steps.size() - 1, static_cast<std::size_t>((1.0 - fraction) * steps.size()));
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(k), steps.end());
  return steps[k];
}

/// The jump from the last frame back to the first of one channel, as a looping clip plays it.
inline int SeamStep(std::span<const int16_t> s, int channels, int channel) {
  const std::size_t ch = static_cast<std::size_t>(channels);
  return std::abs(s[static_cast<std::size_t>(channel)] -
                  s[s.size() - ch + static_cast<std::size_t>(channel)]);
}

}  // namespace tw::test
