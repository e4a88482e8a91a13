/*
 * Runs the game in a real window through SDL. RunWindowed opens the platform, hands it to Engine,
 * loads a scene and blocks in the engine's loop, which then drives the platform through its frame
 * methods. PollEvents turns SDL's events and the controllers' sticks into calls on the shared
 * InputState, and Present draws, optionally captures, shows and paces the frame. Full screen goes
 * through SetFullscreenFlags, which uses SDL's own mode or, where the window system has none, a
 * borderless window tracked in covering_. The windowed size and place are remembered beside it, so
 * they must be recorded before the window is changed.
 */
#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/audio/AudioDevice.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/WindowGeometry.h"
#include "engine/platform/sdl/WindowSystem.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/PlayerPrefs.h"

namespace tw {
namespace {

// In the browser the page paces the frames at its display's rate: no vsync or frame cap of ours.
#ifdef __EMSCRIPTEN__
constexpr bool kOwnPacing = false;
#else
constexpr bool kOwnPacing = true;
#endif

// A share of the stick's full travel, measured on the length of (x, y) and not on each axis by
// itself.
constexpr float kStickDeadZone = 0.2f;

// Returns false, with out untouched, for keys the game has no use for, and HandleKey then drops
// the event. Keys outside the switch are turned into a name such as "K", "7" or "F5" and looked up
// with KeyFromName.
bool MapKey(SDL_Keycode k, Key& out) {
  switch (k) {
    case SDLK_LEFT: out = Key::Left; return true;
    case SDLK_RIGHT: out = Key::Right; return true;
    case SDLK_UP: out = Key::Up; return true;
    case SDLK_DOWN: out = Key::Down; return true;
    case SDLK_w: out = Key::W; return true;
    case SDLK_a: out = Key::A; return true;
    case SDLK_s: out = Key::S; return true;
    case SDLK_d: out = Key::D; return true;
    case SDLK_ESCAPE: out = Key::Escape; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = Key::Enter; return true;
    case SDLK_SPACE: out = Key::Space; return true;
    case SDLK_BACKSPACE: out = Key::Backspace; return true;
    case SDLK_TAB: out = Key::Tab; return true;
    case SDLK_F11: out = Key::F11; return true;
    case SDLK_LALT: out = Key::LeftAlt; return true;
    case SDLK_RALT: out = Key::RightAlt; return true;
    case SDLK_q: out = Key::Q; return true;
    case SDLK_e: out = Key::E; return true;
    case SDLK_LSHIFT: out = Key::LeftShift; return true;
    case SDLK_RSHIFT: out = Key::RightShift; return true;
    case SDLK_LCTRL: out = Key::LeftCtrl; return true;
    case SDLK_RCTRL: out = Key::RightCtrl; return true;
    case SDLK_F12: out = Key::F12; return true;
    default: break;
  }
  // The other letters, digits and F1-F10, which a player may bind actions to.
  char name[4] = {};
  // The ranges work because SDL numbers letters and digits by their ASCII codes and F1 to F10 in
  // one run. The array starts zeroed, so the name is terminated at any length; "F10" with its
  // terminator fills all four chars.
  if (k >= SDLK_a && k <= SDLK_z) {
    name[0] = static_cast<char>('A' + (k - SDLK_a));
  } else if (k >= SDLK_0 && k <= SDLK_9) {
    name[0] = static_cast<char>('0' + (k - SDLK_0));
  } else if (k >= SDLK_F1 && k <= SDLK_F10) {
    name[0] = 'F';
    // SDLK_F7 lies 6 above SDLK_F1, so n is 7 and the name "F7". Only F10 needs two digits, hence
    // the separate branch.
    const int n = static_cast<int>(k - SDLK_F1) + 1;
    if (n < 10) {
      name[1] = static_cast<char>('0' + n);
    } else {
      name[1] = '1';
      name[2] = '0';
    }
  } else {
    return false;
  }
  return KeyFromName(name, out);
}

// The button names a pad shows follow its maker's family.
PadFamily FamilyOf(SDL_GameController* c) {
  // Every type not listed, an unknown one included, falls to the Xbox names, so an open pad never
  // yields PadFamily::None.
  switch (SDL_GameControllerGetType(c)) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5: return PadFamily::PlayStation;
    default: return PadFamily::Xbox;
  }
}

// A radial dead zone, rescaled so that the stick still reaches every value from 0 to 1.
Vector2 DeadZone(float x, float y) {
  const float m = std::sqrt(x * x + y * y);
  // Besides cutting drift, this keeps a stick at rest (m is 0) away from the division by m below.
  if (m < kStickDeadZone) return {};
  // k scales the vector's length and keeps its direction. For (0.6, 0), m is 0.6, the rescaled
  // length (0.6 - 0.2) / 0.8 is 0.5, and the result is (0.5, 0). A corner reading of (1, 1) has
  // length 1.41 and is held to length 1, about (0.71, 0.71).
  const float k = std::min(1.0f, (m - kStickDeadZone) / (1 - kStickDeadZone)) / m;
  return {x * k, y * k};
}

}  // namespace

