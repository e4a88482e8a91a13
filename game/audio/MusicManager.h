#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

/// The background music: one looping source on an object that survives every scene change, so
/// the title track runs on through the front end's screens and a run swaps in its stage track.
class MusicManager : public tw::Component {
 public:
  /// The catalogue's track names; a track is found (and made) when it is played.
  std::vector<std::string> clipList;
  tw::Ref<tw::AudioSource> audioSource;

  /// The single instance, made on first use: an object named "MusicManager" with the manager and
  /// an audio source, kept across scenes.
  static MusicManager& Instance();
  /// The instance if one was made.
  static MusicManager* Existing();

  /// Volume from "musicVolume" (0.7 when absent), looping on, catalogue from "MusicData".
  void Init();
  /// Plays the catalogue track of this name unless it is already the source's clip (playing or
  /// not). A name the catalogue lacks leaves the music stopped.
  void PlayMusic(std::string_view filename);
  /// Makes `clip` the source's clip and plays it from the start.
  void PlayMusic(const tw::AudioClip* clip);
  void PauseMusic();
  /// Plays the source if it is not playing; a paused track continues where it stopped.
  void ResumeMusic();
  void StopMusic();
  void SetVolume(float v);

 protected:
  void Awake() override;

 private:
  tw::AudioSource* Source();
};
