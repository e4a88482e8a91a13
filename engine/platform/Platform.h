#pragma once

namespace tw {

/// The device side of the engine: a backend collects input, keeps the clock and draws frames.
/// The headless backend steps a fixed 1/60 s and draws nothing; the SDL backend opens a window.
class Platform {
 public:
  virtual ~Platform() = default;
  /// Seconds of real time the coming frame covers (already clamped by the backend).
  virtual float FrameSeconds() = 0;
  /// Collects this frame's input into Input::State() (after it has been reset for the frame).
  virtual void PollEvents() = 0;
  /// Draws the frame that has just been simulated.
  virtual void Present() = 0;
  /// True once the user has asked to quit (window closed).
  virtual bool QuitRequested() const = 0;
  virtual bool IsHeadless() const = 0;
};

}  // namespace tw