SdlPlatform::SdlPlatform() = default;

// Cuts the named sprite out of its texture page and gives the window an enlarged copy. Returns
// false, leaving the current icon alone, when there is no window or the sprite or its pixels
// cannot be found.
bool SdlPlatform::SetIcon(const std::string& name) {
  if (name.empty() || window_ == nullptr) return false;
  const Sprite* sprite = Sprites::Find(name);
  if (sprite == nullptr || sprite->w <= 0 || sprite->h <= 0) return false;
  SDL_Surface* page = SdlRenderer::LoadPixels(sprite->texture);
  if (page == nullptr) return false;
  bool shown = false;
  // Window managers scale icons smoothly; handing them a large copy keeps the pixel art crisp.
  const int k = std::max(1, 64 / std::max(sprite->w, sprite->h));
  // The factor k is whole, so each sprite pixel becomes a k by k block: a 16x24 sprite gets k = 64
  // / 24 = 2 and a 32x48 icon. A side above 64 divides to 0, which the max raises to 1.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, sprite->w * k, sprite->h * k, 32, SDL_PIXELFORMAT_RGBA32);
  if (icon != nullptr) {
    for (int y = 0; y < icon->h; ++y) {
      // The pitch is in bytes, so it is divided by 4 to step in 32-bit pixels. This needs a page
      // with four bytes a pixel in the icon's channel order. With k = 2, icon rows 0 and 1 both
      // read the sprite's row 0, and x / k repeats the columns likewise.
      const auto* from = static_cast<const uint32_t*>(page->pixels) +
                         static_cast<size_t>(sprite->y + y / k) * static_cast<size_t>(page->pitch / 4) + sprite->x;
      auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
      for (int x = 0; x < icon->w; ++x) to[x] = from[x / k];
    }
    SDL_SetWindowIcon(window_, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
    shown = true;
  }
  SDL_FreeSurface(page);
  return shown;
}
SdlPlatform::~SdlPlatform() { Close(); }

namespace {
// A variable set to the empty string counts as not set.
bool Named(const char* variable) {
  const char* v = std::getenv(variable);
  return v != nullptr && *v != 0;
}

// Starts SDL's video. Where no display is found (no X server, no Wayland compositor) SDL settles
// for a driver that draws into memory, and the game would run on with a window nobody sees:
// unless the player asked for a driver, the game says so and does not start. A display that is
// named but does not answer at once (a busy X server refuses a new connection now and then) is
// tried a few times first.
bool StartVideo() {
  constexpr int kTries = 5;
  constexpr Uint32 kPauseMs = 100;
  const bool asked = Named("SDL_VIDEODRIVER") || (SDL_GetHint(SDL_HINT_VIDEODRIVER) != nullptr && *SDL_GetHint(SDL_HINT_VIDEODRIVER) != 0);
  const bool named = Named("DISPLAY") || Named("WAYLAND_DISPLAY");
  // Events and controllers start apart from video so that the loop below can stop and restart
  // video without touching them.
  if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    LogError(std::string("window: SDL_Init failed: ") + SDL_GetError());
    return false;
  }
  // Only the video part starts again between tries: the rest (D-Bus among it) starts once.
  for (int attempt = 1;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      LogError(std::string("window: SDL_Init failed: ") + SDL_GetError());
      // Each failure after SDL_Init shuts SDL down here, because Open sets initialised_ only on
      // success and Close would not do it.
      SDL_Quit();
      return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // A player who asks for "dummy" or "offscreen" gets it; only a fallback that SDL chose by
    // itself is refused.
    if (!invisible || asked) return true;
    // Copied before video stops, since the name belongs to the driver being shut down and the
    // message below still needs it.
    const std::string fellBackTo = driver;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Five tries mean at most four pauses, 0.4 s in all. With no display named there is nothing to
    // wait for, so the first fallback already ends in the error.
    if (named && attempt < kTries) {
      SDL_Delay(kPauseMs);
      continue;
    }
    SDL_Quit();
    LogError(std::string("window: no display found (") +
             (named ? "the display named by DISPLAY or WAYLAND_DISPLAY does not answer"
                    : "no X server or Wayland compositor: neither DISPLAY nor WAYLAND_DISPLAY is set") +
             "); start the game in a desktop session, or set SDL_VIDEODRIVER to choose a video driver (SDL "
             "fell back to \"" + fellBackTo + "\")");
    return false;
  }
}
}  // namespace

