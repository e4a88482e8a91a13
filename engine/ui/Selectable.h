#pragma once
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace tw {

class RectTransform;

/// Base of the widgets that can be pressed and focused (buttons, sliders). Its look is a tint of
/// `targetGraphic` (the Graphic of its own object by default): normal, pressed, focused or
/// disabled. Focus comes from the d-pad or arrow keys (see UISystem) and from Select.
class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.72f, 0.72f, 0.72f, 1};
  Color selectedColor{1, 0.92f, 0.6f, 1};
  Color disabledColor{0.55f, 0.55f, 0.55f, 0.75f};
  TW_SETTINGS(interactable, targetGraphic, normalColor, pressedColor, selectedColor, disabledColor)

  /// Interactable, enabled and on an active object.
  bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  /// Gives this widget the focus.
  void Select();
  bool IsFocused() const;
  bool IsPressed() const { return pressed_; }
  Graphic* target() const;
  RectTransform* rectTransform() const;

  /// A controller's A or Enter while focused.
  virtual void OnSubmit() {}
  /// A direction while focused; true when the widget used it itself (a slider's left and right),
  /// false to let focus move.
  virtual bool OnNavigate(NavDirection) { return false; }

  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;
  void OnPointerCancel() override { pressed_ = false; }

  /// The tint for the current state (applied by the UI pass).
  Color StateColor() const;
  /// Shows the current state on the target graphic (the UI pass calls it every frame).
  virtual void ApplyLook();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Held by the pointer, or just submitted.
  bool ShowsPressed() const { return interactable && (pressed_ || flashFrames_ > 0); }
  bool pressed_ = false;
  int flashFrames_ = 0;  ///< frames left of a pressed look after a submit
  friend class UISystem;
};

}  // namespace tw
