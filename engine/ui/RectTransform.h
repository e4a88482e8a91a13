#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// The rectangle of a UI object inside its parent's rectangle, in canvas units (the canvas is
/// 1920 x 1080, origin bottom-left, y up). The anchors are fractions of the parent's rectangle;
/// with both anchors equal the object has a fixed size `sizeDelta` at `anchoredPosition` from the
/// anchor point; with them apart it stretches, `sizeDelta` being what it adds to the anchors' box.
/// `pivot` (a fraction of its own size) is the point `anchoredPosition` places and the centre of
/// the object's transform scale. The object transform's local x and y add to `anchoredPosition`,
/// so move tweens work on UI objects; its rotation is not used.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  /// Reads the fields above plus "offsetMin" and "offsetMax" (corner offsets for stretching).
  void ReadSettings(SettingsReader& r) override;

  /// The lower-left corner's offset from the lower-left anchor, and the upper-right corner's
  /// offset from the upper-right anchor. Setting one keeps the other corner where it is.
  Vector2 offsetMin() const { return anchoredPosition - Vector2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
  Vector2 offsetMax() const {
    return anchoredPosition + Vector2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  /// Anchors (0,0)-(1,1) with no offsets: fills the parent.
  void Stretch();

  /// This rectangle inside a parent rectangle, before any scale.
  Rect ComputeRect(const Rect& parent) const;
  /// Where it was on screen at the last UI pass, in canvas units (scales applied).
  const Rect& screenRect() const { return screenRect_; }
  /// The scale from this object's rectangle to the canvas at the last UI pass.
  Vector2 screenScale() const { return screenScale_; }
  /// Recorded by the UI pass (and by scroll views as they move their content).
  void SetScreenRect(const Rect& r, Vector2 scale) {
    screenRect_ = r;
    screenScale_ = scale;
  }

 private:
  Rect screenRect_;
  Vector2 screenScale_{1, 1};
};

}  // namespace tw
