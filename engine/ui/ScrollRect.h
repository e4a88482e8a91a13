#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/ui/PointerHandler.h"

namespace tw {

class RectTransform;

/// A scroll view: its own rectangle is the viewport (children are clipped to it) and `content`
/// (usually laid out by a layout group that fits its size) moves inside it by dragging and by
/// the mouse wheel, kept from leaving the viewport. Content smaller than the viewport sits at
/// the top-left.
class ScrollRect : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 80;  ///< canvas units per wheel notch
  /// Seconds (real time) a wheel notch takes to glide in; 0 jumps at once.
  float smoothTime = 0;
  TW_SETTINGS(content, horizontal, vertical, scrollSensitivity, smoothTime)

  bool WantsDrag() const override { return true; }
  void OnDrag(const PointerEvent& e) override;
  bool OnScroll(float amount) override;

  /// 1 at the top, 0 at the bottom (1 when everything fits).
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float v);
  /// 0 at the left, 1 at the right.
  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v);

  /// Moves the content by `delta` canvas units, then keeps it inside the viewport.
  void MoveContent(Vector2 delta);
  /// Scrolls just far enough that `r` (canvas units, a rectangle on the content) is inside the
  /// viewport with a small margin; as far as the content allows when it is larger.
  void ScrollIntoView(const Rect& r);

 protected:
  void LateUpdate() override;

 private:
  Vector2 pending_;  ///< wheel movement still to glide in
};

}  // namespace tw
