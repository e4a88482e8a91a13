#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"

namespace tw {

/// Owns every GameObject, runs the lifecycle calls and the per-frame update pass, and applies
/// destruction at the end of the frame. One World for the whole program.
class World {
 public:
  static World& Get();

  /// Makes an active object; with a parent it is placed at the parent's origin.
  GameObject* Create(std::string name, Transform* parent = nullptr);
  /// Takes a tree that was built without lifecycle calls (a template being instantiated) and
  /// runs Awake and OnEnable on it, parents before children.
  void Adopt(GameObject* root);
  /// Makes an object the World owns but has not adopted yet (templates build trees with it).
  GameObject* CreateDetached(std::string name);

  /// Marks the object and its subtree for destruction at the end of the frame.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  /// Root objects so marked are kept when a scene is loaded.
  void DontDestroyOnLoad(GameObject* object);

  /// The first active object with this name or tag, in creation order.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  /// The first live component of this type on an active object.
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& o : objects_) {
      if (!o->activeInHierarchy() || o->destroying()) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  size_t ObjectCount() const { return objects_.size(); }
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

  /// Start for components not yet started, then Update for all, in creation order.
  void UpdatePass();
  void LateUpdatePass();
  /// Applies pending destruction (OnDisable, OnDestroy, removal) and then a pending scene load.
  void Flush();
  /// Destroys every object now (shutdown, or between tests).
  void Clear();

  /// Runs `fn` in the flush, after destruction: the scene loader uses it.
  void AtFlush(std::function<void()> fn) { atFlush_.push_back(std::move(fn)); }

 private:
  friend class GameObject;
  friend class Component;
  void Register(Component* c);
  /// Called when a component becomes active and enabled, so the passes look at it again.
  void MarkLive(Component* c);
  void FlushOnce();
  void Teardown(GameObject* o);
  void TeardownComponent(Component* c);
  static void MarkAdoptedTree(GameObject* o);
  static void MarkDestroyingTree(GameObject* o);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> order_;  // creation order
  // Bit sets beside order_, one bit a component: what the passes know of it without reaching
  // into it (most components are pooled and switched off, and visiting each one each frame is a
  // cache miss). A live bit may be stale-set (checked against the component, then cleared) but
  // is never clear for a live component.
  struct PassBits {
    std::vector<uint64_t> live, started, noUpdate, noLateUpdate;
  };
  PassBits passBits_;
  bool startPending_ = false;  ///< a component became live before its Start ran
  enum class Pass { Start, Update, LateUpdate };
  /// The first index from `i` on (below `count`) that the pass has to look at.
  size_t NextInPass(size_t i, size_t count, Pass pass) const;
  std::vector<Ref<GameObject>> pendingObjects_;
  std::vector<Ref<Component>> pendingComponents_;
  std::vector<std::function<void()>> atFlush_;
  // Flush scratch, kept between frames.
  std::vector<Ref<Component>> batchComponents_, doomedComponents_;
  std::vector<Ref<GameObject>> batchObjects_;
  std::vector<GameObject*> doomedRoots_;
  uint64_t teardowns_ = 0;  ///< counts objects and components torn down, to see when a sweep settles
};

inline void Destroy(GameObject* o) { World::Get().Destroy(o); }
inline void Destroy(Component* c) { World::Get().Destroy(c); }

}  // namespace tw
