#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {
class AudioSource;
}

/// The sounds of a weapon, on the weapon's object together with one AudioSource. Every sound
/// plays on that source and replaces what it was playing. A list left empty plays nothing; an
/// Ult form without Ult clips uses its normal ones.
class WeaponAudioClip : public tw::Component {
 public:
  std::vector<const tw::AudioClip*> coolClips;
  std::vector<const tw::AudioClip*> ultCoolClips;
  std::vector<const tw::AudioClip*> projectileClips;
  std::vector<const tw::AudioClip*> ultProjectileClips;
  /// The next note of PlayNote.
  int noteIndex = 0;
  TW_SETTINGS(coolClips, ultCoolClips, projectileClips, ultProjectileClips)

  /// coolClips[noteIndex mod 8], then the next note: the first eight clips in turn.
  void PlayNote();
  /// A random clip of the activation sounds of the form.
  void PlayCoolTimeClip(bool ult);
  /// A random clip of the projectile sounds of the form.
  void PlayProjectileClip(bool ult);

  /// The clip the last call played (null when it played nothing).
  const tw::AudioClip* lastPlayed() const { return lastPlayed_; }

 private:
  void PlayRandom(const std::vector<const tw::AudioClip*>& ult, const std::vector<const tw::AudioClip*>& normal,
                  bool useUlt);
  void Play(const tw::AudioClip* clip);
  tw::AudioSource* source_ = nullptr;
  const tw::AudioClip* lastPlayed_ = nullptr;
};
