/*
 * Maps pointer positions and left or right steps to a clamped value, and shows it by moving the
 * anchors of the fill and handle. User input goes through SetValue, which notifies only on a real
 * change.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tw {

float Slider::Clamp(float v) const {
  // std::clamp needs its bounds in order, and minValue may be the larger one on a reversed slider.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  const float next = Clamp(v);
  if (next == value) return;
  value = next;
  // The value and visuals are updated before the event, so handlers see the new state.
  UpdateVisuals();
  onValueChanged.Invoke(value);
}

void Slider::SetValueWithoutNotify(float v) {
  value = Clamp(v);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  return maxValue == minValue ? 0.0f : Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

bool Slider::OnNavigate(NavDirection d) {
  if (d != NavDirection::Left && d != NavDirection::Right) return false;
  // Left and right are still used up here, so focus does not move.
  if (!IsInteractable()) return true;
  const float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
  SetValue(value + (d == NavDirection::Right ? step : -step));
  return true;
}

void Slider::SetFromPointer(Vector2 p) {
  const RectTransform* rt = rectTransform();
  if (rt == nullptr) return;
  const Rect& r = rt->screenRect();
  if (r.w <= 0) return;
  // With r.x = 100, r.w = 200 and a range of 0 to 8, a pointer at 150 gives 0.25 and so 2.
  SetValue(minValue + Clamp01((p.x - r.x) / r.w) * (maxValue - minValue));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (RectTransform* f = fillRect.Get()) {
    // Only the x anchors change, which leaves the vertical layout as set.
    f->anchorMin = {0, f->anchorMin.y};
    f->anchorMax = {t, f->anchorMax.y};
  }
  if (RectTransform* h = handleRect.Get()) {
    h->anchorMin = {t, h->anchorMin.y};
    h->anchorMax = {t, h->anchorMax.y};
  }
}

}  // namespace tw
