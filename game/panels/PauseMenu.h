#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

class Relic;
struct RunSheet;

/// The pause menu. It freezes the run and shows the build so far: the weapons held with their
/// levels and the damage each has dealt, the relics with their levels and effects, and the main
/// values of the run's stat sheet. Resume (or the back key) hides the buttons and lets the run
/// come back through a short slow-motion fade of the menu's own full-screen image; Quit asks
/// first, saying what is lost, and only then abandons the run for the main menu, paying nothing
/// from it into the profile.
///
/// The run makes one menu while it loads and keeps it (`keepForNextPause`): Open shows it as a
/// fresh one each time, its texts written into room taken at Prepare, and the end of the fade
/// switches it off instead of destroying it, so that pausing and resuming allocate nothing.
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
  /// The build: held weapons, relics owned, the stat sheet (one line each).
  tw::Ref<tw::Text> weaponsText;
  tw::Ref<tw::Text> relicsText;
  tw::Ref<tw::Text> statsText;
  /// The question Quit asks, over the menu, with its two answers.
  tw::Ref<tw::GameObject> quitConfirm;
  tw::Ref<tw::GameObject> confirmQuitButton;
  tw::Ref<tw::GameObject> keepPlayingButton;
  TW_SETTINGS(child, resumeButton, quitButton, titleText, weaponsText, relicsText, statsText, quitConfirm,
              confirmQuitButton, keepPlayingButton)

  /// Set by the run for the menu it keeps: the fade's end switches it off, not destroys it.
  bool keepForNextPause = false;

  /// Binds the buttons, sets the words and takes the room for the texts, once; the run calls it
  /// as it makes its menu.
  void Prepare();
  /// Freezes the run and shows the menu as a fresh one: buttons up, the build as it stands, the
  /// dim image at its own colour, no question asked, Resume focused.
  void Open();
  void ResumePressed();
  /// Asks whether to end the run (the question takes the focus, on its "keep playing" answer).
  void QuitPressed();
  /// The answer to the question: the run is abandoned for the main menu.
  void QuitConfirmed();
  /// The other answer (and the back key while asking): back to the menu, Quit focused.
  void QuitCancelled();
  void DeactivateThis();
  /// Resume or a confirmed Quit was pressed.
  bool closing() const { return closing_; }
  /// The question is up.
  bool asking() const;

  /// The stat sheet's main values, one per line, appended to `out` (`scratch` is room for the
  /// numbers).
  static void AppendSheet(const RunSheet& sheet, std::string& out, std::string& scratch);

 protected:
  void Start() override;
  void Update() override;

 private:
  /// Writes the build into the three texts.
  void ShowBuild();
  void LookUpNames();
  bool prepared_ = false;
  bool open_ = false;
  bool closing_ = false;
  /// The dim image's colour as the template has it, brought back at each opening.
  tw::Color backColor_{0, 0, 0, 0.6f};
  /// The frame the menu opened on: the key press that opened it must not close it again.
  uint64_t startFrame_ = 0;
  /// The frame the question was answered or asked on: its key press does no more.
  uint64_t questionFrame_ = 0;
  /// Weapon names by kind, normal then evolved, looked up at Prepare (and after a change of
  /// language); the texts are written here first.
  std::vector<std::string> weaponNames_;
  std::string namesLanguage_;
  std::string weapons_, relics_, stats_, scratch_;
};
