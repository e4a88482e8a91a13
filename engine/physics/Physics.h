#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/TriggerPass.h"

namespace tw {

class CircleCollider;

/// Runs the trigger pass over every enabled collider on an active object, after the frame's
/// updates, and raises OnTriggerEnter on the components of both objects of each new pair, pair
/// after pair in a fixed order. A collider that the callbacks of an earlier contact of the same
/// frame switch off, deactivate or destroy takes part in no later contact of that frame.
class Physics {
 public:
  static Physics& Get();

  void Add(CircleCollider* c);
  void Remove(CircleCollider* c);
  void Step();
  void Clear();
  size_t ColliderCount() const { return count_; }
  /// Pairs overlapping as of the last step.
  size_t PairCount() const { return pass_.Pairs().size(); }
  /// True when the two colliders overlapped at the last step and both are still enabled.
  bool Touching(const CircleCollider* a, const CircleCollider* b) const;
  /// The colliders overlapping `c`, as of the last step.
  void Overlapping(const CircleCollider* c, std::vector<CircleCollider*>& out) const;

 private:
  std::vector<CircleCollider*> slots_;
  struct Stepped {
    CircleCollider* collider;
    uint32_t enables;
  };
  std::vector<Stepped> stepped_;  // slots_ as the last pass saw them
  std::vector<uint32_t> free_;
  std::vector<TriggerProxy> proxies_;
  std::vector<TriggerPair> newPairs_;
  size_t count_ = 0;
  TriggerPass pass_;
};

}  // namespace tw
