#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Object.h"
#include "engine/schedule/Scheduler.h"

namespace tw {

class GameObject;
class Transform;
class CircleCollider;
class SettingsReader;

/// A behaviour attached to a GameObject. Lifecycle calls, in order:
///  Awake      once, when the object is first active in the hierarchy (after its whole template
///             tree has been built and its references resolved);
///  OnEnable   each time it becomes active and enabled;
///  Start      once, before its first Update, only once it is active and enabled;
///  Update     every frame while active and enabled, in creation order;
///  LateUpdate every frame after all Updates and tweens;
///  OnDisable  each time it stops being active and enabled (also before destruction);
///  OnDestroy  once, when destroyed at the end of a frame (only if Awake ran).
/// OnTriggerEnter is raised for each new overlap of a collider of this object with another.
/// Components are owned by their GameObject and are not copyable.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  /// Reads the template settings (the public fields). Components list their fields with
  /// TW_SETTINGS(...) in the class body; see engine/scene/Settings.h.
  virtual void ReadSettings(SettingsReader&) {}
  /// The registered type name ("SpriteRenderer"); set by the component registry.
  const std::string& typeName() const { return *typeName_; }

  /// Runs `fn` after `delay` seconds of game time (never in this frame).
  template <class T>
  void Invoke(void (T::*fn)(), float delay) {
    Scheduler::Get().Schedule(this, CallKey::Of(fn), delay);
  }
  template <class T>
  void CancelInvoke(void (T::*fn)()) {
    Scheduler::Get().Cancel(this, CallKey::Of(fn));
  }
  void CancelInvoke() { Scheduler::Get().CancelAll(this); }
  template <class T>
  bool IsInvoking(void (T::*fn)()) const {
    return Scheduler::Get().IsScheduled(this, CallKey::Of(fn));
  }

  /// Starts a timed routine owned by this component: it runs at once up to its first wait.
  RoutineId StartCoroutine(Routine routine) { return Scheduler::Get().Start(this, std::move(routine)); }
  void StopCoroutine(RoutineId id) { Scheduler::Get().Stop(id); }
  void StopAllCoroutines() { Scheduler::Get().StopAll(this); }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults only note that the class has nothing to do each frame, so the World's passes
  // can pass it by from then on.
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(CircleCollider& /*other*/) {}

 private:
  friend class GameObject;
  friend class World;
  friend class Physics;

  GameObject* gameObject_ = nullptr;
  const std::string* typeName_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  ///< OnEnable has run and OnDisable has not (active and enabled)
  bool destroying_ = false;
  bool tornDown_ = false;
  bool noUpdate_ = false;      ///< the class keeps the default Update (found at its first call)
  bool noLateUpdate_ = false;  ///< likewise for LateUpdate
  uint32_t orderIndex_ = 0;    ///< where the World keeps it in creation order
};

}  // namespace tw
