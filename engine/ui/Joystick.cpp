#include "engine/ui/Joystick.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tw {

void Joystick::Start() {
  if (RectTransform* bg = background.Get()) {
    restPosition_ = bg->anchoredPosition;
    if (hideOnRelease && !held_) bg->gameObject().SetActive(false);
  }
}

float Joystick::Radius() const {
  const RectTransform* bg = background.Get();
  const float r = bg != nullptr ? std::min(bg->sizeDelta.x, bg->sizeDelta.y) * 0.5f : 100.0f;
  return std::max(1.0f, r * handleRange);
}

void Joystick::OnPointerDown(const PointerEvent& e) {
  held_ = true;
  centre_ = e.position;
  const RectTransform* area = gameObject().GetComponent<RectTransform>();
  if (RectTransform* bg = background.Get(); bg != nullptr && area != nullptr) {
    // Place the background's centre under the pointer, whatever its anchors, by moving it by
    // how far its centre is from the pointer now (in the area's unscaled units).
    const Rect& ar = area->screenRect();
    const Vector2 s = area->screenScale();
    const Rect local = bg->ComputeRect({0, 0, ar.w / (s.x != 0 ? s.x : 1), ar.h / (s.y != 0 ? s.y : 1)});
    const Vector2 now{ar.x + (local.x + local.w / 2) * s.x, ar.y + (local.y + local.h / 2) * s.y};
    bg->anchoredPosition += Vector2{(e.position.x - now.x) / (s.x != 0 ? s.x : 1),
                                    (e.position.y - now.y) / (s.y != 0 ? s.y : 1)};
    bg->gameObject().SetActive(true);
  }
  Follow(e.position);
}

void Joystick::OnDrag(const PointerEvent& e) {
  if (held_) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEvent&) { Release(); }

void Joystick::Follow(Vector2 pointer) {
  const float radius = Radius();
  Vector2 d = (pointer - centre_) / radius;
  const float m = d.Magnitude();
  if (m > 1) d = d / m;
  input_ = m < deadZone ? Vector2{} : d;
  if (RectTransform* h = handle.Get()) {
    // The handle shows the clamped deflection even inside the dead zone.
    const RectTransform* area = gameObject().GetComponent<RectTransform>();
    const Vector2 s = area != nullptr ? area->screenScale() : Vector2{1, 1};
    h->anchoredPosition = {d.x * radius / (s.x != 0 ? s.x : 1), d.y * radius / (s.y != 0 ? s.y : 1)};
  }
}

void Joystick::Release() {
  held_ = false;
  input_ = {};
  if (RectTransform* h = handle.Get()) h->anchoredPosition = {};
  if (RectTransform* bg = background.Get()) {
    if (hideOnRelease) {
      bg->gameObject().SetActive(false);
    } else {
      bg->anchoredPosition = restPosition_;
    }
  }
}

}  // namespace tw
