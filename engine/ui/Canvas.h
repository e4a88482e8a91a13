#pragma once
#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"

namespace tw {

/// The root of a UI tree: a rectangle (origin bottom-left, y up) as large as the screen, in canvas
/// units. At a UI scale of 100 % a canvas unit is a screen unit (see Screen: at least 1920 x 1080,
/// more along the screen's longer side); at other scales the canvas is the screen divided by the
/// scale, so its widgets are drawn that much larger or smaller. Above 100 % a canvas grows its
/// widgets only as far as `minSize` (the room its layout needs) still fits the screen. Its objects are drawn over the world,
/// canvas after canvas by `sortingOrder` (then creation order), each in hierarchy order. A Canvas
/// inside another canvas's tree is part of that tree. The first canvas to update in a frame runs
/// the UI's pointer, focus and navigation pass for all of them.
class Canvas : public Component {
 public:
  static constexpr float kWidth = Screen::kReferenceWidth;
  static constexpr float kHeight = Screen::kReferenceHeight;

  int sortingOrder = 0;
  /// The arrow keys move the UI focus while this canvas is shown, even before anything has the
  /// focus (menus and panels; the run's own HUD leaves them to the character).
  bool keyNavigation = false;
  /// The smallest rectangle, in canvas units, that this canvas's layout reads well in: a UI
  /// scale above 100 % stops where the canvas would become smaller than this.
  Vector2 minSize{kWidth, kHeight};
  /// False for a canvas whose widgets follow the world (damage numbers) and so may stand
  /// anywhere, partly off the screen too: the layout check passes over it.
  bool checkLayout = true;
  TW_SETTINGS(sortingOrder, keyNavigation, minSize, checkLayout)

  /// Screen units per canvas unit at the current screen and UI scale.
  float UnitScale() const;
  /// This canvas's own rectangle in canvas units (origin at the screen's lower-left corner).
  Vector2 Size() const;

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
