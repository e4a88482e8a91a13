#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Text.h"

/// Shows the profile's gold balance in a text it is linked to, kept current every frame.
class ShowGold : public tw::Component {
 public:
  tw::Ref<tw::Text> goldText;
  TW_SETTINGS(goldText)

 public:
  /// Shows the balance now rather than at the next frame (the layout check sets one and looks).
  void Refresh() { Update(); }

 protected:
  void Start() override;
  void Update() override;

 private:
  int shown_ = -1;
};
