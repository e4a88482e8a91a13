#pragma once
#include "engine/scene/Component.h"

/// The title screen's quit button, for desktop builds: phones leave a game their own way, so there
/// it hides itself.
class QuitButton : public tw::Component {
 public:
  /// A phone build: no quit button.
  static bool OnPhone();

 protected:
  void Start() override;
};
