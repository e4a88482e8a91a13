#pragma once
#include "engine/scene/Component.h"

/// Marks an element meant for another mobile platform: it hides itself when first updated.
class OnlyIOS : public tw::Component {
 protected:
  void Start() override;
};
