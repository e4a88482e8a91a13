#include "engine/scene/GameObject.h"

#include <algorithm>

#include "engine/scene/Template.h"
#include "engine/scene/World.h"

namespace tw {

GameObject::GameObject() : transform_(this) {}

GameObject::~GameObject() = default;

Component* GameObject::Attach(std::unique_ptr<Component> c, const std::string* typeName, bool wake) {
  static const std::string unnamed = "Component";
  Component* raw = c.get();
  raw->gameObject_ = this;
  if (typeName == nullptr) typeName = ComponentRegistry::NameOf(typeid(*raw));
  raw->typeName_ = typeName != nullptr ? typeName : &unnamed;
  components_.push_back(std::move(c));
  World::Get().Register(raw);
  if (wake && activeInHierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    if (raw->enabled_ && activeInHierarchy_ && !raw->live_ && !raw->destroying_) {
      raw->live_ = true;
      World::Get().MarkLive(raw);
      raw->OnEnable();
    }
  }
  return raw;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (!adopted_) return;
  const Transform* p = transform_.parent();
  RefreshActive(p == nullptr || p->gameObject().activeInHierarchy_);
}

void GameObject::OnParentChanged() {
  if (!adopted_) return;
  const Transform* p = transform_.parent();
  RefreshActive(p == nullptr || p->gameObject().activeInHierarchy_);
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && !destroying_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) {
    Wake();
  } else {
    // Index loops: a callback may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
      c->StopAllCoroutines();
    }
  }
  // Children may be re-parented by the callbacks, so walk a copy. Pooled objects (a weapon with
  // its shots) are switched on and off all through play: the copies share one stack of
  // pointers, each level of the walk above the one that called it, which stops growing once it
  // has held the deepest walk.
  static std::vector<Transform*> stack;
  const std::vector<Transform*>& children = transform_.children();
  const size_t base = stack.size();
  stack.insert(stack.end(), children.begin(), children.end());
  const size_t end = stack.size();
  for (size_t i = base; i < end; ++i) {
    Transform* kid = stack[i];
    if (kid->parent() == &transform_) kid->gameObject().RefreshActive(activeInHierarchy_);
  }
  stack.resize(base);
}

void GameObject::Wake() {
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) {
    Component* c = components_[i].get();
    if (c->destroying_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
    }
    if (c->enabled_ && activeInHierarchy_ && !c->live_) {
      c->live_ = true;
      World::Get().MarkLive(c);
      c->OnEnable();
    }
  }
}

}  // namespace tw
