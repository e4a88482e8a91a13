#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Selectable.h"

/// Hides the object it is on; a popup's close button calls Close. With `closeButton` set, that
/// button is bound to it, and the back key closes the popup too while it shows. Shown, the popup
/// focuses its close button; closed, it gives the focus back to the widget that had it.
class CloseThis : public tw::Component {
 public:
  tw::Ref<tw::GameObject> closeButton;
  TW_SETTINGS(closeButton)

  void Close();

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  bool focusPending_ = false;
  tw::Ref<tw::Selectable> focusBefore_;
};
