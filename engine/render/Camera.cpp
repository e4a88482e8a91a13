#include "engine/render/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"

namespace tw {
namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> v;
  return v;
}
constexpr float kCanvasW = 1920, kCanvasH = 1080;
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
  const float h = orthographicSize, w = orthographicSize * aspect;
  return {p.x - w, p.y - h, 2 * w, 2 * h};
}

Vector2 Camera::WorldToCanvas(Vector2 world) const {
  const Rect v = ViewRect();
  return {(world.x - v.x) / v.w * kCanvasW, (world.y - v.y) / v.h * kCanvasH};
}

Vector2 Camera::CanvasToWorld(Vector2 canvas) const {
  const Rect v = ViewRect();
  return {v.x + canvas.x / kCanvasW * v.w, v.y + canvas.y / kCanvasH * v.h};
}

}  // namespace tw
