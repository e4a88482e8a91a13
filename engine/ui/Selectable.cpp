/*
 * Turns press, submit and focus state into a tint on the target graphic, plus a sprite swap for
 * buttons. Pointer calls and OnSubmit record the state; UISystem later calls ApplyLook to show it.
 * Enabling registers the widget there, and disabling undoes both registration and look.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace tw {

void Selectable::Select() { UISystem::SetFocus(this); }
bool Selectable::IsFocused() const { return UISystem::Focused() == this; }

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return gameObject().GetComponent<Graphic>();
}

RectTransform* Selectable::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Selectable::OnPointerDown(const PointerEvent&) {
  if (IsInteractable()) pressed_ = true;
}

// Clears without asking IsInteractable, so a widget made non-interactable mid-press does not stay
// pressed.
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }

Color Selectable::StateColor() const {
  if (!interactable) return disabledColor;
  if (ShowsPressed()) return pressedColor;
  if (IsFocused() && UISystem::FocusVisible()) return selectedColor;
  return normalColor;
}

void Selectable::ApplyLook() {
  if (Graphic* g = target()) g->SetStateTint(StateColor());
}

void Selectable::OnEnable() { UISystem::AddSelectable(this); }

void Selectable::OnDisable() {
  pressed_ = false;
  flashFrames_ = 0;
  UISystem::RemoveSelectable(this);
  // Once unlisted, the widget gets no more ApplyLook calls from UISystem, so the tint is reset
  // here.
  if (Graphic* g = target()) g->SetStateTint(Color::White());
}

namespace {
Button::PressFilter pressFilter = nullptr;
}  // namespace

void Button::SetPressFilter(PressFilter filter) { pressFilter = filter; }

void Button::Press() {
  if (!IsInteractable()) return;
  // One filter serves all buttons; returning false drops the click.
  if (pressFilter != nullptr && !pressFilter(*this)) return;
  onClick.Invoke();
}

void Button::ApplyLook() {
  Selectable::ApplyLook();
  if (pressedSprite == nullptr) return;
  if (auto* image = dynamic_cast<Image*>(target())) image->SetOverrideSprite(ShowsPressed() ? pressedSprite : nullptr);
}

void Button::OnDisable() {
  Selectable::OnDisable();
  if (auto* image = dynamic_cast<Image*>(target())) image->SetOverrideSprite(nullptr);
}

void Button::OnSubmit() {
  if (!IsInteractable()) return;
  // Set before Press, so if a listener disables the button, OnDisable still zeroes it.
  // ProcessInput counts down before its last ApplyLook: 6 looks pressed for six passes.
  flashFrames_ = 6;
  Press();
}

}  // namespace tw
