#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace tw {
namespace {

// How far the content may still move down (positive) and up (negative) along one axis.
void Limits(float viewLo, float viewLen, float contentLo, float contentLen, bool alignHigh, float& minMove,
            float& maxMove) {
  if (contentLen <= viewLen) {
    // Fits: pinned to the top (or left) edge.
    const float target = alignHigh ? (viewLo + viewLen) - (contentLo + contentLen) : viewLo - contentLo;
    minMove = maxMove = target;
    return;
  }
  minMove = (viewLo + viewLen) - (contentLo + contentLen);  // content's far edge reaches the view's
  maxMove = viewLo - contentLo;
}

}  // namespace

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = content.Get();
  const RectTransform* view = gameObject().GetComponent<RectTransform>();
  if (c == nullptr || view == nullptr) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  const Rect& v = view->screenRect();
  Rect cr = c->screenRect();
  if (cr.w <= 0 && cr.h <= 0) return;  // not laid out yet
  const Vector2 s = c->screenScale();
  float lo, hi;
  Vector2 move = delta;
  if (vertical) {
    Limits(v.y, v.h, cr.y, cr.h, true, lo, hi);
    move.y = std::clamp(delta.y, std::min(lo, hi), std::max(lo, hi));
  } else {
    move.y = 0;
  }
  if (horizontal) {
    Limits(v.x, v.w, cr.x, cr.w, false, lo, hi);
    move.x = std::clamp(delta.x, std::min(lo, hi), std::max(lo, hi));
  } else {
    move.x = 0;
  }
  if (move.x == 0 && move.y == 0) return;
  c->anchoredPosition += Vector2{move.x / (s.x != 0 ? s.x : 1), move.y / (s.y != 0 ? s.y : 1)};
  // Keep the cached rectangle in step so that several moves in one frame clamp correctly.
  cr.x += move.x;
  cr.y += move.y;
  c->SetScreenRect(cr, s);
}

void ScrollRect::ScrollIntoView(const Rect& r) {
  const RectTransform* view = gameObject().GetComponent<RectTransform>();
  if (view == nullptr) return;
  constexpr float kMargin = 16;
  const Rect& v = view->screenRect();
  Vector2 delta;
  if (vertical) {
    if (r.y + r.h + kMargin > v.y + v.h) {
      delta.y = (v.y + v.h) - (r.y + r.h + kMargin);  // above the view: bring the content down
    } else if (r.y - kMargin < v.y) {
      delta.y = v.y - (r.y - kMargin);  // below it: bring the content up
    }
  }
  if (horizontal) {
    if (r.x - kMargin < v.x) {
      delta.x = v.x - (r.x - kMargin);
    } else if (r.x + r.w + kMargin > v.x + v.w) {
      delta.x = (v.x + v.w) - (r.x + r.w + kMargin);
    }
  }
  if (delta.x != 0 || delta.y != 0) MoveContent(delta);
}

void ScrollRect::OnDrag(const PointerEvent& e) { MoveContent(e.delta); }

bool ScrollRect::OnScroll(float amount) {
  if (!vertical && !horizontal) return false;
  // Wheel away from the user shows what is above: the content moves down.
  const Vector2 delta = vertical ? Vector2{0, -amount * scrollSensitivity} : Vector2{amount * scrollSensitivity, 0};
  if (smoothTime > 0) {
    pending_ = pending_ + delta;
  } else {
    MoveContent(delta);
  }
  return true;
}

void ScrollRect::LateUpdate() {
  Vector2 step;
  if (smoothTime > 0 && (pending_.x != 0 || pending_.y != 0)) {
    // Exponential glide: most of a notch lands within smoothTime, however long the frame.
    const float k = 1.0f - std::exp(-Time::unscaledDeltaTime * 3.0f / smoothTime);
    step = pending_ * k;
    pending_ = pending_ - step;
    if (std::abs(pending_.x) < 0.5f && std::abs(pending_.y) < 0.5f) {
      step = step + pending_;
      pending_ = {};
    }
  }
  MoveContent(step);
}

float ScrollRect::verticalNormalizedPosition() const {
  const RectTransform* c = content.Get();
  const RectTransform* view = gameObject().GetComponent<RectTransform>();
  if (c == nullptr || view == nullptr) return 1;
  const Rect& v = view->screenRect();
  const Rect& cr = c->screenRect();
  const float range = cr.h - v.h;
  if (range <= 0) return 1;
  // Top aligned: content top == view top means 1.
  return Clamp01(1 - ((cr.y + cr.h) - (v.y + v.h)) / range);
}

void ScrollRect::SetVerticalNormalizedPosition(float t) {
  const RectTransform* c = content.Get();
  const RectTransform* view = gameObject().GetComponent<RectTransform>();
  if (c == nullptr || view == nullptr) return;
  const float range = c->screenRect().h - view->screenRect().h;
  if (range <= 0) return;
  MoveContent({0, (verticalNormalizedPosition() - Clamp01(t)) * range});
}

float ScrollRect::horizontalNormalizedPosition() const {
  const RectTransform* c = content.Get();
  const RectTransform* view = gameObject().GetComponent<RectTransform>();
  if (c == nullptr || view == nullptr) return 0;
  const float range = c->screenRect().w - view->screenRect().w;
  if (range <= 0) return 0;
  return Clamp01((view->screenRect().x - c->screenRect().x) / range);
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
  const RectTransform* c = content.Get();
  const RectTransform* view = gameObject().GetComponent<RectTransform>();
  if (c == nullptr || view == nullptr) return;
  const float range = c->screenRect().w - view->screenRect().w;
  if (range <= 0) return;
  MoveContent({(horizontalNormalizedPosition() - Clamp01(t)) * range, 0});
}

}  // namespace tw
