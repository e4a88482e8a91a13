#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// The root of a UI tree: a 1920 x 1080 reference rectangle (origin bottom-left, y up) that the
/// backend scales to the window, letterboxed to 16:9. Its objects are drawn over the world,
/// canvas after canvas by `sortingOrder` (then creation order), each in hierarchy order. A Canvas
/// inside another canvas's tree is part of that tree. The first canvas to update in a frame runs
/// the UI's pointer, focus and navigation pass for all of them.
class Canvas : public Component {
 public:
  static constexpr float kWidth = 1920;
  static constexpr float kHeight = 1080;

  int sortingOrder = 0;
  /// The arrow keys move the UI focus while this canvas is shown, even before anything has the
  /// focus (menus and panels; the run's own HUD leaves them to the character).
  bool keyNavigation = false;
  TW_SETTINGS(sortingOrder, keyNavigation)

  uint64_t creationOrder() const { return creationOrder_; }
  Canvas();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  uint64_t creationOrder_;
};

}  // namespace tw
