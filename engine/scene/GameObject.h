#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace tw {

/// `dynamic_cast<T*>(c)` for a component, remembered per class: a cast that fails compares type
/// names level by level, and the answer for a class never changes. The game looks components up
/// every frame (the UI's layout walk most of all), so this keeps to one pointer compare a class.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);
  } else {
    struct Seen {
      const std::type_info* type;
      bool is;
    };
    constexpr int kKept = 32;
    thread_local Seen seen[kKept];
    thread_local int count = 0;
    if (c == nullptr) return nullptr;
    const std::type_info* type = &typeid(*c);
    for (int i = 0; i < count; ++i) {
      if (seen[i].type == type) return seen[i].is ? static_cast<T*>(c) : nullptr;
    }
    T* t = dynamic_cast<T*>(c);
    if (count < kKept) seen[count++] = {type, t != nullptr};
    return t;
  }
}

/// An object of the scene: name, tag, active flag, transform and components. Made with
/// `World::Create` or from a template (`Templates::Instantiate`); destroyed with `Destroy`, which
/// takes effect at the end of the frame. Owned by the World.
class GameObject final : public Object {
 public:
  GameObject();
  ~GameObject() override;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs Awake (first time) and OnEnable on the subtree's components; deactivating
  /// runs OnDisable, stops their routines and forgets their trigger contacts.
  void SetActive(bool active);
  /// True once Destroy has been called on this object or an ancestor.
  bool destroying() const { return destroying_; }
  bool surviveSceneChange() const { return survive_; }

  /// Adds a component and, on an active object, runs its Awake and OnEnable at once.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    Attach(std::move(c), nullptr, true);
    return raw;
  }
  /// Adds an already made component (templates use this). With `wake` false the lifecycle calls
  /// are left to the caller.
  Component* Attach(std::unique_ptr<Component> c, const std::string* typeName, bool wake);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
  }
  /// Searches this object, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
      if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    for (Transform* child : transform_.children()) {
      child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Called by Transform::SetParent.
  void OnParentChanged();

 private:
  friend class World;
  void RefreshActive(bool parentActive);
  void Wake();

  Transform transform_;
  std::string tag_ = "Untagged";
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  ///< false until the World adopts the object
  bool destroying_ = false;
  bool survive_ = false;
  bool adopted_ = false;
  bool removed_ = false;
};

}  // namespace tw
