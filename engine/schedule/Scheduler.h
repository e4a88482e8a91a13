#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/schedule/Routine.h"

namespace tw {

class Component;

/// A member function of a component, erased to bytes so that calls can be scheduled and cancelled
/// by the function they name without any allocation.
struct CallKey {
  alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
  void (*thunk)(Component*, const CallKey&) = nullptr;
  bool operator==(const CallKey& o) const {
    return thunk == o.thunk && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
  }

  template <class T>
  static CallKey Of(void (T::*fn)()) {
    static_assert(sizeof(fn) <= sizeof(CallKey::bytes));
    CallKey k;
    std::memcpy(k.bytes, &fn, sizeof fn);
    k.thunk = [](Component* c, const CallKey& key) {
      void (T::*f)();
      std::memcpy(&f, key.bytes, sizeof f);
      (static_cast<T*>(c)->*f)();
    };
    return k;
  }
};

/// Scheduled calls and timed routines of every component. Calls run after a delay in game time,
/// never in the frame that scheduled them; routines resume when what they wait for has come.
/// While the time scale is 0 no scheduled call runs and no game-time wait ends.
class Scheduler {
 public:
  static Scheduler& Get();

  void Schedule(Component* owner, const CallKey& key, float delay);
  void Cancel(const Component* owner, const CallKey& key);
  void CancelAll(const Component* owner);
  bool IsScheduled(const Component* owner, const CallKey& key) const;

  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineId id) const;
  size_t RunningCount() const;

  /// One frame's work: due calls in the order they fall due, then routines in start order.
  void RunDueCalls();
  void ResumeRoutines();
  /// Drops everything (between tests, or on shutdown).
  void Clear();

 private:
  struct Call {
    Ref<Component> owner;
    const Component* ownerKey;
    CallKey key;
    double due;
    uint64_t frame;
    uint64_t seq;
    bool cancelled;
  };
  struct Running {
    Ref<Component> owner;
    const Component* ownerKey;
    Routine::Handle handle;
    uint64_t id;
    bool stop;
  };
  bool Ready(Running& r) const;
  void Finish(size_t index);
  bool IsCurrent(uint64_t id) const;

  std::vector<Call> calls_;
  std::vector<Call> due_;
  std::vector<Running> routines_;
  std::vector<uint64_t> running_;  // routines being resumed right now (nested starts stack up)
  uint64_t nextSeq_ = 1;
  uint64_t nextRoutine_ = 1;
};

}  // namespace tw
