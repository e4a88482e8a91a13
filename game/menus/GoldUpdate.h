#pragma once
#include "engine/scene/Component.h"

/// Shows the profile's gold balance in the text on its own object, kept current every frame.
class GoldUpdate : public tw::Component {
 protected:
  void Update() override;

 private:
  int shown_ = -1;
};
