#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace tw {

struct Pcm;

/// Sound through SDL2_mixer: each voice is a mixer channel (one-shots take free channels, more
/// are allocated when all are busy); a looping clip plays on its channel with endless loops, which
/// is how music runs. Clips are converted once to the device's format and kept.
class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  /// Opens the audio device; false (and a debug line) when there is none.
  bool Open();
  void Close();
  bool IsOpen() const { return open_; }

  VoiceId Play(const AudioClip& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  bool IsPaused(VoiceId voice) const override;
  void StopAll() override;

 private:
  struct Converted;
  Mix_Chunk* ChunkFor(const Pcm& pcm);
  int Channel(VoiceId voice) const;
  std::unordered_map<const Pcm*, std::unique_ptr<Converted>> chunks_;
  std::vector<VoiceId> owner_;  ///< the voice each channel plays
  VoiceId serial_ = 1;
  bool open_ = false;
  int rate_ = 44100, channels_ = 2;
  uint16_t format_ = 0;
};

}  // namespace tw
