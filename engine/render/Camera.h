#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// An orthographic 2D camera. It shows `orthographicSize` world units above and below its
/// position, and `aspect` times that to each side (16:9 by default: 32 x 18 units at size 9).
/// With a target it moves onto the target's position (keeping its own z) after the frame's
/// updates and tweens.
///
/// On a screen that is not 16:9 (see Screen) the camera either shows more of the world along the
/// screen's longer side (`showMore`, the default: the world keeps its place under the UI, as the
/// menus' art needs) or shows its 16:9 view cropped to the screen (a run: nothing is seen that a
/// 16:9 screen would not show).
class Camera : public Component {
 public:
  float orthographicSize = 9;
  float aspect = 16.0f / 9.0f;
  Ref<GameObject> target;
  Vector2 followOffset;
  Color backgroundColor{0.08f, 0.09f, 0.12f, 1};
  bool showMore = true;
  TW_SETTINGS(orthographicSize, aspect, target, followOffset, backgroundColor, showMore)

  /// The first enabled camera on an active object, or null.
  static Camera* main();

  /// The world rectangle in view (with `showMore`, grown to the screen's shape).
  Rect ViewRect() const;
  /// Where ViewRect lies on the screen, in screen units.
  Rect ScreenArea() const;
  /// World point to screen units (see Screen: the UI's units at 100 %, origin bottom-left) and
  /// back.
  Vector2 WorldToCanvas(Vector2 world) const;
  Vector2 CanvasToWorld(Vector2 canvas) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace tw
