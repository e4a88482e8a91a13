#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Settings.h"
#include "engine/ui/PointerHandler.h"

namespace tw {

class RectTransform;

/// An on-screen joystick for touch screens (and the mouse). Its object's rectangle is the area
/// that listens (give it an Image, transparent if need be, so that it catches the pointer). When
/// the pointer goes down inside the area, `background` appears centred there; the `handle` (a
/// child of the background) follows the pointer up to `handleRange` times the background's
/// radius, and Horizontal/Vertical report the deflection in [-1, 1] on each axis, partial
/// deflection giving partial values. Below `deadZone` (a fraction of the radius) it reads 0. On
/// release the values return to 0 and the background hides (unless `hideOnRelease` is off, in
/// which case it goes back to where it was). A fixed stick (`floating` off) stays where it was
/// placed and always shows: a press anywhere in the area pushes it from its own centre.
class Joystick : public Component, public PointerHandler {
 public:
  Ref<RectTransform> background;
  Ref<RectTransform> handle;
  float handleRange = 1;
  float deadZone = 0;
  bool hideOnRelease = true;
  bool floating = true;
  TW_SETTINGS(background, handle, handleRange, deadZone, hideOnRelease, floating)

  /// Switches between floating and fixed at once (a fixed stick goes back to its place and shows).
  void SetFloating(bool on);

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vector2 Direction() const { return input_; }
  bool IsHeld() const { return held_; }

  bool WantsDrag() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerCancel() override { Release(); }

 protected:
  void Start() override;
  void OnDisable() override {
    held_ = false;
    input_ = {};
  }

 private:
  void Follow(Vector2 pointer);
  void Release();
  float Radius() const;
  void KeepRestPosition();
  /// The background's centre on the canvas now.
  Vector2 BackgroundCentre() const;
  Vector2 input_;
  Vector2 centre_;  ///< canvas units
  Vector2 restPosition_;
  bool held_ = false;
  bool restKnown_ = false;
};

}  // namespace tw