// On false, whatever had been started is shut down again. The order matters: the hints come before
// video, the window before the renderer, and SetDisplay last because it works on all of them.
bool SdlPlatform::Open(const SdlOptions& o) {
  // Touches arrive as finger events; the mouse events SDL makes up from them are dropped below.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Nearest-pixel sampling for textures, which keeps pixel art sharp when scaled.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
#ifdef SDL_HINT_WINDOWS_DPI_AWARENESS
  // Windows would otherwise draw the game at 96 dpi and blur it up to a scaled desktop.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
#endif
  if (!StartVideo()) return false;
  // Tells Close that the SDL subsystems are up and are its to stop.
  initialised_ = true;
  if (const char* file = std::getenv("SDL_GAMECONTROLLERCONFIG_FILE"); file != nullptr && *file != 0) {
    if (SDL_GameControllerAddMappingsFromFile(file) < 0) {
      LogError(std::string("controllers: cannot read mappings from ") + file + ": " + SDL_GetError());
    }
  }
  IMG_Init(IMG_INIT_PNG);
  if (TTF_WasInit() == 0) TTF_Init();
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  // A remembered place is kept only while a display still shows it (a monitor may have gone).
  std::vector<SDL_Rect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    // The usable bounds leave out taskbars and docks; the full bounds stand in when SDL cannot
    // give them.
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) displays.push_back(r);
  }
  SDL_Rect place{o.x, o.y, o.width, o.height};
  // Half of the lowest int is still far off any display, yet leaves room to add or subtract
  // ordinary coordinates without overflow.
  if (!o.placed) place.x = place.y = std::numeric_limits<int>::min() / 2;  // off every display: centred
  place = PlaceOnDisplays(place, displays);
  // Without a known display there is nothing to centre on, so the choice is left to SDL through
  // its special coordinate.
  if (!o.placed && displays.empty()) place.x = place.y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  window_ = SDL_CreateWindow(o.title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (window_ == nullptr) {
    LogError(std::string("window: cannot open: ") + SDL_GetError());
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 480, 270);
  // Close leaves covering_ as it was, so a new window must clear it or it would count as full
  // screen.
  covering_ = 0;
  SetIcon(o.icon);
  // The requested geometry goes in first, and KeepWindowedPlace then overwrites it with what the
  // window really got. If the window starts maximised or minimised that call does nothing, and
  // these values remain.
  windowedW_ = place.w;
  windowedH_ = place.h;
  windowedX_ = place.x;
  windowedY_ = place.y;
  windowedPlaced_ = true;
  KeepWindowedPlace();
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (kOwnPacing && o.vsync && o.display.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    LogError(std::string("window: no renderer: ") + SDL_GetError());
    Close();
    return false;
  }
  // Some GL drivers default to waiting for the display whatever the flags asked for.
  if (kOwnPacing) SDL_RenderSetVSync(renderer_, o.vsync ? 1 : 0);
  // The drawer works on renderer_, so Close must drop it before the renderer.
  drawer_ = std::make_unique<SdlRenderer>(renderer_);
  if (o.audio) {
    audio_ = std::make_unique<SdlAudioDevice>();
    if (audio_->Open()) {
      // AudioDevice is given a bare pointer while audio_ keeps ownership. If no device opens, the
      // object is dropped and the game runs on without sound.
      AudioDevice::Set(audio_.get());
    } else {
      audio_.reset();
    }
  }
  // Zero means "no frame yet": FrameSeconds then answers 1/60 s and Present skips the frame cap.
  lastCounter_ = 0;
  lastPresent_ = 0;
  fixedStep_ = o.fixedStep;
  quit_ = false;
  DisplayOptions display = o.display;
  // The fullscreen option only lifts a windowed setting to borderless; a setting of Exclusive
  // stays exclusive. Vsync needs the consent of both options.
  if (o.fullscreen && display.mode == DisplayMode::Windowed) display.mode = DisplayMode::Borderless;
  display.vsync = display.vsync && o.vsync;
  SetDisplay(display);
  return true;
}

