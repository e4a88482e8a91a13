#pragma once
#include "engine/core/Math.h"

namespace tw {

/// The drawn picture's shape, as the UI and the camera see it.
///
/// Menus, HUD and panels are designed on a 1920 x 1080 reference. Whatever the screen's aspect
/// ratio, it shows at least that much: its "screen units" are the reference stretched along the
/// screen's longer side (2520 x 1080 at 21:9, 1920 x 1440 at 4:3), so a widget anchored to an
/// edge or a corner follows it there and a centred one stays whole. The world shows the camera's
/// 16:9 view cropped to the screen's shape (see WorldRect), never more, so nothing that spawns
/// just outside a 16:9 view is seen at a wider one.
///
/// Backends set the size before they lay out or draw; without one the screen is 1920 x 1080.
class Screen {
 public:
  static constexpr float kReferenceWidth = 1920;
  static constexpr float kReferenceHeight = 1080;
  static constexpr float kMinUIScale = 0.75f;
  static constexpr float kMaxUIScale = 1.5f;

  /// The picture's size in pixels (anything below 1 counts as 1).
  static void SetPixels(float width, float height);
  static Vector2 Pixels();
  /// Pixels per screen unit.
  static float PixelsPerUnit();
  /// The screen's size in screen units: at least the reference in both directions.
  static Vector2 Units();
  /// Where the camera's 16:9 view lies, in screen units: as wide or as tall as the screen,
  /// centred, reaching past the two other edges unless the screen is 16:9.
  static Rect WorldRect();

  /// The player's UI scale (kMinUIScale to kMaxUIScale; other values are clamped, NaN reads as 1).
  static void SetUIScale(float scale);
  static float UIScale();
};

}  // namespace tw
