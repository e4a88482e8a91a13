/*
 * Holds the picture's pixel size and the UI scale, and derives the screen units and the camera's
 * rectangle from the pixel size on each call, so nothing goes stale after a resize.
 */
#include "engine/core/Screen.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {
float pixelsW = Screen::kReferenceWidth, pixelsH = Screen::kReferenceHeight;
float uiScale = 1;
}  // namespace

void Screen::SetPixels(float width, float height) {
  // The floor of 1 also keeps PixelsPerUnit above zero, which Units divides by.
  pixelsW = std::isfinite(width) ? std::max(1.0f, width) : 1.0f;
  pixelsH = std::isfinite(height) ? std::max(1.0f, height) : 1.0f;
}

Vector2 Screen::Pixels() { return {pixelsW, pixelsH}; }

float Screen::PixelsPerUnit() { return std::min(pixelsW / kReferenceWidth, pixelsH / kReferenceHeight); }

Vector2 Screen::Units() {
  const float k = PixelsPerUnit();
  return {pixelsW / k, pixelsH / k};
}

Rect Screen::WorldRect() {
  const Vector2 u = Units();
  // The larger ratio makes the view cover the screen: 1920 x 1440 units give 4/3, so a 2560 x 1440
  // view starting at x = -320.
  const float cover = std::max(u.x / kReferenceWidth, u.y / kReferenceHeight);
  const float w = kReferenceWidth * cover, h = kReferenceHeight * cover;
  return {(u.x - w) / 2, (u.y - h) / 2, w, h};
}

void Screen::SetUIScale(float scale) {
  uiScale = std::isnan(scale) ? 1.0f : std::clamp(scale, kMinUIScale, kMaxUIScale);
}

float Screen::UIScale() { return uiScale; }

}  // namespace tw
