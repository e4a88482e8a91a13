/*
 * Supplies the sample-level parts of the synthesiser: an oscillator, a filter, and the parsing of
 * wave and note names. Oscillator and Svf carry state from one sample to the next, so each
 * sounding voice needs its own, called once per sample in order.
 */
#include "engine/audio/synth/Dsp.h"

#include <algorithm>

#include "engine/audio/synth/Pcm.h"

namespace tw::synth {

std::optional<Wave> ParseWave(std::string_view name) {
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "sine") return Wave::Sine;
  if (name == "noise") return Wave::Noise;
  if (name == "triangle") return Wave::Triangle;
  return std::nullopt;
}

namespace {
// Polynomial correction around a step of the waveform at phase 0 (t in [0, 1), dt = f / rate).
float PolyBlep(double t, double dt) {
  if (t < dt) {
    // The correction runs from -1 at the step to 0 one sample later, and from 0 to +1 in the
    // sample before it. A saw thus meets its jump at 0 from both sides.
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}
}  // namespace

Oscillator::Oscillator(uint32_t seed, double phase) : rng_(seed), phase_(phase) { RefillNoise(); }

void Oscillator::RefillNoise() {
  for (float& v : noise_) v = rng_.Signed();
}

float Oscillator::Next(Wave wave, double frequency, float duty) {
  // Staying below half a cycle per sample keeps the two correction zones apart and lets one
  // subtraction wrap the phase.
  const double dt = std::clamp(frequency / kSynthSampleRate, 0.0, 0.49);
  const double t = phase_;
  float v = 0.0f;
  switch (wave) {
    case Wave::Sine:
      v = static_cast<float>(std::sin(2.0 * kPi * t));
      break;
    case Wave::Triangle:
      v = static_cast<float>(1.0 - 4.0 * std::fabs(t - 0.5));
      break;
    case Wave::Saw:
      v = static_cast<float>(2.0 * t - 1.0) - PolyBlep(t, dt);
      break;
    case Wave::Square: {
      const double d = std::clamp(static_cast<double>(duty), 0.02, 0.98);
      v = t < d ? 1.0f : -1.0f;
      v += PolyBlep(t, dt);
      // Shifts the falling edge to phase 0, where PolyBlep expects a step: with d = 0.25, t = 0.25
      // becomes 0.
      double t2 = t + 1.0 - d;
      if (t2 >= 1.0) t2 -= 1.0;
      v -= PolyBlep(t2, dt);
      // A narrow pulse carries a DC offset that would thump at the start and end of every note.
      v -= static_cast<float>(2.0 * d - 1.0);
      break;
    }
    case Wave::Noise:
      v = noise_[std::min(31, static_cast<int>(t * 32.0))];
      break;
  }
  phase_ += dt;
  if (phase_ >= 1.0) {
    phase_ -= 1.0;
    if (wave == Wave::Noise) RefillNoise();
  }
  return v;
}

void Svf::Set(double cutoff, float resonance) {
  // The tangent grows without bound towards half the sample rate, so the cutoff stops at 19845 Hz.
  const double fc = std::clamp(cutoff, 10.0, 0.45 * kSynthSampleRate);
  const double g = std::tan(kPi * fc / kSynthSampleRate);
  // Damping runs from 1.474 at resonance 0 down to 0.06 at 1; it stays above zero so that ringing
  // dies away.
  k_ = 1.414f * (1.0f - std::clamp(resonance, 0.0f, 1.0f)) + 0.06f;
  a1_ = static_cast<float>(1.0 / (1.0 + g * (g + k_)));
  a2_ = static_cast<float>(g) * a1_;
  a3_ = static_cast<float>(g) * a2_;
}

float Svf::Process(float in, float* high) {
  const float v3 = in - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  if (high != nullptr) *high = in - k_ * v1 - v2;
  return v2;
}

std::optional<int> ParseNoteName(std::string_view name) {
  static constexpr int kOffsets[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
  int semitone = kOffsets[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  bool negative = false;
  if (i < name.size() && name[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= name.size()) return std::nullopt;
  int octave = 0;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    octave = octave * 10 + (name[i] - '0');
    // Checked per digit, so a long number is refused before it can overflow.
    if (octave > 9) return std::nullopt;
  }
  if (negative) octave = -octave;
  // "C4" gives 5 * 12 + 0 = 60 and "Bb5" gives 6 * 12 + 10 = 82.
  return (octave + 1) * 12 + semitone;
}

uint32_t HashName(std::string_view text) {
  uint32_t h = 2166136261u;
  for (char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

}  // namespace tw::synth
