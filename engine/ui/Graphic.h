#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Colored.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

class RectTransform;

/// Base of the UI's drawn parts (images, texts). It fills its object's RectTransform (added when
/// missing). `raycastTarget` makes it catch the pointer, which is how the UI finds what was
/// pressed: the topmost target under the pointer wins, whatever its alpha.
class Graphic : public Component, public Colored {
 public:
  Color color;
  bool raycastTarget = true;
  TW_SETTINGS(color, raycastTarget)

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }

  RectTransform* rectTransform() const { return rect_; }
  /// The colour as drawn: `color` times the tint of the widget that owns it (pressed, disabled).
  Color DrawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  }
  /// Set by buttons and sliders to show their state.
  void SetStateTint(Color c) { tint_ = c; }

 protected:
  void Awake() override;

 private:
  RectTransform* rect_ = nullptr;
  Color tint_;
};

}  // namespace tw
