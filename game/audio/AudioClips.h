#pragma once
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

/// A scene's sound-effect player: one source and the clips the scene may ask for by name. The
/// scene's player becomes the current one when first updated and stops being it when its scene
/// goes, so a call through Current() with no scene player does nothing.
class AudioClips : public tw::Component {
 public:
  std::vector<const tw::AudioClip*> clips;
  TW_SETTINGS(clips)

  /// The current scene's player, or null.
  static AudioClips* Instance();

  /// Plays the named clip on the source, replacing what it played; a name not in `clips` leaves
  /// the source silent.
  void Play(std::string_view clipName);
  /// Plays the named clip over whatever sounds; a name not in `clips` does nothing.
  void PlayOneShot(std::string_view clipName);
  void SetVolume(float v);

  /// Through the current player, when there is one.
  static void PlayCurrent(std::string_view clipName);
  static void PlayOneShotCurrent(std::string_view clipName);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  tw::AudioSource* Source();
  tw::Ref<tw::AudioSource> audio_;
};
