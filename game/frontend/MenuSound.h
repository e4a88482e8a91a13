#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

/// The front-end screens' effect player: one per scene, on an object with an AudioSource. The
/// screens' controllers play their clicks and purchase sounds through `Play`, which finds the
/// scene's player (or does nothing in a scene without one), at the profile's sound volume.
class MenuSound : public tw::Component {
 public:
  tw::Ref<tw::AudioSource> source;
  TW_SETTINGS(source)

  /// Plays a clip by name on the current scene's player.
  static void Play(std::string_view clip);
  /// The clips played through this scene's player, oldest first (what a player would have heard).
  static const std::vector<std::string>& Played();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<std::string> played_;
};
