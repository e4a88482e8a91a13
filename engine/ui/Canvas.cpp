#include "engine/ui/Canvas.h"

#include "engine/ui/UISystem.h"

namespace tw {
namespace {
uint64_t nextCanvas = 1;
}

Canvas::Canvas() : creationOrder_(nextCanvas++) {}

void Canvas::OnEnable() { UISystem::AddCanvas(this); }
void Canvas::OnDisable() { UISystem::RemoveCanvas(this); }
void Canvas::Update() { UISystem::ProcessInputOnce(); }

}  // namespace tw
