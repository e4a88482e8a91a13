#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// Plays clips on its object. `Play` starts `clip` from the beginning, replacing whatever this
/// source was playing with Play; `PlayOneShot` starts another clip on top, so several overlap.
/// `volume` (0..1) applies to everything the source plays, also while it sounds. Pause, UnPause
/// and Stop act on all of it. Disabling the source or its object stops it.
class AudioSource : public Component {
 public:
  /// One-shots a source has sounding at once at most: one more stops the oldest of them (a
  /// crowd hitting the character every frame is heard as a steady rattle, not a growing roar), so
  /// playing them never allocates.
  static constexpr size_t kMaxOneShots = 32;
  AudioSource() { shots_.reserve(kMaxOneShots); }
  const AudioClip* clip = nullptr;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  TW_SETTINGS(clip, volume, loop, playOnAwake, mute)

  void Play();
  void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  /// The Play voice is sounding (not paused, not finished).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// One-shots still sounding.
  int oneShotCount() const;
  void SetVolume(float v);

  /// The gain over every source (0..1): the player's master volume, 0 while the game is muted in
  /// the background. Sounding voices follow it on their next update.
  static void SetMasterGain(float gain);
  static float MasterGain();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float Effective(float scale) const;
  struct Shot {
    VoiceId voice;
    float scale;
  };
  VoiceId main_ = 0;
  std::vector<Shot> shots_;
  float appliedVolume_ = -1;
  float appliedMaster_ = -1;
  bool appliedMute_ = false;
  bool paused_ = false;
};

}  // namespace tw
