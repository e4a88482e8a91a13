#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/synth/Dsp.h"
#include "engine/audio/synth/JsonFields.h"
#include "engine/audio/synth/Pcm.h"

namespace tw {

using synth::Wave;

/// A jump of the pitch at a moment of the effect: from `time` seconds on, the pitch sits
/// `semitones` above the start pitch (the steps do not add up).
struct ArpeggioStep {
  float time = 0.0f;
  float semitones = 0.0f;
};

/// Parameters of one synthesised effect voice. Times are seconds, pitches Hz, slides octaves.
/// JSON keys are the field names, except `frequency` for `startFrequency`.
struct SfxParams {
  Wave wave = Wave::Square;
  /// Envelope: linear rise to full level plus `punch` (0..1), a hold while the punch fades,
  /// then the fall. An attack under 1 ms is played as 1 ms, so no effect starts with a click.
  float attack = 0.0f;
  float sustain = 0.1f;
  float punch = 0.0f;
  float decay = 0.2f;
  /// Shape of the fall: 1 is linear, larger values drop quickly and ring out softly.
  float decayCurve = 1.0f;
  float startFrequency = 440.0f;
  /// The effect ends (with a short fade) once a downward slide takes the pitch below this; 0 = never.
  float minFrequency = 0.0f;
  /// Pitch change in octaves per second, and the change of that rate per second.
  float slide = 0.0f;
  float deltaSlide = 0.0f;
  /// Vibrato depth in semitones and rate in Hz.
  float vibratoDepth = 0.0f;
  float vibratoSpeed = 0.0f;
  /// Pitch jumps, sorted by time.
  std::vector<ArpeggioStep> arpeggio;
  /// Square duty (0..1) and its change per second.
  float duty = 0.5f;
  float dutySweep = 0.0f;
  /// When > 0, the pitch, slide, arpeggio and duty restart every `repeat` seconds.
  float repeat = 0.0f;
  /// Phaser: the sound plus a copy delayed by `phaserOffset` ms, the delay moving by `phaserSweep` ms/s.
  float phaserOffset = 0.0f;
  float phaserSweep = 0.0f;
  /// Resonant low-pass (0 = open) and high-pass (0 = off) cutoffs in Hz, swept in octaves per second.
  float lowPass = 0.0f;
  float lowPassSweep = 0.0f;
  float resonance = 0.0f;
  float highPass = 0.0f;
  float highPassSweep = 0.0f;
  float volume = 0.5f;
  /// Seed of the noise generator.
  uint32_t seed = 1;
};

/// Length of the effect in seconds before any pitch cut-off.
float SfxDuration(const SfxParams& p);

/// Renders one voice as mono float samples at kSynthSampleRate. Deterministic.
std::vector<float> RenderSfx(const SfxParams& p);

/// Same voice as 16-bit PCM.
Pcm RenderSfxPcm(const SfxParams& p);

/// Reads the voice keys of `fields` into `out` (keys absent keep their value).
void ReadSfxParams(synth::JsonFields& fields, SfxParams& out);

/// Reads a voice from a JSON object. Returns false and fills `error` on any problem,
/// including keys that are not voice parameters.
bool ReadSfxParams(const nlohmann::json& json, SfxParams& out, std::string& error);

/// One voice of a layered effect, starting `delay` seconds in, scaled by `gain`.
struct SfxLayer {
  SfxParams params;
  float delay = 0.0f;
  float gain = 1.0f;
};

/// An effect clip: voices mixed together, then scaled so the peak sits at `peakDb` dBFS.
struct SfxClip {
  std::vector<SfxLayer> layers;
  float peakDb = -3.0f;
  /// Semitones added to the pitch of every voice, so one design can serve a whole scale.
  float transpose = 0.0f;
};

/// Reads a clip: either {"layers": [voice, ...], "peak": dB, "transpose": semitones} where each
/// voice may also have "delay" and "gain", or a single voice's keys with an optional "peak" and
/// "transpose". "type" may be "sfx".
/// Voices without a "seed" get `defaultSeed` + their index, so each clip has its own noise.
bool ReadSfxClip(const nlohmann::json& json, SfxClip& out, std::string& error, uint32_t defaultSeed = 1);

/// Mixes and normalises a clip to mono 16-bit PCM (not looping).
Pcm RenderSfxClip(const SfxClip& clip);

}  // namespace tw
