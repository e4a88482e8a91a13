#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

/// A scripted player for headless runs. With `wander` it steers through the controller axes, one
/// leg at a time: a random heading held for a second or a few, now and then at half deflection
/// or standing still. Every draw goes through the engine's generator, so a seed replays the same
/// walk. With `invincible` the run's player ignores damage, so a whole run's load can be measured.
class SimBot : public tw::Component {
 public:
  bool wander = true;
  bool invincible = false;
  TW_SETTINGS(wander, invincible)

  /// The deflection it holds now.
  tw::Vector2 axes() const { return axes_; }

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  void NextLeg();
  tw::Vector2 axes_;
  float legLeft_ = 0;
};
