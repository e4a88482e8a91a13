#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

class AudioClip;

/// A playing sound, as the device knows it; 0 is none. Ids are never reused.
using VoiceId = uint64_t;

/// The sound output behind the audio sources. The SDL backend mixes through SDL2_mixer; without
/// it the recording device stands in: it plays nothing but keeps every voice's state on real
/// time, so tests can check what would be heard.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// Starts a clip at `volume` (0..1); with `loop` it repeats until stopped. 0 when it cannot.
  virtual VoiceId Play(const AudioClip& clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  /// Sounding now (not paused, not finished, not stopped).
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  virtual void StopAll() = 0;

  /// The device in use (the recording one until a backend sets another).
  static AudioDevice& Current();
  /// Null restores the recording device. The caller keeps ownership.
  static void Set(AudioDevice* device);
};

/// Plays nothing; remembers every voice. A voice ends when its clip's length of real time
/// (Time::unscaledTime) has passed outside pauses, unless it loops.
class RecordingAudioDevice : public AudioDevice {
 public:
  RecordingAudioDevice() { voices_.reserve(kRemembered); }
  struct Voice {
    VoiceId id = 0;
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool stopped = false;
    bool paused = false;
    double started = 0;      ///< unscaled time at start
    double pausedTotal = 0;  ///< seconds spent paused
    double pausedAt = 0;
  };

  VoiceId Play(const AudioClip& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void Pause(VoiceId voice) override;
  void Resume(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  bool IsPaused(VoiceId voice) const override;
  void StopAll() override;

  /// The voices started, in order (finished ones are dropped once there are thousands).
  const std::vector<Voice>& Voices() const { return voices_; }
  const Voice* Find(VoiceId voice) const;
  /// Voices sounding now.
  std::vector<const Voice*> Playing() const;
  void Forget() { voices_.clear(); }

 private:
  Voice* Get(VoiceId voice);
  // A long session would otherwise remember every effect it ever played; the room for these
  // is taken at once, so that playing never allocates.
  static constexpr size_t kRemembered = 4096;
  std::vector<Voice> voices_;
  VoiceId next_ = 1;
};

}  // namespace tw