// Copes with a half-finished Open and with being called twice, as each step checks or clears its
// own state. It goes from user to used: audio is unregistered before it is destroyed, the drawer
// goes before its renderer, and the renderer before its window.
void SdlPlatform::Close() {
  if (audio_) {
    AudioDevice::Set(nullptr);
    audio_->Close();
    audio_.reset();
  }
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
  controllers_.clear();
  drawer_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
  initialised_ = false;
}

float SdlPlatform::FrameSeconds() {
  const Uint64 now = SDL_GetPerformanceCounter();
  float dt = 1.0f / 60.0f;
  if (lastCounter_ != 0) {
    dt = static_cast<float>(static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency()));
  }
  lastCounter_ = now;
  // After a two-second stall the game sees a third of a second, so it slows down instead of
  // leaping ahead.
  return std::clamp(dt, 0.0f, 1.0f / 3.0f);
}

// Window units and output pixels differ on high-DPI displays: an 800x600 window may have a
// 1600x1200 output, so both sizes go into the conversion. The starting ones keep the sizes from
// being zero should a query not fill them in.
Vector2 SdlPlatform::WindowToCanvas(float x, float y) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  return WindowPointToCanvas(x, y, ww, wh, pw, ph);
}

void SdlPlatform::GoneToBackground() {
  // Raised before the save, so that preferences written in response are saved with the rest.
  Engine::RaiseBackground();
  // The system may end a backgrounded app without warning: what is pending must be on disk.
  if (PlayerPrefs::IsOpen()) PlayerPrefs::Save();
}

void SdlPlatform::KeepWindowedPlace() {
  if (window_ == nullptr || IsFullscreen()) return;
  // A minimised or maximised window's geometry is not what the player should get back, so the last
  // ordinary one is kept.
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) return;
  SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
  SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
  windowedPlaced_ = true;
}

void SdlPlatform::CoverDisplay() {
  SDL_Rect bounds;
  // The display index is negative on failure, which the max turns into the first display. The full
  // bounds are used here, not the usable ones, so that taskbars are covered as well.
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
  // The border goes first, so that the position and size set next apply to a window without a
  // frame.
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  SDL_RaiseWindow(window_);
}

