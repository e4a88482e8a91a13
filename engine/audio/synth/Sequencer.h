#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/synth/Pcm.h"
#include "engine/audio/synth/Sfx.h"

namespace tw {

/// A voice of a song. Tonal instruments play the pitch of each note with an ADSR envelope;
/// an instrument with `oneShot` plays its effect voice `sfx` unchanged on every hit (drums).
/// JSON keys are the field names; a one-shot instrument is written {"sfx": {voice keys}}.
struct Instrument {
  std::string name;
  Wave wave = Wave::Square;
  /// Square duty, and a slow sweep of it (depth 0..0.5, rate Hz) that makes pads breathe.
  float duty = 0.5f;
  float pwmDepth = 0.0f;
  float pwmSpeed = 0.0f;
  /// Attack (s), decay (s, time constant towards `sustain`), sustain level (0..1), release (s).
  float attack = 0.005f;
  float decay = 0.2f;
  float sustain = 0.7f;
  float release = 0.08f;
  float volume = 0.5f;
  /// -1 left .. 1 right (constant power).
  float pan = 0.0f;
  /// Octaves added to every note.
  int octave = 0;
  /// Oscillators per note, spread over `detune` cents between the outermost two.
  int unison = 1;
  float detune = 0.0f;
  /// Vibrato in semitones and Hz, faded in over 0.2 s after `vibratoDelay` seconds.
  float vibratoDepth = 0.0f;
  float vibratoSpeed = 5.0f;
  float vibratoDelay = 0.0f;
  /// Resonant low-pass (0 = open); its cutoff starts `filterEnv` octaves higher and falls back
  /// with time constant `filterDecay`, the pluck of a bass or a key.
  float lowPass = 0.0f;
  float resonance = 0.0f;
  float filterEnv = 0.0f;
  float filterDecay = 0.2f;
  float highPass = 0.0f;
  /// Pitch starts `pitchEnv` semitones off and settles with time constant `pitchDecay`.
  float pitchEnv = 0.0f;
  float pitchDecay = 0.03f;
  /// Share of white noise mixed into the tone (0..1).
  float noise = 0.0f;
  /// Share of the voice sent to the song's echo.
  float echo = 0.0f;
  bool oneShot = false;
  SfxParams sfx;
  /// Noise seed of the voice, given by the song (its seed + the instrument's index).
  uint32_t seed = 1;
};

/// One note of the compiled song: frames from the start of the song, gate = frames held.
struct SongEvent {
  int64_t start = 0;
  int64_t gate = 0;
  int instrument = 0;
  float frequency = 0.0f;
  float velocity = 1.0f;
};

/// A compiled song: instruments and every note in time. Built by ReadSong.
///
/// Song JSON: {"type": "music", "tempo": BPM, "stepsPerBeat": 4, "beatsPerBar": 4,
/// "swing": 0..0.5 (delay of every second step, in steps), "loop": true, "stereo": true,
/// "peak": dBFS, "echo": {"steps", "feedback", "level"}, "instruments": {name: {...}},
/// "channels": {name: {"instrument": name, "transpose": semitones, "volume": gain} or
/// {"kit": {token: instrument name or {"instrument", "velocity", "note"}}, "volume": gain}},
/// "patterns": {name: "tokens" or ["tokens", ...]}, "sections": {name: [row, ...]},
/// "order": [row or section name, ...]}.
/// A row names the pattern each channel plays: {channel: pattern or {"pattern", "transpose"}};
/// the row lasts as long as its longest pattern, and shorter ones repeat to fill it.
/// Pattern tokens, one per step, separated by spaces: a note "C4" (chords "C4+E4+G4", kit
/// tokens "k+h" in kit channels), "-" holds what sounds, "." silences; any token may end in
/// "@0.5" (velocity) and then ":N" (lasts N steps). "|" marks bar lines and is checked.
struct Song {
  int channels = 2;
  bool loop = true;
  float peakDb = -1.0f;
  float tempo = 120.0f;
  int stepsPerBeat = 4;
  int beatsPerBar = 4;
  float swing = 0.0f;
  /// The tempo is rounded so that a step is a whole number of frames: bars, and so the loop,
  /// then have exact lengths and the loop never drifts against the beat.
  int64_t framesPerStep = 0;
  int64_t echoDelayFrames = 0;
  float echoFeedback = 0.0f;
  float echoLevel = 0.0f;
  std::vector<Instrument> instruments;
  std::vector<SongEvent> events;
  int bars = 0;
  /// Frames of one pass through the order list (the loop length of a looping song).
  int64_t lengthFrames = 0;

  double Seconds() const { return static_cast<double>(lengthFrames) / kSynthSampleRate; }
};

/// Compiles a song definition. Returns false and describes every problem in `error`.
/// `seed` seeds the noise of the song's voices.
bool ReadSong(const nlohmann::json& json, Song& out, std::string& error, uint32_t seed = 1);

/// Renders the song at kSynthSampleRate. A looping song comes out exactly `lengthFrames`
/// long with the tails of its last notes and echoes folded into its start, so it repeats
/// without a seam; a song that does not loop runs until its last sound falls below -60 dBFS.
/// Deterministic. Thread-safe for distinct or const songs.
Pcm RenderSong(const Song& song);

}  // namespace tw
