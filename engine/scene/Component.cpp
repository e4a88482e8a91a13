/*
 * Switches a component on and off through its lifecycle flags and answers questions by asking its
 * GameObject, so GameObject::Attach must have set gameObject_ first.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace tw {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_->activeInHierarchy() || destroying_) return;
  if (enabled && !live_) {
    if (!awoken_) {
      awoken_ = true;
      Awake();
    }
    // Set before the callback, so that an OnEnable which disables its own component still gets a
    // matching OnDisable.
    live_ = true;
    World::Get().MarkLive(this);
    OnEnable();
  } else if (!enabled && live_) {
    live_ = false;
    OnDisable();
  }
}

}  // namespace tw
