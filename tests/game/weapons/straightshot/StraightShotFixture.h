#pragma once
#include <cmath>
#include <vector>

#include "game/weapons/DirectionalProjectile.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace straightshot_test {

/// A quiet run in which one straight-shot weapon is taken from its shipped template.
class StraightShot : public closerange_test::CloseRange {
 protected:
  /// The flight angle of a launched projectile in degrees, folded into [0, 360).
  static float Degrees(const tw::GameObject* o) {
    const auto* d = o->GetComponent<DirectionalProjectile>();
    EXPECT_NE(d, nullptr);
    if (d == nullptr) return -1;
    float a = d->angle() * 180.0f / tw::kPi;
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a > 359.999f) a = 0;
    return a;
  }

  /// Runs frames until `count` launches have been seen (at most `limit` frames).
  static void Until(Watcher& watch, size_t count, int limit = 600) {
    for (int i = 0; i < limit && watch.launches.size() < count; ++i) watch.Frame();
  }
};

}  // namespace straightshot_test
