#pragma once
#include <string>

#include "engine/scene/Template.h"

namespace app {

/// Why `scene` cannot be built ("" when it can). The game's scenes are built from the template of
/// their name (the gallery and the engine's demonstration are drawn in code and have none), and a
/// run needs its template; one that is missing or does not read would play, or show, an empty
/// scene: a run of nothing, ended as if it had been played.
inline std::string SceneProblem(const std::string& scene) {
  const bool fromTemplate = tw::Templates::Exists(scene) || scene == "GameScene";
  if (!fromTemplate || tw::Templates::Find(scene) != nullptr) return {};
  return "the scene \"" + scene + "\" cannot be built: its template " +
         (tw::Templates::Exists(scene) ? "does not read (see the error above)" : "is missing");
}

}  // namespace app
