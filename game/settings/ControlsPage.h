#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/input/KeyBindings.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/settings/SettingsWidgets.h"

/// The settings popup's controls page, opened from the second page: a key for every keyboard
/// action, with the controller button beside it named for the pad family connected, and the
/// touch stick, choice delay and visibility switches. A key row's button waits for the next key
/// pressed and binds it; a key another action holds, or one kept for the menus, is refused with a
/// line saying why, and the old key stays. Escape, a controller's B or a pointer press stops the
/// wait. Built once in code beside the second page; Back (the button or the back key) returns.
class ControlsPage : public tw::Component {
 public:
  /// Shows the page in place of `from` (hidden meanwhile); Back returns to it and focuses `focusBack`.
  void Open(tw::GameObject* from, tw::Button* focusBack);
  void Close();
  /// Hides the page without going anywhere (its popup is closing).
  void Hide();
  bool IsOpen() const;
  /// True in the frame this page closed: that back press is spent.
  static bool TookBackKey();

  /// Presses the button of a row by its label ("Move up", "Touch stick"); false when there is none.
  bool PressRow(const std::string& label);
  /// The action whose key is awaited, or Action::Count.
  tw::Action Capturing() const { return capturing_; }
  /// The last line said about a binding ("Q is already Item slot 2...").
  const std::string& Status() const;
  /// Binds `k` to the awaited action as a key press would (refusals and all).
  void TakeKey(tw::Key k);

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  /// A settings row, and on a key row the controller button beside it.
  struct Row : settings_ui::Row {
    tw::Ref<tw::Text> pad;
  };
  void Build();
  /// A row found by `label` (the English name scripts use), shown as `named` makes it.
  Row& AddRow(const std::string& label, std::function<std::string()> named, tw::Vector2 at, std::function<void()> step,
              std::function<std::string()> shown);
  void StartCapture(tw::Action a);
  void StopCapture();
  /// The line under the rows, made again in a new language; null clears it.
  void SetStatus(std::function<std::string()> make);
  void Refresh();

  tw::Ref<tw::GameObject> page_;
  tw::Ref<tw::GameObject> from_;
  tw::Ref<tw::Button> focusBack_;
  tw::Ref<tw::Button> first_;
  tw::Ref<tw::Text> statusText_;
  tw::Ref<tw::Text> padText_;
  std::vector<Row> rows_;
  std::string status_;
  tw::Action capturing_ = tw::Action::Count;
  uint64_t captureFrame_ = 0;
  uint64_t openedFrame_ = 0;
  uint32_t shownLabels_ = 0;
  /// The canvas's own room, given back when the page closes.
  tw::Vector2 keptRoom_;
};
