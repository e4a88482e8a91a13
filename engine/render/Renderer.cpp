#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"

namespace tw {
namespace {
uint64_t nextCreationOrder = 1;
std::vector<Renderer*>& Live() {
  static std::vector<Renderer*> v;
  return v;
}
std::vector<int64_t*>& Slots() {
  static std::vector<int64_t*> v;
  return v;
}
}  // namespace

Renderer::Renderer() : creationOrder_(nextCreationOrder++) {}

const std::vector<Renderer*>& Renderer::All() { return Live(); }

void Renderer::OnEnable() {
  if (slot_ >= 0) return;
  slot_ = static_cast<int64_t>(Live().size());
  Live().push_back(this);
  Slots().push_back(&slot_);
}

void Renderer::OnDisable() {
  if (slot_ < 0) return;
  auto& live = Live();
  auto& slots = Slots();
  const auto i = static_cast<size_t>(slot_);
  live[i] = live.back();
  slots[i] = slots.back();
  *slots[i] = static_cast<int64_t>(i);
  live.pop_back();
  slots.pop_back();
  slot_ = -1;
}

bool Renderer::isVisible() const {
  if (slot_ < 0) return false;
  const Camera* cam = Camera::main();
  Rect b;
  if (cam == nullptr || !GetBounds(b)) return false;
  return b.Overlaps(cam->ViewRect());
}

void BuildWorldDrawList(const Camera* camera, std::vector<const Renderer*>& renderers, std::vector<DrawQuad>& quads) {
  renderers.clear();
  quads.clear();
  if (camera == nullptr) return;
  const Rect view = camera->ViewRect();
  for (const Renderer* r : Renderer::All()) {
    Rect b;
    if (r->GetBounds(b) && b.Overlaps(view)) renderers.push_back(r);
  }
  std::sort(renderers.begin(), renderers.end(), [](const Renderer* a, const Renderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  for (const Renderer* r : renderers) r->CollectQuads(quads);
}

}  // namespace tw
