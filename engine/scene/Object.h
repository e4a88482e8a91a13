#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tw {

/// A generation table: every live engine object holds a slot; destroying the object bumps the
/// slot's generation, so references taken earlier read as empty instead of dangling.
class Liveness {
 public:
  struct Id {
    uint32_t slot = 0;
    uint32_t generation = 0;
  };
  static Id Acquire();
  static void Release(Id id);
  static bool Alive(Id id) {
    return id.slot < generations().size() && generations()[id.slot] == id.generation;
  }

 private:
  static std::vector<uint32_t>& generations();
};

/// Base of GameObject and Component: a name and a liveness slot.
class Object {
 public:
  Object() : id_(Liveness::Acquire()) {}
  virtual ~Object() { Liveness::Release(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Liveness::Id liveId() const { return id_; }

 protected:
  std::string name_;

 private:
  Liveness::Id id_;
};

/// A weak reference to a GameObject or Component. It reads as empty once its target has been
/// destroyed (at the end of the frame in which Destroy was called), never dangles, and is cheap to
/// copy. Compare with `nullptr` or test it as a bool before use.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* target) { Reset(target); }  // NOLINT: references are made from raw pointers freely
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {  // NOLINT
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    if (target != nullptr) id_ = static_cast<const Object*>(target)->liveId();
  }
  T* Get() const { return ptr_ != nullptr && Liveness::Alive(id_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* o) const { return Get() == o; }

 private:
  T* ptr_ = nullptr;
  Liveness::Id id_;
};

}  // namespace tw
