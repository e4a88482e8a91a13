#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// The panel that opens when the map is cleared. It freezes the run; OK leads to the results.
class ClearPanel : public tw::Component {
 public:
  tw::Ref<tw::GameObject> okButton;
  tw::Ref<tw::Text> titleText;
  tw::Ref<tw::Text> timeText;
  TW_SETTINGS(okButton, titleText, timeText)

  void OKPressed();
  bool closed() const { return closed_; }

 protected:
  void Start() override;

 private:
  bool closed_ = false;
};
