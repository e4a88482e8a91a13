#pragma once

namespace tw {

/// How the window fills the screen.
enum class DisplayMode : int { Windowed = 0, Borderless = 1, Exclusive = 2 };

/// What a player chooses of the display; a backend without a window ignores it.
struct DisplayOptions {
  DisplayMode mode = DisplayMode::Windowed;
  bool vsync = true;
  /// Frames a second at most; 0 for no cap.
  int frameCap = 0;
};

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
  /// True when the game steps in fixed 1/60 s slices whatever the frame rate: a frame that covers
  /// more real time runs several steps before drawing, one that covers less runs none.
  virtual bool FixedStep() const { return false; }
  /// Waits (sleeping, not spinning) about `seconds` when a frame came too soon for a step.
  virtual void Wait(double seconds) { (void)seconds; }
  /// Applies the display choices (a window backend: at once).
  virtual void SetDisplay(const DisplayOptions& options) { (void)options; }
  /// The window's size in screen points while it is windowed; false without a window.
  virtual bool WindowedSize(int& width, int& height) const {
    (void)width;
    (void)height;
    return false;
  }
  /// Where the window's top-left corner is (or was, before full screen) on the desktop; false
  /// without a window.
  virtual bool WindowedPosition(int& x, int& y) const {
    (void)x;
    (void)y;
    return false;
  }
};

}  // namespace tw
