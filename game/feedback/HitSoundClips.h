#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

namespace tw {
class AudioSource;
}

/// The hit sound of the run: a random clip of `clips` on its object's audio source, at most one
/// every 0.05 s of engine time, so a volley of hits in one frame sounds once.
class HitSoundClips : public tw::Component {
 public:
  static constexpr float kMinInterval = 0.05f;

  std::vector<const tw::AudioClip*> clips;
  TW_SETTINGS(clips)

  /// Engine time of the last hit sound.
  float lastPlayed = 0;

  /// The hit sound player of the running scene; empty before it is first updated.
  static inline tw::Ref<HitSoundClips> Instance;

  /// Plays a random hit clip unless one started less than kMinInterval ago.
  void Play();

 protected:
  void Start() override;

 private:
  tw::AudioSource* source_ = nullptr;
};
