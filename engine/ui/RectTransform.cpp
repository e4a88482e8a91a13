/*
 * Turns anchors, pivot, position and size into a rectangle, and folds corner offsets back into
 * position and size, so a corner edit leaves no extra state behind.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/GameObject.h"

namespace tw {

void RectTransform::ReadSettings(SettingsReader& r) {
  r.Field("anchorMin", anchorMin);
  r.Field("anchorMax", anchorMax);
  r.Field("anchoredPosition", anchoredPosition);
  r.Field("sizeDelta", sizeDelta);
  r.Field("pivot", pivot);
  // Corner offsets depend on the pivot and size read above, so they are applied after them.
  Vector2 lo{1e30f, 0}, hi{1e30f, 0};
  r.Field("offsetMin", lo);
  r.Field("offsetMax", hi);
  if (lo.x != 1e30f) SetOffsetMin(lo);
  if (hi.x != 1e30f) SetOffsetMax(hi);
}

// Moving this corner by d shrinks the size by d, and the pivot point shifts by the share that
// holds the opposite corner still. With pivot 0.5, size 100 and position 0, setting -30 gives d =
// 20, size 80 and position 10, so offsetMax stays 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += Vector2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 d = v - offsetMax();
  sizeDelta += d;
  anchoredPosition += Vector2{d.x * pivot.x, d.y * pivot.y};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

Rect RectTransform::ComputeRect(const Rect& parent) const {
  const float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
  const float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
  const float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
  const Vector3 local = transform().localPosition();
  const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x + local.x;
  const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y + local.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

}  // namespace tw
