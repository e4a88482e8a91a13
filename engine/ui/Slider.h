#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace tw {

class RectTransform;

/// A horizontal slider. Pressing or dragging anywhere on it sets the value from the pointer's x
/// across its rectangle; left and right step it by a tenth while focused. `fillRect` is stretched
/// from the left to the value and `handleRect` is placed at it.
class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  float value = 0;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  TW_SETTINGS_WITH_BASE(Selectable, minValue, maxValue, wholeNumbers, value, fillRect, handleRect)

  UIEvent<float> onValueChanged;

  /// Clamps (and rounds with wholeNumbers); raises onValueChanged when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  bool OnNavigate(NavDirection d) override;

 protected:
  void Start() override { UpdateVisuals(); }
  void LateUpdate() override { UpdateVisuals(); }

 private:
  void SetFromPointer(Vector2 p);
  void UpdateVisuals();
  float Clamp(float v) const;
};

}  // namespace tw
