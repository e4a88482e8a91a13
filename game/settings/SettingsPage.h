#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/settings/SettingsWidgets.h"

/// The settings popup's second page: display (window mode, vsync, frame cap), sound (master
/// volume, muting in the background), play (damage numbers), the language and the way to the
/// controls page. Sits on the popup beside SettingPopup: its "More settings"
/// button hides the popup's first page and shows this one, built once in code; Back (the button
/// or the back key) returns. Every row is a button that steps its value on a press or a submit,
/// and every change is applied and kept at once.
class SettingsPage : public tw::Component {
 public:
  /// The first page's button that opens this one, and the first page.
  tw::Ref<tw::Button> openButton;
  tw::Ref<tw::GameObject> frame;
  TW_SETTINGS(openButton, frame)

  void Open();
  void Close();
  bool IsOpen() const;
  /// True while a page is shown, and in the frame one closed: the back key that closed it must
  /// not also close the popup.
  static bool TakesBackKey();
  /// Presses the button of a row by its label ("Display", "Master volume"); false when there is
  /// no such row.
  bool PressRow(const std::string& label);

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  using Row = settings_ui::Row;
  void Build();
  void AddRow(const std::string& label, std::function<void()> step, std::function<std::string()> shown);
  void Refresh();
  void AddLanguageRow();
  /// The row that opens the controls page (and the page itself).
  void AddControlsRow();

  tw::Ref<tw::GameObject> page_;
  tw::Ref<class ControlsPage> controls_;
  tw::Ref<tw::Button> first_;
  std::vector<Row> rows_;
  bool openedThisFrame_ = false;
};
