#pragma once
#include <cmath>

#include "engine/physics/CircleCollider.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace strikes_test {

/// A quiet run in which one strike, bomb or bouncing weapon is taken from its shipped template.
class Strikes : public closerange_test::CloseRange {
 protected:
  /// Runs frames until `count` launches have been seen (at most `limit` frames).
  static void Until(Watcher& watch, size_t count, int limit = 900) {
    for (int i = 0; i < limit && watch.launches.size() < count; ++i) watch.Frame();
  }

  static tw::Vector3 PlayerAt() { return ThePlayer().transform().position(); }

  static float Distance(tw::Vector3 a, tw::Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

  /// The projectile's collider is on: it hurts.
  static bool Hurting(const tw::GameObject* o) {
    const auto* p = o->GetComponent<Projectile>();
    return p != nullptr && p->collider() != nullptr && p->collider()->enabled();
  }
};

}  // namespace strikes_test
