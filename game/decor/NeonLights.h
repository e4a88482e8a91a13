#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

/// A row of neon lights chasing each other: each light's animation has eight states "light0" to
/// "light7", the same blink shifted by one step; the row gives its lights successive states
/// (0, 1, 2, ... with direction 1; 0, 7, 6, ... with -1), once, and they run on by themselves.
class NeonLights : public tw::Component {
 public:
  std::vector<tw::Ref<tw::GameObject>> lights;
  int animDirection = 1;
  TW_SETTINGS(lights, animDirection)

  /// The state digit of the light after one with digit k.
  static int NextDigit(int k, int direction) { return (((k + direction) % 8) + 8) % 8; }

 protected:
  void Start() override;
};
