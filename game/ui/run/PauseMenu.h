#pragma once
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The pause menu. It freezes the run; Resume (or the back key) hides the buttons and lets the
/// run come back through a short slow-motion fade of the menu's own full-screen image; Quit
/// abandons the run for the main menu, paying nothing from it into the profile.
class PauseMenu : public tw::Component {
 public:
  /// The time scale of the closing fade, and its length in game time.
  static constexpr float kFadeScale = 0.1f;
  static constexpr float kFadeSeconds = 0.1f;

  /// The object holding the menu's buttons and texts.
  tw::Ref<tw::GameObject> child;
  tw::Ref<tw::GameObject> resumeButton;
  tw::Ref<tw::GameObject> quitButton;
  tw::Ref<tw::Text> titleText;
  TW_SETTINGS(child, resumeButton, quitButton, titleText)

  void ResumePressed();
  void QuitPressed();
  void DeactivateThis();
  /// Resume or Quit was pressed.
  bool closing() const { return closing_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  bool closing_ = false;
  /// The frame the menu started on: the key press that opened it must not close it again.
  uint64_t startFrame_ = 0;
};
