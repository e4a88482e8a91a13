#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/TriggerPass.h"

namespace tw {

class CircleCollider;

/// Runs the trigger pass over every enabled collider on an active object, after the frame's
/// updates, and raises OnTriggerEnter on the components of both objects of each new pair, pair
/// after pair in a fixed order. A collider that the callbacks of an earlier contact of the same
/// frame switch off, deactivate or destroy takes part in no later contact of that frame.
///
/// Colliders on layers that do not meet are never paired: a game puts the colliders nobody
/// listens to among themselves (a crowd of enemies) on a layer that ignores itself. The layer
/// table is set up once, like component registration, and survives `Clear`.
class Physics {
 public:
  static Physics& Get();

  static constexpr int kLayerCount = static_cast<int>(LayerMatrix::kLayers);
  /// Makes colliders on layers `a` and `b` (either order; the same layer twice for a layer with
  /// itself) never pair, or pair again. Out-of-range layers are ignored. Takes effect at the
  /// next step; pairs the change ends leave silently.
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  /// True when colliders on `a` and `b` never pair (also for out-of-range layers).
  static bool GetIgnoreLayerCollision(int a, int b);
  /// Names a layer for templates. Layer 0 is "Default" unless renamed; an empty name unnames.
  static void SetLayerName(int layer, std::string_view name);
  /// The layer of that name, or -1.
  static int NameToLayer(std::string_view name);
  /// The name of a layer, or "" when it has none.
  static std::string LayerToName(int layer);
  /// Every layer meets every layer again and only layer 0 is named ("Default").
  static void ResetLayers();

  /// Colliders that exist, enabled or not: pools made at scene start count at once, so the
  /// working buffers are sized for the scene's peak before play gets there.
  static size_t ColliderPopulation();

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
  size_t reservedFor_ = 0;
  TriggerPass pass_;
  std::array<std::string, LayerMatrix::kLayers> layerNames_{"Default"};

  // Grows the buffers ahead of a population that has outgrown what they were sized for; once
  // a step, before the pass.
  void ReserveAhead();
};

}  // namespace tw
