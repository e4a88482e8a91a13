#pragma once
#include <functional>

namespace tw {

/// What the layers below the main loop (scenes, services) ask of it without knowing it: calls to
/// run at the start of the next frame, and the request to stop. The loop (`Engine`) drains and
/// reads them; `Engine::Post` and `Engine::Quit` are the same requests.
class LoopRequests {
 public:
  /// Runs `fn` at the start of the next frame, after input.
  static void Post(std::function<void()> fn);
  /// Runs every call posted before this one started; calls posted meanwhile wait a frame.
  static void RunPosted();
  static void ClearPosted();

  /// Ends the main loop after the current frame with `code`.
  static void Quit(int code = 0);
  static bool QuitRequested();
  static int ExitCode();
  static void ClearQuit();
};

}  // namespace tw
