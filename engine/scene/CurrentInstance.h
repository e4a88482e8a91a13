#pragma once
#include "engine/scene/Object.h"

namespace tw {

/// One instance of T named the current one for as long as an owner object lives. A scene's
/// driver derives its narrow interfaces from it and names itself current when it starts; readers
/// ask Current() and find null before that and once the owner is gone with its scene, never a
/// dangling pointer. Derive as `class X : public CurrentInstance<X>`: each X has its own slot.
template <class T>
class CurrentInstance {
 public:
  /// The current instance, or null when none was named or its owner is gone.
  static T* Current() { return current_ != nullptr && Liveness::Alive(owner_) ? current_ : nullptr; }
  /// Names `instance` the current one for as long as `owner` lives.
  static void SetCurrent(T* instance, const Object& owner) {
    current_ = instance;
    owner_ = owner.liveId();
  }

 protected:
  CurrentInstance() = default;
  ~CurrentInstance() = default;

 private:
  static inline T* current_ = nullptr;
  static inline Liveness::Id owner_;
};

}  // namespace tw
