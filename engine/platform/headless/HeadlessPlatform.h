#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace tw {

/// The backend for tests and the simulator: a fixed 1/60 s step, no display, no sound device.
/// Input comes from a script of timed events, so tests can press keys and drag.
class HeadlessPlatform : public Platform {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  struct Event {
    enum class Kind : uint8_t { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Axes, Back, Submit,
                                Navigate, Scroll, Pause, PadLost, PadFamily };
    uint64_t frame = 0;  ///< applied at the start of this frame (Time::frameCount)
    Kind kind = Kind::KeyDown;
    Key key = Key::Count;
    Vector2 point;       ///< pointer position, or axes (x, y), or scroll in x
    NavDirection direction = NavDirection::None;
    tw::PadFamily family = tw::PadFamily::None;  ///< the pad that arrived (PadFamily)
  };

  float FrameSeconds() override { return frameSeconds_ > 0 ? frameSeconds_ : kStep; }
  /// Frames of `seconds` of real time, stepped in fixed slices as a window is (0: one slice a
  /// frame, the default).
  void SetFrameSeconds(float seconds) { frameSeconds_ = seconds; }
  bool FixedStep() const override { return frameSeconds_ > 0; }
  void PollEvents() override;
  void Present() override { ++presented_; }
  bool QuitRequested() const override { return false; }
  bool IsHeadless() const override { return true; }

  /// Queues an event for a frame (events of past frames apply at the next poll).
  void Push(const Event& e);
  /// Parses a script: one event a line, "FRAME key down|up NAME", "FRAME pointer down|move|up X Y",
  /// "FRAME axes X Y", "FRAME back", "FRAME submit", "FRAME nav left|right|up|down",
  /// "FRAME scroll N", "FRAME pause" (a controller's Start), "FRAME pad lost|xbox|playstation".
  /// Lines starting with '#' are comments. A line with a word too many or too few, a frame that is
  /// not a whole number from 0, an axis outside [-1, 1] or a number that is not finite is bad:
  /// it is logged with its number (and the line, cut and escaped) and left out, the rest is kept,
  /// and the result is false.
  bool LoadScript(const std::string& text);
  uint64_t presentedFrames() const { return presented_; }
  /// True while scripted events are still to come.
  bool HasPendingEvents() const { return next_ < script_.size(); }

 private:
  std::vector<Event> script_;  ///< in frame order; events before next_ have been applied
  size_t next_ = 0;
  uint64_t presented_ = 0;
  float frameSeconds_ = 0;
};

}  // namespace tw
