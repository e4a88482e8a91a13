#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/LayoutCheck.h"

namespace tw {

class SdlAudioDevice;
class SdlRenderer;

/// How the window opens.
struct SdlOptions {
  std::string title = "Tarnwick";
  int width = 1280;   ///< window size in screen points (the picture fills it at any shape)
  int height = 720;
  bool fullscreen = false;  ///< borderless full screen on the desktop's resolution
  bool vsync = true;
  DisplayOptions display;  ///< applied once the window is open (mode, vsync, frame cap)
  /// Step the game in fixed 1/60 s slices whatever the frame rate (the game's own window); off,
  /// each frame steps its real time once (tests that drive frames by hand).
  bool fixedStep = false;
  bool hidden = false;  ///< no window on screen (tests); drawing still happens
  bool audio = true;    ///< open the sound device (falls back to silence when there is none)
  /// The sprite shown as the window's icon, enlarged without smoothing ("" or a missing sprite:
  /// the system's default icon).
  std::string icon = "App/Icon";
};

/// The windowed backend. One resizable, high-DPI-aware window drawn through an SDL_Renderer
/// (GPU when there is one), with the UI and the world filling it at any aspect ratio. F11 and Alt+Enter
/// toggle borderless full screen. Frame time is real time clamped to 1/3 s.
///
/// Input: arrow keys and WASD (the Horizontal and Vertical axes), Escape (back), Enter and Space
/// (submit); the mouse and the first finger are the pointer, in canvas units (mouse events that
/// SDL makes up from touches are ignored, so a finger is never also a mouse); game controllers
/// are opened as they are plugged in and closed as they go, by instance id, with any
/// SDL_GAMECONTROLLERCONFIG mappings (and the file named by SDL_GAMECONTROLLERCONFIG_FILE): the
/// left stick (with a dead zone) and the d-pad drive the axes, the d-pad (and a flick of the
/// stick) moves the UI focus, A submits, B and Start are back.
///
/// Losing the focus or being minimised raises Engine::RaiseFocusChanged(false); minimising or
/// going to the background also raises Engine::RaiseBackground and saves the preference store.
class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  /// Opens the window, renderer and (if asked) the sound device. False (logged) on failure.
  bool Open(const SdlOptions& options = {});
  void Close();

  float FrameSeconds() override;
  void PollEvents() override;
  void Present() override;
  bool QuitRequested() const override { return quit_; }
  bool IsHeadless() const override { return false; }
  bool FixedStep() const override { return fixedStep_; }
  void Wait(double seconds) override;
  /// Windowed, borderless full screen on the desktop's resolution, or exclusive full screen at
  /// the desktop's mode; vsync; the frame cap (kept by sleeping after each frame shown).
  void SetDisplay(const DisplayOptions& options) override;
  bool WindowedSize(int& width, int& height) const override;

  void ToggleFullscreen();
  bool IsFullscreen() const;
  /// Reads back what the next Present draws (before it is shown), as RGBA rows from the top.
  void CaptureNextFrame() { capture_ = true; }
  bool HasCapture() const { return !captured_.empty(); }
  const std::vector<uint8_t>& CapturedPixels() const { return captured_; }
  int capturedWidth() const { return capturedW_; }
  int capturedHeight() const { return capturedH_; }
  /// Saves the captured frame as PNG.
  bool SaveCapture(const std::string& path) const;

  SDL_Window* window() const { return window_; }
  SdlRenderer* drawer() const { return drawer_.get(); }
  /// Open controllers by instance id.
  size_t ControllerCount() const { return controllers_.size(); }
  /// Shows a sprite, enlarged without smoothing, as the window's icon; false (the icon is left as
  /// it was) when there is no window or no such sprite.
  bool SetIcon(const std::string& spriteName);

  /// Maps a window position (screen points) to canvas units.
  Vector2 WindowToCanvas(float x, float y) const;

 private:
  void HandleKey(const SDL_KeyboardEvent& e);
  void ReadControllers();
  void GoneToBackground();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> drawer_;
  std::unique_ptr<SdlAudioDevice> audio_;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  Uint64 lastCounter_ = 0;
  Uint64 lastPresent_ = 0;
  int frameCap_ = 0;
  bool fixedStep_ = false;
  /// The full-screen mode F11 and Alt+Enter go to (the player's choice, else borderless).
  DisplayMode fullMode_ = DisplayMode::Borderless;
  /// The windowed size, kept through a full-screen spell.
  int windowedW_ = 0, windowedH_ = 0;
  bool quit_ = false;
  bool capture_ = false;
  std::vector<uint8_t> captured_;
  int capturedW_ = 0, capturedH_ = 0;
  SDL_FingerID finger_ = 0;
  bool fingerDown_ = false;
  NavDirection stickNav_ = NavDirection::None;
  bool initialised_ = false;
};

/// Renders `scene` after `frames` frames of 1/60 s into a `width` x `height` PNG, with the
/// software renderer on an off-screen surface: no display or GPU needed. Components and scenes
/// must be registered first. False (logged) when the scene does not exist or the file cannot be
/// written. Leaves the engine's objects in place (call Engine::Reset after if needed).
/// `inputScript`, when not empty, is played as the headless backend's input script (keys, pad
/// buttons, pointer) so a shot can show a panel in a given state; false when it does not parse.
/// `beforeFrame` runs before each frame with the frame's number.
bool RenderShot(const std::string& scene, int frames, int width, int height, const std::string& outPng,
                const std::string& inputScript = {}, const std::function<void(int frame)>& beforeFrame = {});

/// Draws the objects as they stand now (no frame is run) into a `width` x `height` PNG with the
/// software renderer. False (logged) when the file cannot be written.
bool SaveFramePng(const std::string& outPng, int width, int height);

/// Lays the UI out as it stands now for a `width` x `height` picture and checks it (see
/// CheckLayout), measuring every text with the font at that size; nothing is drawn, so even a
/// 4K check costs little. With `outPng` set, a picture of the same shape `shotWidth` pixels wide
/// is saved as well. Leaves the screen at the checked size.
std::vector<LayoutProblem> CheckFrameLayout(int width, int height, const std::string& outPng = {}, int shotWidth = 960);

/// The default profile folder: SDL's per-user preference path for "Tarnwick" (empty when SDL
/// cannot make one).
std::string DefaultProfileDir();

/// Opens a window (per `options`), loads `scene` and runs until the window is closed or the
/// game quits, then saves the preference store. Returns the exit code (1 when no window could be
/// opened).
int RunWindowed(const std::string& scene, const SdlOptions& options = {});

}  // namespace tw