// Brings back only the border; SetFullscreenFlags restores size and place afterwards.
void SdlPlatform::UncoverDisplay() {
  covering_ = 0;
  SDL_SetWindowBordered(window_, SDL_TRUE);
}

// Takes 0, SDL_WINDOW_FULLSCREEN or SDL_WINDOW_FULLSCREEN_DESKTOP, and does nothing if that state
// already holds.
void SdlPlatform::SetFullscreenFlags(Uint32 want) {
  // While a borderless window covers the display, SDL's flags do not show full screen, so
  // covering_ is asked first. The desktop flag holds the exclusive bit plus one more, so masking
  // with it leaves exactly 0, exclusive or desktop, which can be compared with want.
  const Uint32 now = covering_ != 0 ? covering_ : SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (want == now) return;
  // Must run before the window changes, as afterwards the windowed geometry can no longer be read.
  if (now == 0) KeepWindowedPlace();
  if (want != 0 && !WindowSystemDoesFullscreen(window_)) {
    // Exclusive is the desktop's mode too, so both kinds look the same here.
    if (now == 0) CoverDisplay();
    // Set before the resulting move and resize events are polled, so KeepWindowedPlace sees full
    // screen and does not record the covered size as the windowed one.
    covering_ = want;
    if (drawer_) drawer_->RefreshViewport();
    return;
  }
  if (covering_ != 0) UncoverDisplay();
  if (want == SDL_WINDOW_FULLSCREEN) {
    // Exclusive full screen keeps the desktop's resolution; left alone, SDL would pick the mode
    // nearest the window's size and the monitor would switch to it.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &desktop) == 0) {
      SDL_SetWindowDisplayMode(window_, &desktop);
    }
  }
  if (want != 0 && SDL_SetWindowFullscreen(window_, want) != 0) {
    LogError(std::string("window: cannot change full screen: ") + SDL_GetError());
    return;
  }
  // Coming from a covered display, SDL was never in full screen and this call is skipped; only the
  // size and place below need restoring.
  if (want == 0 && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window_, 0);
  if (want == 0 && windowedW_ > 0 && windowedH_ > 0) {
    // Not every window system hands the old size back by itself (X without a window manager).
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    if (windowedPlaced_) SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  if (drawer_) drawer_->RefreshViewport();
}

