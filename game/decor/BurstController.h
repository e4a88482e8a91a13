#pragma once
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

/// Makes its particle systems puff now and then: every 4 s (2 s before and 2 s after each puff)
/// each emits one particle and plays.
class BurstController : public tw::Component {
 public:
  std::vector<tw::Ref<tw::ParticleSystem>> particleSystems;
  TW_SETTINGS(particleSystems)

  /// Puffs so far.
  int bursts = 0;

 protected:
  void Start() override;

 private:
  tw::Routine Puff();
};
