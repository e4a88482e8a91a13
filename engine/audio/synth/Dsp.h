#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

// Building blocks shared by the effect synthesiser and the sequencer's voices.
namespace tw::synth {

inline constexpr double kPi = 3.14159265358979323846;

/// Waveforms of an oscillator.
enum class Wave { Square, Saw, Sine, Noise, Triangle };

/// Parses "square", "saw", "sine", "noise" or "triangle".
std::optional<Wave> ParseWave(std::string_view name);

/// Small deterministic generator for noise: the same seed always gives the same sound,
/// whatever else in the program draws random numbers.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  /// Uniform in [-1, 1).
  float Signed() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

 private:
  uint32_t state_;
};

/// One oscillator. Square and saw are band-limited with polynomial steps, because the naive
/// shapes alias into a harsh whine at the high pitches that pickups and UI sounds use.
/// Noise is "pitched": a fresh block of 32 random values each period, so low noise rumbles
/// and high noise hisses.
class Oscillator {
 public:
  explicit Oscillator(uint32_t seed = 1, double phase = 0.0);
  /// Next sample for a frequency (Hz) and a square duty (0..1). Advances the phase.
  float Next(Wave wave, double frequency, float duty);

 private:
  void RefillNoise();
  Rng rng_;
  double phase_;
  float noise_[32];
};

/// Topology-preserving state-variable filter; stays stable while its cutoff sweeps.
class Svf {
 public:
  /// cutoff in Hz (clamped to the audible range), resonance 0 (flat) .. 1 (ringing).
  void Set(double cutoff, float resonance);
  /// Processes one sample; returns the low-pass output, the high-pass one in `high`.
  float Process(float in, float* high = nullptr);

 private:
  float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1.4f;
  float ic1_ = 0, ic2_ = 0;
};

/// MIDI number of a note name such as "C4" (60), "F#3", "Bb5". Letters A-G upper case,
/// then an optional '#' or 'b', then the octave (-1..9).
std::optional<int> ParseNoteName(std::string_view name);

/// Equal temperament, A4 (69) = 440 Hz; fractional numbers are allowed.
inline double MidiToFrequency(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

/// 32-bit FNV-1a, used to give every clip its own default noise seed.
uint32_t HashName(std::string_view text);

}  // namespace tw::synth
