/*
 * Turns the backends' events into per-frame input state and combines keys, bindings and controller
 * axes into what the game reads. BeginFrame has to run before a frame's events arrive, since it
 * wipes the one-frame flags they set. One InputState and one set of bindings serve the whole
 * program.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace tw {

// Held keys, the held pointer, its position and the controller axes carry over, as they last until
// an event changes them.
void InputState::BeginFrame() {
  pressed_.fill(false);
  released_.fill(false);
  pointerDown_ = pointerUp_ = false;
  scroll_ = 0;
  back_ = submit_ = pause_ = padLost_ = false;
  nav_ = NavDirection::None;
}

void InputState::SetKey(Key key, bool down) {
  const size_t i = static_cast<size_t>(key);
  // A repeated report of the same state is no new press. A key that goes down and up within one
  // frame sets both flags.
  if (held_[i] == down) return;
  held_[i] = down;
  (down ? pressed_ : released_)[i] = true;
}

void InputState::PointerPress(Vector2 p) {
  pointer_ = p;
  if (!pointerHeld_) pointerDown_ = true;
  pointerHeld_ = true;
}

void InputState::PointerRelease(Vector2 p) {
  pointer_ = p;
  if (pointerHeld_) pointerUp_ = true;
  pointerHeld_ = false;
}

namespace {
KeyBindings& LiveBindings() {
  static KeyBindings bindings;
  return bindings;
}
uint32_t labelsVersion = 1;
}  // namespace

void InputState::SetPadFamily(PadFamily f) {
  // Labels name controller buttons by family, so a new family makes them outdated.
  if (f != padFamily_) ++labelsVersion;
  padFamily_ = f;
}

const KeyBindings& Input::Bindings() { return LiveBindings(); }

void Input::SetBindings(const KeyBindings& b) {
  if (b == LiveBindings()) return;
  LiveBindings() = b;
  ++labelsVersion;
}

uint32_t Input::LabelsVersion() { return labelsVersion; }

InputState& Input::State() {
  static InputState state;
  return state;
}

float Input::GetAxis(std::string_view name) {
  const InputState& s = State();
  float keys = 0, pad = 0;
  if (name == "Horizontal") {
    keys = (GetKey(Key::Right) || ActionHeld(Action::MoveRight) ? 1.0f : 0.0f) -
           (GetKey(Key::Left) || ActionHeld(Action::MoveLeft) ? 1.0f : 0.0f);
    pad = s.padH_;
  } else if (name == "Vertical") {
    keys = (GetKey(Key::Up) || ActionHeld(Action::MoveUp) ? 1.0f : 0.0f) -
           (GetKey(Key::Down) || ActionHeld(Action::MoveDown) ? 1.0f : 0.0f);
    pad = s.padV_;
  } else {
    return 0;
  }
  // Opposite keys cancel out; a held key plus a stick at 0.5 gives 1.5, cut to 1.
  return std::clamp(keys + pad, -1.0f, 1.0f);
}

}  // namespace tw
