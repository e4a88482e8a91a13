/*
 * Keeps the enabled cameras in a list, in the order they were enabled, and maps points between the
 * world and the screen. The front of the list is the main camera, so disabling it hands the role
 * to the next one. Both conversions go through ViewRect and ScreenArea, which must agree on
 * showMore to stay inverse to each other.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"

namespace tw {
namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> v;
  return v;
}
}  // namespace

Camera* Camera::main() { return Cameras().empty() ? nullptr : Cameras().front(); }

void Camera::OnEnable() {
  auto& v = Cameras();
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Camera::OnDisable() { std::erase(Cameras(), this); }

void Camera::LateUpdate() {
  if (GameObject* t = target.Get()) {
    const Vector3 p = t->transform().position();
    const float z = transform().position().z;
    transform().SetPosition({p.x + followOffset.x, p.y + followOffset.y, z});
  }
}

Rect Camera::ViewRect() const {
  const Vector3 p = transform().position();
  float h = orthographicSize, w = orthographicSize * aspect;
  if (showMore) {
    const Vector2 u = Screen::Units();
    // With units of 2560 x 1080, a half width of 16 grows to 21.33 and the half height stays 9.
    w *= u.x / Screen::kReferenceWidth;
    h *= u.y / Screen::kReferenceHeight;
  }
  return {p.x - w, p.y - h, 2 * w, 2 * h};
}

Rect Camera::ScreenArea() const {
  if (!showMore) return Screen::WorldRect();
  const Vector2 u = Screen::Units();
  return {0, 0, u.x, u.y};
}

Vector2 Camera::WorldToCanvas(Vector2 world) const {
  const Rect v = ViewRect(), s = ScreenArea();
  return {s.x + (world.x - v.x) / v.w * s.w, s.y + (world.y - v.y) / v.h * s.h};
}

Vector2 Camera::CanvasToWorld(Vector2 canvas) const {
  const Rect v = ViewRect(), s = ScreenArea();
  return {v.x + (canvas.x - s.x) / s.w * v.w, v.y + (canvas.y - s.y) / s.h * v.h};
}

}  // namespace tw
