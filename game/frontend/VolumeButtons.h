#pragma once
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The title screen's own volume controls (used while no fuller settings popup is installed):
/// music and effect volume in steps of 10 %, stored in the profile and applied at once.
class VolumeButtons : public tw::Component {
 public:
  tw::Ref<tw::GameObject> musicDown;
  tw::Ref<tw::GameObject> musicUp;
  tw::Ref<tw::GameObject> soundDown;
  tw::Ref<tw::GameObject> soundUp;
  tw::Ref<tw::Text> musicText;
  tw::Ref<tw::Text> soundText;
  TW_SETTINGS(musicDown, musicUp, soundDown, soundUp, musicText, soundText)

  static constexpr float kStep = 0.1f;

  void ChangeMusic(float delta);
  void ChangeSound(float delta);

 protected:
  void Start() override;

 private:
  void Show();
};
