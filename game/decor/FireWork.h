#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/scene/Template.h"

/// A firework launcher for the front end: sends a shell (a template carrying `OneFire`) from a
/// random point every 0.2 to 1 s of real time, so it goes on while the game's time scale is 0.
/// Shells are placed in the launcher's own units: x from -900 to -201 or 200 to 899 (never near
/// the middle, where the screen's buttons are), y from -100 to 99. Give the launcher a scale
/// that fits those units to the screen (1/60 makes them canvas units).
class FireWork : public tw::Component {
 public:
  std::vector<tw::TemplateRef> shellPrefabs;
  TW_SETTINGS(shellPrefabs)

  /// Where the launcher puts a shell for a draw a in [-700, 700).
  static float ShellX(int a) { return static_cast<float>(a < 0 ? a - 200 : a + 200); }

 protected:
  void Start() override;

 private:
  tw::Routine Launch();
};
