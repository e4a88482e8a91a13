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
  // Children may be re-parented by the callbacks, so walk a copy; pooled objects are switched on
  // and off all through play, so the copy stays off the heap for any usual number of children.
  const std::vector<Transform*>& children = transform_.children();
  constexpr size_t kInline = 32;
  Transform* inlineKids[kInline];
  std::vector<Transform*> manyKids;
  Transform** kids = inlineKids;
  const size_t count = children.size();
  if (count > kInline) {
    manyKids = children;
    kids = manyKids.data();
  } else {
    std::copy(children.begin(), children.end(), inlineKids);
  }
  for (size_t i = 0; i < count; ++i) {
    if (kids[i]->parent() == &transform_) kids[i]->gameObject().RefreshActive(activeInHierarchy_);
  }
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
