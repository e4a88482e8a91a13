#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The pause menu. It freezes the run; Resume (or the back key) hides the buttons and lets the
/// run come back through a short slow-motion fade of the menu's own full-screen image; Quit
/// abandons the run for the main menu, paying nothing from it into the profile.
///
/// The run makes one menu while it loads and keeps it (`keepForNextPause`): Open shows it as a
/// fresh one each time, and the end of the fade switches it off instead of destroying it, so that
/// pausing and resuming allocate nothing.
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

  /// Set by the run for the menu it keeps: the fade's end switches it off, not destroys it.
  bool keepForNextPause = false;

  /// Binds the buttons and sets the words, once; the run calls it as it makes its menu.
  void Prepare();
  /// Freezes the run and shows the menu as a fresh one: buttons up, the dim image at its own
  /// colour, Resume focused.
  void Open();
  void ResumePressed();
  void QuitPressed();
  void DeactivateThis();
  /// Resume or Quit was pressed.
  bool closing() const { return closing_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  bool prepared_ = false;
  bool open_ = false;
  bool closing_ = false;
  /// The dim image's colour as the template has it, brought back at each opening.
  tw::Color backColor_{0, 0, 0, 0.6f};
  /// The frame the menu opened on: the key press that opened it must not close it again.
  uint64_t startFrame_ = 0;
};
