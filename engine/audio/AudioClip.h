#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/synth/Pcm.h"

namespace tw {

class SoundBank;

/// A sound: 16-bit PCM with its rate and channel count. Clips are found by name: ones added in
/// code or from WAV files first, then the synthesiser's definitions ("sound/*.json" below the
/// resource roots), rendered on first use. Pointers stay valid until ClearAll.
class AudioClip {
 public:
  std::string name;
  const Pcm* pcm = nullptr;
  bool isMusic = false;

  /// Seconds at its own rate.
  float length() const { return pcm != nullptr ? static_cast<float>(pcm->Seconds()) : 0.0f; }
  int frequency() const { return pcm != nullptr ? pcm->sampleRate : 0; }
  int channels() const { return pcm != nullptr ? pcm->channels : 0; }

  /// The clip of this name, or null (the first miss of a name is logged).
  static const AudioClip* Find(std::string_view name);
  /// Adds (or replaces) a clip made in code.
  static const AudioClip* Add(const std::string& name, Pcm pcm, bool isMusic = false);
  /// Loads a 16-bit PCM WAV file as a clip; null (logged) when it cannot be read.
  static const AudioClip* LoadWav(const std::string& name, const std::string& path);
  /// Uses this bank for names not added directly (instead of the one read from the roots).
  static void UseSoundBank(const SoundBank* bank);
  /// Starts rendering the synthesised clips on a worker thread, `first` before the rest, so that
  /// start-up does not wait for the music. Lookups of clips not yet rendered wait only for them.
  static void PrepareInBackground(const std::vector<std::string>& first);
  /// Synthesises every effect now (waiting for the background worker where it has one in hand)
  /// and makes its clip, so that the first play of each in a scene allocates nothing and takes
  /// no time. Music is left to PrepareInBackground or its first use. Returns the effects ready.
  static int PrepareEffects();
  /// Forgets every clip (tests).
  static void ClearAll();
};

/// Template settings naming a clip; a name that finds nothing is reported.
void from_json(const nlohmann::json& j, const AudioClip*& clip);

}  // namespace tw
