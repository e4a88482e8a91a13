#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The panel that opens when the map is cleared. It freezes the run; OK leads to the results.
/// The run makes it while it loads, switched off, and Open shows it, so the clear allocates
/// nothing.
class ClearPanel : public tw::Component {
 public:
  tw::Ref<tw::GameObject> okButton;
  tw::Ref<tw::Text> titleText;
  tw::Ref<tw::Text> timeText;
  TW_SETTINGS(okButton, titleText, timeText)

  /// Binds the button, sets the title and keeps room for the time, once; the run calls it as it
  /// makes its panel.
  void Prepare();
  /// Freezes the run, stops the music and shows the time of the clear, OK focused.
  void Open();
  void OKPressed();
  bool closed() const { return closed_; }

 protected:
  void Start() override;

 private:
  bool prepared_ = false;
  bool open_ = false;
  bool closed_ = false;
  std::string timeLabel_;
};
