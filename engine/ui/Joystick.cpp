/*
 * Turns pointer events into a deflection and moves the stick's two visuals to match. A press fixes
 * the centre the deflection is measured from, Follow updates the value and handle on the press and
 * each drag, and Release resets them. The background's original position must be recorded before a
 * floating press moves it, so each entry point that could come first calls KeepRestPosition.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tw {

void Joystick::KeepRestPosition() {
  // Recorded once only; a later call could pick up a place a floating press had moved it to.
  // Without a background nothing is recorded and the next call tries again.
  if (restKnown_) return;
  if (const RectTransform* bg = background.Get()) {
    restPosition_ = bg->anchoredPosition;
    restKnown_ = true;
  }
}

void Joystick::Start() {
  KeepRestPosition();
  if (RectTransform* bg = background.Get()) {
    if (floating && hideOnRelease && !held_) bg->gameObject().SetActive(false);
  }
}

void Joystick::SetFloating(bool on) {
  KeepRestPosition();
  floating = on;
  // During a press only the flag changes; Release then hides the background or puts it back
  // according to the new mode.
  if (held_) return;
  if (RectTransform* bg = background.Get()) {
    bg->anchoredPosition = restPosition_;
    bg->gameObject().SetActive(!on || !hideOnRelease);
  }
}

Vector2 Joystick::BackgroundCentre() const {
  const RectTransform* area = gameObject().GetComponent<RectTransform>();
  const RectTransform* bg = background.Get();
  if (bg == nullptr || area == nullptr) return centre_;
  const Rect& ar = area->screenRect();
  const Vector2 s = area->screenScale();
  // Lays the background out in the area's unscaled units, then scales the result back. With the
  // area at x = 100, 400 wide and scale 2, the local width is 200 and a local centre of 60 lands
  // at 100 + 60 * 2 = 220. A zero scale is treated as 1 to avoid dividing by zero.
  const Rect local = bg->ComputeRect({0, 0, ar.w / (s.x != 0 ? s.x : 1), ar.h / (s.y != 0 ? s.y : 1)});
  return {ar.x + (local.x + local.w / 2) * s.x, ar.y + (local.y + local.h / 2) * s.y};
}

float Joystick::Radius() const {
  const RectTransform* bg = background.Get();
  const float r = bg != nullptr ? std::min(bg->sizeDelta.x, bg->sizeDelta.y) * 0.5f : 100.0f;
  // At least 1, because Follow divides by it even when the background has no size or handleRange
  // is 0.
  return std::max(1.0f, r * handleRange);
}

void Joystick::OnPointerDown(const PointerEvent& e) {
  held_ = true;
  KeepRestPosition();
  if (!floating) {
    centre_ = BackgroundCentre();
    Follow(e.position);
    return;
  }
  centre_ = e.position;
  const RectTransform* area = gameObject().GetComponent<RectTransform>();
  if (RectTransform* bg = background.Get(); bg != nullptr && area != nullptr) {
    // Place the background's centre under the pointer, whatever its anchors, by moving it by
    // how far its centre is from the pointer now (in the area's unscaled units).
    const Vector2 s = area->screenScale();
    const Vector2 now = BackgroundCentre();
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
  // Limits the length, not each axis, so diagonals are no stronger: an offset of (60, 80) with
  // radius 50 is (1.2, 1.6), length 2, and becomes (0.6, 0.8).
  if (m > 1) d = d / m;
  // The dead zone cuts without rescaling: with 0.2, a deflection of 0.19 reads 0 and 0.21 reads
  // 0.21.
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
    if (floating && hideOnRelease) {
      bg->gameObject().SetActive(false);
    } else {
      bg->anchoredPosition = restPosition_;
    }
  }
}

}  // namespace tw
