#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

/// A scene load in the background. Progress climbs to 0.9 while the scene's preparation steps
/// run (one a frame); with `allowSceneActivation` false it holds there, and once allowed the scene
/// replaces the current one at the end of that frame and `isDone` turns true.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  /// Why the load failed (a preparation step gave up); empty while it goes well. A failed load
  /// is done and never activates.
  std::string error;
};

/// Scenes by name. A scene is a function that makes its objects (usually from a template) plus
/// optional preparation steps (loading what it needs) that a background load spreads over frames.
class SceneManager {
 public:
  using Builder = std::function<void()>;
  static void Register(const std::string& name, Builder build, std::vector<Builder> prepare = {});
  static bool Exists(std::string_view name);

  /// Replaces every object except those marked to survive, at the end of this frame.
  static void LoadScene(std::string_view name);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  /// Called by a preparation step that cannot go on: the background load it belongs to ends as
  /// failed with this reason. Outside a preparation step it does nothing.
  static void FailLoad(std::string reason);
  /// The scene loaded last ("" before any).
  static const std::string& ActiveScene();
  /// The scene that was active before the current one ("" when the program started on it).
  static const std::string& PreviousScene();
  /// Back out of the current scene: to the one before it, or, when the program started on this
  /// one, end the program (the engine's quit request).
  static void LeaveScene();
  /// Advances background loads; called by the engine once a frame.
  static void Update();
  static void Clear();
};

}  // namespace tw
