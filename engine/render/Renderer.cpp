#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace tw {
namespace {
uint64_t nextCreationOrder = 1;
// Renderers come and go with pooled objects switched on and off; the list is grown ahead to the
// scene's object count so that a crowd reaching a new size does not reach the heap.
constexpr size_t kMinRenderers = 256;
template <class T>
void GrowAhead(std::vector<T>& v) {
  const size_t objects = World::Get().ObjectCount();
  if (v.size() < v.capacity() && v.capacity() >= objects) return;
  v.reserve(std::max({kMinRenderers, 2 * v.capacity(), 2 * objects}));
}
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
  GrowAhead(Live());
  GrowAhead(Slots());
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
  // Sized for every live renderer, and two quads each, so the list only grows with the scene.
  const size_t live = Renderer::All().capacity();
  if (renderers.capacity() < live) renderers.reserve(live);
  if (quads.capacity() < 2 * live) quads.reserve(2 * live);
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
