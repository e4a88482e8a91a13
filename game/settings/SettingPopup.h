#pragma once
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

/// The settings popup over the main menu: music and sound-effect volume sliders that act at once
/// and are kept in the profile, and the two cloud save buttons. Made from the template
/// "SettingsPopup"; the main menu shows it (SetActive) and it hides itself on Close or the back
/// key. While it is shown the widgets under it cannot take the focus, and the focus it found is
/// given back when it hides.
class SettingPopup : public tw::Component {
 public:
  /// Sliders over 0 to 1.
  tw::Ref<tw::Slider> musicSlider;
  tw::Ref<tw::Slider> soundSlider;
  tw::Ref<tw::Button> saveButton;
  tw::Ref<tw::Button> loadButton;
  tw::Ref<tw::Button> closeButton;
  /// Percentages beside the sliders.
  tw::Ref<tw::Text> musicValueText;
  tw::Ref<tw::Text> soundValueText;
  /// Under the cloud buttons: why they are off, or where the saved games live.
  tw::Ref<tw::Text> cloudStatusText;
  TW_SETTINGS(musicSlider, soundSlider, saveButton, loadButton, closeButton, musicValueText, soundValueText,
              cloudStatusText)

  /// Where a new volume goes besides the profile: the music player's source and the scene's
  /// effect player. Unset, the volume is only stored (and reaches the players when they start).
  static void SetVolumeListeners(std::function<void(float)> music, std::function<void(float)> sound);

  void OnMusicChanged();
  void OnSoundChanged();
  void SavePressed();
  void LoadPressed();
  void ClosePressed();
  /// Shows the popup and focuses the music slider.
  void Show();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void RefreshCloud();

  tw::Ref<tw::Selectable> focusBefore_;
  bool shownThisFrame_ = false;
};
