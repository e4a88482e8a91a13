#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Settings.h"

/// A front-end button that leads to another scene: on press (and, with `backKey`, on the back
/// key) it plays `sound` through the scene's effect player, applies its `select` step and loads
/// `scene` after `delay` seconds (at once when 0).
///
/// `select` carries a selection into the next scene: "character" keeps the chosen character or
/// takes today's default one, "normal" and "hard" choose the map (the chosen one, or the default)
/// in that mode. Empty: nothing is chosen.
class SceneLink : public tw::Component {
 public:
  tw::Ref<tw::GameObject> button;
  std::string scene;
  float delay = 0;
  std::string sound;
  bool backKey = false;
  std::string select;
  TW_SETTINGS(button, scene, delay, sound, backKey, select)

  /// The character and map a run starts with when nothing was chosen yet.
  static constexpr const char* kDefaultCharacter = "Priestess";
  static constexpr const char* kDefaultMap = "Moor";

  void Follow();

 protected:
  void Start() override;
  void Update() override;

 private:
  void LoadTarget();
  bool followed_ = false;
};
