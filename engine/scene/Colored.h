#pragma once
#include "engine/core/Math.h"

namespace tw {

/// Implemented by components that have a tint colour (sprites, images, texts), so that fades
/// and colour tweens can drive any of them.
class Colored {
 public:
  virtual ~Colored() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color c) = 0;
};

}  // namespace tw