void SdlPlatform::ToggleFullscreen() {
  if (window_ == nullptr) return;
  // Going in uses the last full-screen kind that SetDisplay was given, going out always asks for
  // 0.
  SetFullscreenFlags(IsFullscreen() ? 0
                     : fullMode_ == DisplayMode::Exclusive ? SDL_WINDOW_FULLSCREEN
                                                           : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlPlatform::IsFullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes the exclusive flag's bit.
  return window_ != nullptr && (covering_ != 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlPlatform::Wait(double seconds) {
#ifdef __EMSCRIPTEN__
  // The browser paces the frames (a wait would spin the page's only thread).
  (void)seconds;
  return;
#endif
  if (seconds <= 0) return;
  // A wait too short for a millisecond still sleeps one, and a long one is cut to 100 ms, so a
  // single call does not hold up event polling for long.
  SDL_Delay(static_cast<Uint32>(std::clamp(seconds * 1000.0, 1.0, 100.0)));
}

void SdlPlatform::SetDisplay(const DisplayOptions& o) {
  // Zero means no cap, and negative values become zero.
  frameCap_ = std::clamp(o.frameCap, 0, 1000);
  // A windowed setting leaves fullMode_ alone, so the toggle still knows which kind the player
  // used before.
  if (o.mode != DisplayMode::Windowed) fullMode_ = o.mode;
  if (renderer_ != nullptr && kOwnPacing) SDL_RenderSetVSync(renderer_, o.vsync ? 1 : 0);
  if (window_ == nullptr) return;
  const Uint32 want = o.mode == DisplayMode::Exclusive    ? SDL_WINDOW_FULLSCREEN
                      : o.mode == DisplayMode::Borderless ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                          : 0;
  SetFullscreenFlags(want);
}

// Gives the size to remember for the next start, not always the current one. On false the outputs
// are left untouched.
bool SdlPlatform::WindowedSize(int& width, int& height) const {
  if (window_ == nullptr) return false;
  // A maximised window comes back at its size from before.
  if (IsFullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0) {
    if (windowedW_ <= 0 || windowedH_ <= 0) return false;
    width = windowedW_;
    height = windowedH_;
    return true;
  }
  SDL_GetWindowSize(window_, &width, &height);
  return true;
}

bool SdlPlatform::WindowedPosition(int& x, int& y) const {
  if (window_ == nullptr) return false;
  if (IsFullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0) {
    if (!windowedPlaced_) return false;
    x = windowedX_;
    y = windowedY_;
    return true;
  }
  SDL_GetWindowPosition(window_, &x, &y);
  return true;
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent& e) {
  const bool down = e.type == SDL_KEYDOWN;
  const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
  // Key repeats are left out here, or holding F11 would flip full screen back and forth.
  if (down && e.repeat == 0) {
    if (e.keysym.sym == SDLK_F11 || (alt && (e.keysym.sym == SDLK_RETURN || e.keysym.sym == SDLK_KP_ENTER))) {
      ToggleFullscreen();
      // F11 goes on to SetKey as well. For Alt+Enter only the first press stops here; its release
      // still reaches SetKey.
      if (e.keysym.sym != SDLK_F11) return;  // Alt+Enter is not also a submit
    }
    // The system's back key, as on Android, has no entry in MapKey and so acts only through this
    // call.
    if (e.keysym.sym == SDLK_AC_BACK) Input::State().Back();
  }
  Key k;
  if (MapKey(e.keysym.sym, k)) Input::State().SetKey(k, down);
}

// Publishes one pair of axes for all pads: the strongest deflection wins, so an idle pad does not
// cancel the one in use.
void SdlPlatform::ReadControllers() {
  Vector2 best;
  for (auto& [id, c] : controllers_) {
    const float x = static_cast<float>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)) / 32767.0f;
    // SDL's y axis grows downwards while the game's points up, hence the minus. The raw range
    // reaches -32768, slightly past -1 after the division, which the clamp below trims.
    const float y = -static_cast<float>(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)) / 32767.0f;
    Vector2 v = DeadZone(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f));
    // The d-pad overrides the stick after the dead zone, with full values.
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) v.x = -1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) v.x = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) v.y = 1;
    if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) v.y = -1;
    if (v.SqrMagnitude() > best.SqrMagnitude()) best = v;
  }
  Input::State().SetControllerAxes(best.x, best.y);
  // A firm push of the stick moves the focus once, like a d-pad press; it must come back
  // towards the centre before it moves it again.
  NavDirection d = NavDirection::None;
  if (best.x > 0.6f) d = NavDirection::Right;
  if (best.x < -0.6f) d = NavDirection::Left;
  // The vertical direction replaces the horizontal one only when it is the larger: (0.7, 0.65)
  // gives Right, (0.65, 0.7) gives Up.
  if (best.y > 0.6f && std::abs(best.y) > std::abs(best.x)) d = NavDirection::Up;
  if (best.y < -0.6f && std::abs(best.y) > std::abs(best.x)) d = NavDirection::Down;
  // Two thresholds keep a trembling stick from repeating. A push to 0.7 navigates once and sets
  // stickNav_, easing back to 0.5 changes nothing, and only below 0.4 is the next push accepted.
  // Rolling from one direction to another without letting go updates stickNav_ but does not
  // navigate.
  if (d != NavDirection::None && stickNav_ == NavDirection::None) Input::State().Navigate(d);
  if (best.Magnitude() < 0.4f) {
    stickNav_ = NavDirection::None;
  } else if (d != NavDirection::None) {
    stickNav_ = d;
  }
}

