/*
 * Drives one main voice and a list of overlapping one-shots on the current AudioDevice, holding
 * only voice ids. Play and PlayOneShot start voices at a gain worked out from volume, mute and the
 * shared master gain. Update compares these with the values last applied and passes a change on to
 * the voices the source still holds.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {
float masterGain = 1;
}  // namespace

void AudioSource::SetMasterGain(float gain) { masterGain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f; }
float AudioSource::MasterGain() { return masterGain; }

// The clamp comes before the master gain: volume 1 with scale 2 and master 0.5 gives 0.5, not 1.
float AudioSource::Effective(float scale) const {
  return mute ? 0.0f : std::clamp(volume * scale, 0.0f, 1.0f) * masterGain;
}

void AudioSource::Play() {
  AudioDevice& d = AudioDevice::Current();
  if (main_ != 0) d.Stop(main_);
  main_ = 0;
  paused_ = false;
  if (clip == nullptr) return;
  main_ = d.Play(*clip, Effective(1), loop);
  // The voice started with these values, so the next Update has nothing to send.
  appliedVolume_ = volume;
  appliedMaster_ = masterGain;
  appliedMute_ = mute;
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
  if (oneShot == nullptr) return;
  AudioDevice& d = AudioDevice::Current();
  // Paused one-shots count as alive, so UnPause can still reach them. Clearing the finished ones
  // first means a sounding shot is cut off only when all 32 places are really taken.
  std::erase_if(shots_, [&d](const Shot& s) { return !d.IsPlaying(s.voice) && !d.IsPaused(s.voice); });
  if (shots_.size() >= kMaxOneShots) {
    d.Stop(shots_.front().voice);
    shots_.erase(shots_.begin());
  }
  const VoiceId v = d.Play(*oneShot, Effective(volumeScale), false);
  // Id 0 means that the device could not start it.
  if (v != 0) shots_.push_back({v, volumeScale});
}

void AudioSource::Stop() {
  AudioDevice& d = AudioDevice::Current();
  if (main_ != 0) d.Stop(main_);
  for (const Shot& s : shots_) d.Stop(s.voice);
  main_ = 0;
  shots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  AudioDevice& d = AudioDevice::Current();
  if (main_ != 0) d.Pause(main_);
  for (const Shot& s : shots_) d.Pause(s.voice);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  AudioDevice& d = AudioDevice::Current();
  if (main_ != 0) d.Resume(main_);
  for (const Shot& s : shots_) d.Resume(s.voice);
  paused_ = false;
}

bool AudioSource::isPlaying() const { return main_ != 0 && AudioDevice::Current().IsPlaying(main_); }

int AudioSource::oneShotCount() const {
  const AudioDevice& d = AudioDevice::Current();
  return static_cast<int>(std::count_if(shots_.begin(), shots_.end(), [&d](const Shot& s) { return d.IsPlaying(s.voice); }));
}

void AudioSource::SetVolume(float v) {
  volume = v;
  Update();
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  // The volume is a public field the game writes directly; carry changes to what is sounding.
  if (appliedVolume_ == volume && appliedMute_ == mute && appliedMaster_ == masterGain) return;
  appliedVolume_ = volume;
  appliedMaster_ = masterGain;
  appliedMute_ = mute;
  AudioDevice& d = AudioDevice::Current();
  if (main_ != 0) d.SetVolume(main_, Effective(1));
  for (const Shot& s : shots_) d.SetVolume(s.voice, Effective(s.scale));
}

}  // namespace tw
