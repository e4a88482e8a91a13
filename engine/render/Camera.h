#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// An orthographic 2D camera. It shows `orthographicSize` world units above and below its
/// position, and `aspect` times that to each side (16:9 by default: 32 x 18 units at size 9).
/// With a target it moves onto the target's position (keeping its own z) after the frame's
/// updates and tweens.
class Camera : public Component {
 public:
  float orthographicSize = 9;
  float aspect = 16.0f / 9.0f;
  Ref<GameObject> target;
  Vector2 followOffset;
  Color backgroundColor{0.08f, 0.09f, 0.12f, 1};
  TW_SETTINGS(orthographicSize, aspect, target, followOffset, backgroundColor)

  /// The first enabled camera on an active object, or null.
  static Camera* main();

  /// The world rectangle in view.
  Rect ViewRect() const;
  /// World point to canvas units (1920 x 1080, origin bottom-left) and back.
  Vector2 WorldToCanvas(Vector2 world) const;
  Vector2 CanvasToWorld(Vector2 canvas) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace tw