void SdlPlatform::PollEvents() {
  InputState& in = Input::State();
  // Finger positions come as shares of the window from 0 to 1, so they are scaled by this size
  // first: 0.5 in an 800-wide window is 400.
  int ww = 1, wh = 1;
  if (window_ != nullptr) SDL_GetWindowSize(window_, &ww, &wh);
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: quit_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::RaiseFocusChanged(false);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::RaiseFocusChanged(true);
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) GoneToBackground();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && drawer_) drawer_->RefreshViewport();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) {
          KeepWindowedPlace();
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND: GoneToBackground(); break;
      case SDL_APP_DIDENTERFOREGROUND: Engine::RaiseFocusChanged(true); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: HandleKey(e.key); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          in.PointerPress(WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          in.PointerRelease(WindowToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        // While a finger holds the pointer, mouse motion must not drag it elsewhere.
        if (e.motion.which != SDL_TOUCH_MOUSEID && !fingerDown_) {
          in.PointerMove(WindowToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) {
          // With reversed ("natural") scrolling SDL reports flipped signs; negating gives one
          // direction for both settings. preciseY keeps the fractions a touchpad sends.
          in.Scroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY);
        }
        break;
      case SDL_FINGERDOWN:
        // The first finger owns the pointer until it lifts. Others are ignored, and the id checks
        // below keep their moves and releases from ending its drag.
        if (!fingerDown_) {
          fingerDown_ = true;
          finger_ = e.tfinger.fingerId;
          in.PointerPress(WindowToCanvas(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)));
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown_ && e.tfinger.fingerId == finger_) {
          in.PointerMove(WindowToCanvas(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)));
        }
        break;
      case SDL_FINGERUP:
        if (fingerDown_ && e.tfinger.fingerId == finger_) {
          fingerDown_ = false;
          in.PointerRelease(WindowToCanvas(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)));
        }
        break;
      case SDL_CONTROLLERDEVICEADDED: {
        // Here "which" is a device index, valid for opening only, whereas the removal event
        // carries the instance id. The map is keyed by instance id so that removal finds the right
        // pad.
        SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
        if (c == nullptr) {
          LogError(std::string("controllers: cannot open: ") + SDL_GetError());
          break;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        // SDL counts openings of one pad, so the close for a duplicate undoes just the extra one
        // and the stored handle stays valid.
        if (controllers_.count(id) != 0) {
          SDL_GameControllerClose(c);  // the same pad reported twice (present at start)
        } else {
          controllers_[id] = c;
          in.SetPadFamily(FamilyOf(c));
          LogDebug(std::string("controller connected: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
        }
        break;
      }
      case SDL_CONTROLLERDEVICEREMOVED: {
        auto it = controllers_.find(e.cdevice.which);
        if (it != controllers_.end()) {
          SDL_GameControllerClose(it->second);
          controllers_.erase(it);
          in.PadDisconnected();
          // The button names fall back to a pad that is still connected, or to None after the last
          // one goes.
          in.SetPadFamily(controllers_.empty() ? PadFamily::None : FamilyOf(controllers_.begin()->second));
        }
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
        switch (e.cbutton.button) {
          case SDL_CONTROLLER_BUTTON_A: in.Submit(); break;
          case SDL_CONTROLLER_BUTTON_B: in.Back(); break;
          case SDL_CONTROLLER_BUTTON_START: in.Pause(); break;
          case SDL_CONTROLLER_BUTTON_DPAD_LEFT: in.Navigate(NavDirection::Left); break;
          case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: in.Navigate(NavDirection::Right); break;
          case SDL_CONTROLLER_BUTTON_DPAD_UP: in.Navigate(NavDirection::Up); break;
          case SDL_CONTROLLER_BUTTON_DPAD_DOWN: in.Navigate(NavDirection::Down); break;
          // The shoulders act as held keys and so need the matching release below; the other
          // buttons fire once on the press.
          case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: in.SetKey(Key::PadLeftShoulder, true); break;
          case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: in.SetKey(Key::PadRightShoulder, true); break;
          default: break;
        }
        break;
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) in.SetKey(Key::PadLeftShoulder, false);
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) in.SetKey(Key::PadRightShoulder, false);
        break;
      default: break;
    }
  }
  // Runs after the queue is empty, so pads removed in this poll are closed and no longer read.
  ReadControllers();
}

