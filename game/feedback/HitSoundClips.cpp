/*
 * Plays a random clip for a hit and drops hits that follow too closely, such as one at 2.03 after
 * one at 2.00.
 */
#include "game/feedback/HitSoundClips.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

void HitSoundClips::Start() {
  source_ = gameObject().GetComponent<tw::AudioSource>();
  Instance = this;
  lastPlayed = 0;
}

void HitSoundClips::Play() {
  const float now = static_cast<float>(tw::Time::time);
  if (!(now > lastPlayed + kMinInterval)) return;
  if (source_ != nullptr && !clips.empty()) {
    source_->clip = clips[static_cast<size_t>(tw::Random::Range(0, static_cast<int>(clips.size())))];
    if (source_->clip != nullptr) source_->Play();
  }
  // Stamped even when no clip could be played.
  lastPlayed = now;
}
