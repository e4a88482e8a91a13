/*
 * Keeps a canvas registered with UISystem while enabled, and sizes it as the screen divided by a
 * scale that minSize can cap.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/ui/UISystem.h"

namespace tw {
namespace {
uint64_t nextCanvas = 1;
}

Canvas::Canvas() : creationOrder_(nextCanvas++) {}

float Canvas::UnitScale() const {
  const float wanted = Screen::UIScale();
  if (wanted <= 1) return wanted;
  const Vector2 u = Screen::Units();
  // On 1920 x 1080 units with minSize 1280 x 720, a wanted 2 is cut to 1.5.
  const float room = std::min(u.x / std::max(1.0f, minSize.x), u.y / std::max(1.0f, minSize.y));
  // The outer max holds 1 when minSize exceeds the screen.
  return std::max(1.0f, std::min(wanted, room));
}

Vector2 Canvas::Size() const {
  const Vector2 u = Screen::Units();
  const float k = UnitScale();
  return {u.x / k, u.y / k};
}

void Canvas::OnEnable() { UISystem::AddCanvas(this); }
void Canvas::OnDisable() { UISystem::RemoveCanvas(this); }
void Canvas::Update() { UISystem::ProcessInputOnce(); }

}  // namespace tw
