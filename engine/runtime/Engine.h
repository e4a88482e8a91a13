#pragma once
#include <functional>
#include <vector>

namespace tw {

class Platform;

/// The main loop shared by every backend. One frame, in order: clock; input; posted calls;
/// scheduled calls;
/// timed routines; scene loading; the UI's input pass; Start and Update; tweens; LateUpdate; trigger contacts;
/// destruction and scene changes; drawing.
class Engine {
 public:
  static void SetPlatform(Platform* platform);
  static Platform* GetPlatform();

  /// One step of the game (fixed step: as many 1/60 s steps as the frame's real time covers), then
  /// drawing when anything was stepped.
  static void Frame();
  /// The slice of a fixed step.
  static constexpr float kFixedStep = 1.0f / 60.0f;
  /// How fast a fixed-step platform steps: 1 keeps time, 2 and 4 run two and four steps for each
  /// step of real time (a replay watched fast). 0 holds the game: frames still read input and
  /// draw, and `held` (when set) runs in each of them, but nothing steps.
  static void SetSpeed(float speed);
  static float Speed();
  static void SetHeldFrame(void (*held)());
  /// Runs frames until quit is asked for (by the game or the window); returns the exit code.
  static int Run();
#ifdef __EMSCRIPTEN__
  /// The browser build: how long each of the last frames (at most 600) took to compute, in
  /// milliseconds, oldest first (the page's own drawing of the canvas after it is not counted).
  static std::vector<double> RecentFrameMs();
#endif
  /// Ends Run after the current frame.
  static void Quit(int code = 0);
  static bool QuitRequested();

  /// Application events a backend raises; the game subscribes (the pause menu, saving).
  static void OnFocusChanged(std::function<void(bool focused)> fn);
  static void OnBackground(std::function<void()> fn);
  static void RaiseFocusChanged(bool focused);
  static void RaiseBackground();
  /// Runs when Run ends because the game or the player quit, before anything is torn down, so
  /// the game can settle what the player would otherwise lose.
  static void OnQuit(std::function<void()> fn);
  static void RaiseQuit();

  /// Runs `fn` at the start of the next frame, after input (platform callbacks answer this way,
  /// as a real service answers later, never inside the call that asked).
  static void Post(std::function<void()> fn);

  /// Destroys every object and resets the clock, scheduler, tweens, physics and scenes.
  static void Reset();
};

}  // namespace tw
