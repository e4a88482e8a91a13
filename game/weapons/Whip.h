#pragma once
#include "game/weapons/Weapon.h"

/// The plain whip: every `cool` seconds one strike of lifetime `duration`, placed at the player.
/// No sound and no level table of its own (levels only count). The first strike comes `cool`
/// seconds after the weapon starts.
class Whip : public Weapon {
 public:
  static constexpr int kPoolSize = 2;
  int PoolSize() const override { return kPoolSize; }

  void Activate() override;
  /// Stops the cycle.
  void Deactivate() override;

 protected:
  void Start() override;
};
