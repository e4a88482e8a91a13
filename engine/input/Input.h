#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/KeyBindings.h"

namespace tw {

/// Directions for moving focus between buttons (d-pad, arrow keys with a focused button).
enum class NavDirection : uint8_t { None, Left, Right, Up, Down };

/// What the backends write each frame: they call BeginFrame, then the event setters.
class InputState {
 public:
  void BeginFrame();
  void SetKey(Key key, bool down);
  /// Analog axes from game controllers, already past their dead zone, each in [-1, 1].
  void SetControllerAxes(float horizontal, float vertical) {
    padH_ = horizontal;
    padV_ = vertical;
  }
  /// Pointer in canvas units (1920 x 1080 reference, origin bottom-left, y up).
  void PointerPress(Vector2 p);
  void PointerMove(Vector2 p) { pointer_ = p; }
  void PointerRelease(Vector2 p);
  void Scroll(float amount) { scroll_ += amount; }
  void Back() { back_ = true; }
  void Navigate(NavDirection d) { nav_ = d; }
  void Submit() { submit_ = true; }
  /// A controller's Start (Options): pauses a run; elsewhere it is a back press too.
  void Pause() { pause_ = true; }
  /// A controller went away this frame.
  void PadDisconnected() { padLost_ = true; }
  void SetPadFamily(PadFamily f);

 private:
  friend class Input;
  std::array<bool, static_cast<size_t>(Key::Count)> held_{};
  std::array<bool, static_cast<size_t>(Key::Count)> pressed_{};
  std::array<bool, static_cast<size_t>(Key::Count)> released_{};
  float padH_ = 0, padV_ = 0;
  Vector2 pointer_;
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  float scroll_ = 0;
  bool back_ = false, submit_ = false, pause_ = false, padLost_ = false;
  NavDirection nav_ = NavDirection::None;
  PadFamily padFamily_ = PadFamily::None;
};

/// Input as the game reads it.
class Input {
 public:
  static InputState& State();

  /// "Horizontal" (left/right arrows, the keys bound to moving left and right, controller left
  /// stick and d-pad) and "Vertical" (down/up arrows, ...), each in [-1, 1]. Other names read 0.
  static float GetAxis(std::string_view name);
  static bool GetKey(Key k) { return State().held_[Index(k)]; }
  static bool GetKeyDown(Key k) { return State().pressed_[Index(k)]; }
  static bool GetKeyUp(Key k) { return State().released_[Index(k)]; }
  /// The escape/back key went down this frame (Escape, the key bound to Back, a controller's
  /// Start or B, a phone's back).
  static bool BackPressed() { return State().back_ || State().pause_ || GetKeyDown(Key::Escape) || ActionDown(Action::Back); }
  /// A run's pause key went down this frame (Escape, the key bound to Pause, a controller's Start).
  static bool PausePressed() { return State().pause_ || GetKeyDown(Key::Escape) || ActionDown(Action::Pause); }
  /// The key bound to `a` is held / went down this frame.
  static bool ActionHeld(Action a) { return GetKey(Bindings().Get(a)); }
  static bool ActionDown(Action a) { return GetKeyDown(Bindings().Get(a)); }
  /// The keys the actions are bound to now.
  static const KeyBindings& Bindings();
  static void SetBindings(const KeyBindings& b);
  /// Rises with every change of the bindings or of the controller family (for labels to follow).
  static uint32_t LabelsVersion();
  /// A controller was disconnected this frame.
  static bool PadDisconnected() { return State().padLost_; }
  static PadFamily ConnectedPadFamily() { return State().padFamily_; }

  static bool PointerDown() { return State().pointerDown_; }  ///< went down this frame
  static bool PointerHeld() { return State().pointerHeld_; }
  static bool PointerUp() { return State().pointerUp_; }      ///< came up this frame
  static Vector2 PointerPosition() { return State().pointer_; }
  static float ScrollDelta() { return State().scroll_; }
  static NavDirection Navigation() { return State().nav_; }
  /// The controllers' stick (or d-pad held), past its dead zone, each axis in [-1, 1].
  static Vector2 PadAxes() { return {State().padH_, State().padV_}; }
  /// A controller's A (or Enter/Space) this frame: press the focused button.
  static bool SubmitPressed() { return State().submit_ || GetKeyDown(Key::Enter) || ActionDown(Action::Confirm); }

 private:
  static size_t Index(Key k) { return static_cast<size_t>(k); }
};

}  // namespace tw