void SdlPlatform::Present() {
  if (renderer_ == nullptr) return;
  drawer_->DrawFrame();
  // A request serves one frame. The pixels are read between drawing and SDL_RenderPresent, because
  // the back buffer's contents are not defined after presenting.
  if (capture_) {
    capture_ = false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Four bytes a pixel, rows packed without padding: 1280x720 takes 3,686,400 bytes. A failed
    // read empties the buffer, which SaveCapture takes as "nothing to save".
    captured_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, captured_.data(), w * 4) == 0) {
      capturedW_ = w;
      capturedH_ = h;
    } else {
      LogError(std::string("window: cannot read pixels: ") + SDL_GetError());
      captured_.clear();
    }
  }
  SDL_RenderPresent(renderer_);
  // The frame cap: sleep out the rest of the frame's share of a second.
  const Uint64 freq = SDL_GetPerformanceFrequency();
  if (kOwnPacing && frameCap_ > 0 && lastPresent_ != 0) {
    // At a cap of 50 a frame has 20 ms; if 12 have passed since the last present, 8 are slept. The
    // cast drops fractions of a millisecond, so the delay asked for never exceeds what is left.
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastPresent_) / static_cast<double>(freq);
    const double left = 1.0 / frameCap_ - spent;
    if (left > 0.0005) SDL_Delay(static_cast<Uint32>(left * 1000.0));
  }
  // Taken after the sleep, so the next frame's share counts from here.
  lastPresent_ = SDL_GetPerformanceCounter();
}

bool SdlPlatform::SaveCapture(const std::string& path) const {
  if (captured_.empty()) return false;
  // The surface borrows captured_ without copying it, and freeing the surface leaves the buffer
  // alone. The const_cast only satisfies SDL's signature.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(captured_.data()), capturedW_, capturedH_, 32,
                                                      capturedW_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return false;
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) LogError("cannot write " + path + ": " + IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// Returns 1 if the window cannot open, 2 if the scene does not exist, and otherwise the engine's
// own code.
int RunWindowed(const std::string& scene, const SdlOptions& options) {
#ifdef __EMSCRIPTEN__
  // The page keeps running the game after this returns to the browser (see Engine::Run).
  static SdlPlatform platform;
  Engine::OnQuit([] {
    if (PlayerPrefs::IsOpen()) PlayerPrefs::Save();
  });
#else
  SdlPlatform platform;
#endif
  if (!platform.Open(options)) return 1;
  Engine::SetPlatform(&platform);
  if (!SceneManager::Exists(scene)) {
    LogError("scene not found: " + scene);
    Engine::SetPlatform(nullptr);
    return 2;
  }
  SceneManager::LoadScene(scene);
  const int code = Engine::Run();
  // Closing the window is how a desktop player leaves; what the game wrote must not be lost.
  if (PlayerPrefs::IsOpen()) PlayerPrefs::Save();
  // Follows the save above and runs while the platform is still set. The pointer is cleared last,
  // before the desktop's local platform is destroyed on return.
  Engine::Reset();
  Engine::SetPlatform(nullptr);
  return code;
}

}  // namespace tw

#ifdef __EMSCRIPTEN__
// The page's full-screen button: the same as F11.
extern "C" EMSCRIPTEN_KEEPALIVE void tw_web_toggle_fullscreen() {
  // The cast gives null when no platform is set or it is of another kind, and the button then does
  // nothing.
  if (auto* p = dynamic_cast<tw::SdlPlatform*>(tw::Engine::GetPlatform())) p->ToggleFullscreen();
}
#endif
