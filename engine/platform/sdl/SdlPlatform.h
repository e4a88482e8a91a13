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
  /// Where the window's top-left corner goes on the desktop (screen points); unplaced, centred.
  /// A place no display shows enough of to grab the window is dropped for the centre.
  bool placed = false;
  int x = 0, y = 0;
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
/// (GPU when there is one), with the UI and the world filling it at any aspect ratio, in the
/// drawable's pixels (on a high-DPI screen more than the window's points, so the picture stays
/// sharp). F11 and Alt+Enter toggle the chosen full-screen mode; leaving it puts the window back at
/// the size and place it had. Frame time is real time clamped to 1/3 s.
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
  bool WindowedPosition(int& x, int& y) const override;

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
  /// Goes to `flags` (0, SDL_WINDOW_FULLSCREEN or SDL_WINDOW_FULLSCREEN_DESKTOP), keeping the
  /// windowed size and place on the way out of a window and restoring them on the way back.
  void SetFullscreenFlags(Uint32 flags);
  /// Notes the window's size and place while it is a window.
  void KeepWindowedPlace();
  /// Full screen without the window system's help: a borderless window over the whole display
  /// (on an X server without a window manager that does full screen, SDL's request changes
  /// nothing on screen but its own idea of the size, and the picture would be drawn off-screen).
  void CoverDisplay();
  void UncoverDisplay();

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
  /// The windowed size and place, kept through a full-screen spell.
  int windowedW_ = 0, windowedH_ = 0;
  int windowedX_ = 0, windowedY_ = 0;
  bool windowedPlaced_ = false;
  /// The full-screen flags CoverDisplay stands in for (0: not covering).
  Uint32 covering_ = 0;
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

/// The least contrast the layout check asks of text against what lies behind its letters: the
/// ratio of relative luminances (L1 + 0.05) / (L2 + 0.05) of the web's accessibility guidelines,
/// whose mark for ordinary text this is.
constexpr float kMinimumTextContrast = 4.5f;

/// Draws the frame as it stands now at `width` x `height` with every text left out, and checks
/// the letters of each text on show against what lies behind them: a glyph's colour against the
/// darker and the lighter end of the pixels under it. A text with a rim (Text::outline) a pixel
/// wide or more is read against its rim where that is better. Text behind a popup's backdrop,
/// text still fading in and text off the picture are passed over. A problem names the text and
/// its worst ratio.
std::vector<LayoutProblem> CheckFrameContrast(int width, int height, float minimum = kMinimumTextContrast);

/// Contrast ratio of two colours' relative luminances (sRGB, alpha ignored), 1 to 21.
float ContrastRatio(const Color& a, const Color& b);

/// Opens a window (per `options`), loads `scene` and runs until the window is closed or the
/// game quits, then saves the preference store. Returns the exit code (1 when no window could be
/// opened).
int RunWindowed(const std::string& scene, const SdlOptions& options = {});

}  // namespace tw
