#pragma once
#include "game/weapons/Weapon.h"

/// The plain lightning circle: every `cool` seconds one circle of lifetime `duration` round the
/// player, without chaining, sound or level table (levels only count). The first circle comes
/// `cool` seconds after the weapon starts.
class Aura : public Weapon {
 public:
  static constexpr int kPoolSize = 2;
  int PoolSize() const override { return kPoolSize; }

  void Activate() override;
  /// Stops the cycle.
  void Deactivate() override;

 protected:
  void Start() override;
};
