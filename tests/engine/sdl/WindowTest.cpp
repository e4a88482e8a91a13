// The windowed backend under Xvfb: a real window, real SDL events pushed into its queue.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/runtime/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/render/EngineFixture.h"
#include "tests/engine/sdl/DriverAllocations.h"

namespace {

using namespace tw;

// Runs engine frames against an open SDL window: tests push events or resize the window, call
// Step, and then read Input, the platform or a captured frame. The engine reaches the window
// through the platform pointer set in SetUp, and pushed events have no effect until a Step takes
// them from the queue. WindowSizeTest adds resizing and picture checks, and ControllerTest adds a
// virtual pad. When no window can be opened the test is skipped, and the derived fixtures look at
// IsSkipped before touching anything, because a skip inside the base SetUp returns from that
// function alone.
class WindowTest : public twtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SdlOptions o;
    o.width = 960;
    o.height = 540;
    o.vsync = false;
    o.audio = false;
    if (!platform_.Open(o)) GTEST_SKIP() << "no display: " << SDL_GetError();
    Engine::SetPlatform(&platform_);
    World::Get().Create("Camera")->AddComponent<Camera>()->backgroundColor = {0.1f, 0.6f, 0.2f, 1};
  }
  void TearDown() override {
    // The engine lets go of the platform first, as platform_ is a member of this fixture and its
    // window is closed below.
    Engine::SetPlatform(nullptr);
    EngineTest::TearDown();
    platform_.Close();
  }
  // Events go through SDL's own queue, as the window system's would.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Coordinates are window points with y down. which tells a real mouse from SDL_TOUCH_MOUSEID,
  // the id SDL puts on mouse events it derives from touches.
  static void MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  // x and y are fractions of the window, 0 to 1 with y down. The fixed finger id makes down,
  // motion and up one touch.
  static void Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  // The modifier travels in the event itself: pushing an event does not change SDL's own keyboard
  // state, so SDL_GetModState would not show Alt.
  static void KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    Push(e);
  }
  static void Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    Push(e);
  }
  void Step() { Engine::Frame(); }

  twtest::DriverAllocations drivers_;  // first in, last out: a window is open all along
  SdlPlatform platform_;
};

TEST_F(WindowTest, ShowsASpriteAsTheWindowIcon) {
  EXPECT_TRUE(platform_.SetIcon("T/Square"));
  EXPECT_FALSE(platform_.SetIcon("T/NoSuchSprite")) << "a missing sprite leaves the icon as it was";
  EXPECT_FALSE(platform_.SetIcon(""));
}

TEST_F(WindowTest, OpensTheWindowAndDrawsASceneThatIsNotBlank) {
  for (int i = 0; i < 5; ++i) {
    GameObject* o = World::Get().Create("S");
    o->transform().SetPosition({-8.0f + 4.0f * static_cast<float>(i), 0, 0});
    o->transform().SetLocalScale({4, 4, 1});
    o->AddComponent<SpriteRenderer>()->sprite = Sprites::Find(i % 2 == 0 ? "T/Blob" : "T/Square");
  }
  GameObject* canvas = ui::MakeCanvas("Canvas", 0);
  ui::AddText(ui::Make("Hello", &canvas->transform(), {0.5f, 1}, {0, -100}, {1000, 120}), "<b>Window</b>", 80);
  Step();
  // The request holds for the frame that follows, so a Step must come between it and reading the
  // pixels.
  platform_.CaptureNextFrame();
  Step();
  ASSERT_TRUE(platform_.HasCapture());
  const auto& px = platform_.CapturedPixels();
  const int w = platform_.capturedWidth(), h = platform_.capturedHeight();
  ASSERT_GE(w, 960);
  ASSERT_GE(h, 540);
  int background = 0, other = 0;
  // Looks at one pixel in seven, 4 bytes each; that is 74057 samples for a 960 x 540 capture.
  for (size_t i = 0; i < px.size(); i += 4 * 7) {
    // The camera's {0.1, 0.6, 0.2} times 255 is 25.5, 153 and 51; the margin of 2 absorbs
    // rounding.
    const bool bg = std::abs(px[i] - 26) <= 2 && std::abs(px[i + 1] - 153) <= 2 && std::abs(px[i + 2] - 51) <= 2;
    (bg ? background : other) += 1;
  }
  EXPECT_GT(background, other);  // mostly the camera's colour...
  EXPECT_GT(other, static_cast<int>(px.size() / 4 / 7 / 50));  // ...with the sprites and text on it
  const std::string out = (std::filesystem::path(::testing::TempDir()) / "window.png").string();
  EXPECT_TRUE(platform_.SaveCapture(out));
}

TEST_F(WindowTest, AMouseClickInTheWindowClicksTheButtonUnderIt) {
  GameObject* canvas = ui::MakeCanvas("Canvas", 0);
  GameObject* o = ui::Make("B", &canvas->transform(), {0, 0}, {480, 270}, {200, 100});
  ui::AddImage(o, nullptr);
  int clicks = 0;
  o->AddComponent<Button>()->onClick.AddListener([&clicks] { ++clicks; });
  Step();  // the pointer entering the new window
  // Canvas (480, 270) is a quarter of the way in and three quarters down the 960 x 540 window.
  MouseButton(SDL_MOUSEBUTTONDOWN, 240, 405);
  Step();
  EXPECT_TRUE(Input::PointerHeld());
  EXPECT_NEAR(Input::PointerPosition().x, 480, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 270, 2);
  // Press and release are stepped in separate frames, so the held state can be seen between them;
  // both fall inside the button, which covers canvas 380..580 by 220..320.
  MouseButton(SDL_MOUSEBUTTONUP, 240, 405);
  Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, AFingerIsThePointerAndTheMouseCopyOfItIsIgnored) {
  Finger(SDL_FINGERDOWN, 0.5f, 0.5f);
  // Were it taken, this press at window (10, 10) would move the pointer to canvas (20, 1060), and
  // the position checks below would fail.
  MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // what SDL makes up from the touch
  Step();
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_NEAR(Input::PointerPosition().x, 960, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 540, 2);
  // Three quarters across gives 0.75 * 1920 = 1440; a quarter down leaves 0.75 * 1080 = 810 above
  // the bottom.
  Finger(SDL_FINGERMOTION, 0.75f, 0.25f);
  Step();
  EXPECT_NEAR(Input::PointerPosition().x, 1440, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 810, 2);
  MouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID);
  Step();
  EXPECT_TRUE(Input::PointerHeld());  // the made-up release did not end the touch
  Finger(SDL_FINGERUP, 0.75f, 0.25f);
  Step();
  EXPECT_TRUE(Input::PointerUp());
}

TEST_F(WindowTest, ArrowKeysAndWasdDriveTheAxesAndEscapeIsBack) {
  KeyEvent(SDL_KEYDOWN, SDLK_a);
  KeyEvent(SDL_KEYDOWN, SDLK_UP);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  KeyEvent(SDL_KEYUP, SDLK_a);
  KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_TRUE(Input::BackPressed());
}

TEST_F(WindowTest, AltEnterAndF11ToggleFullScreenWithoutSubmitting) {
  ASSERT_FALSE(platform_.IsFullscreen());
  KeyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  Step();
  EXPECT_TRUE(platform_.IsFullscreen());
  EXPECT_FALSE(Input::SubmitPressed());
  KeyEvent(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
  KeyEvent(SDL_KEYDOWN, SDLK_F11);
  Step();
  EXPECT_FALSE(platform_.IsFullscreen());
}

// A window whose size is changed, by the player or by full screen; the window system answers in
// its own time, so frames run until the window has the size asked for (or a second has gone).
class WindowSizeTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    // A HUD-like red box in the canvas's top-right corner over the camera's green.
    GameObject* canvas = ui::MakeCanvas("Canvas", 0);
    // Centred 100 units left of and 50 below the corner at 200 x 100, the box touches both edges.
    GameObject* o = ui::Make("Corner", &canvas->transform(), {1, 1}, {-100, -50}, {200, 100});
    ui::AddImage(o, nullptr)->color = {1, 0, 0, 1};
  }
  // Returns once the window has the wanted size, but not before three frames have run, so frames
  // are drawn even when the size already matches. After 100 rounds of 10 ms it returns anyway and
  // leaves the mismatch to the caller's checks.
  void Settle(int w, int h) {
    for (int i = 0; i < 100; ++i) {
      Step();
      int ww = 0, wh = 0;
      SDL_GetWindowSize(platform_.window(), &ww, &wh);
      if (ww == w && wh == h && i >= 2) return;
      SDL_Delay(10);
    }
  }
  // The next frame as drawn.
  void Capture() {
    platform_.CaptureNextFrame();
    Step();
    ASSERT_TRUE(platform_.HasCapture());
  }
  std::array<int, 3> Pixel(int x, int y) const {
    const auto& px = platform_.CapturedPixels();
    // Captured rows are packed without padding, so the index is (y * width + x) * 4; at 800 wide,
    // pixel (400, 10) starts at byte 33600. The width is the capture's, which can differ from the
    // window's size in points.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(platform_.capturedWidth()) + static_cast<size_t>(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  // The corner box in the frame's corner and the camera's colour everywhere else: the picture fills
  // the window at any shape, in units at least 1920 x 1080 (the box anchored to the top-right
  // corner follows it there).
  void ExpectCanvasFillsTheFrame(const char* when) {
    SCOPED_TRACE(when);
    const int w = platform_.capturedWidth(), h = platform_.capturedHeight();
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(platform_.window()), &pw, &ph);
    ASSERT_EQ(w, pw);
    ASSERT_EQ(h, ph);
    const SDL_FRect v = platform_.drawer()->Viewport();
    EXPECT_NEAR(v.w, static_cast<float>(w), 1);
    EXPECT_NEAR(v.h, static_cast<float>(h), 1);
    // Pixels per canvas unit, from the tighter side. For 800 x 600 it is min(0.417, 0.556) =
    // 0.417, which makes the canvas 1920 x 1440 units.
    const float k = std::min(static_cast<float>(w) / 1920, static_cast<float>(h) / 1080);
    // A point `dx` units left of the right edge and `dy` units below the top.
    const auto fromTopRight = [&](float dx, float dy) {
      // The clamp keeps the index in the frame: dx of 0 would otherwise give column w, one past
      // the last.
      return Pixel(std::clamp(static_cast<int>(static_cast<float>(w) - dx * k), 0, w - 1),
                   std::clamp(static_cast<int>(dy * k), 0, h - 1));
    };
    EXPECT_EQ(fromTopRight(20, 20), (std::array<int, 3>{255, 0, 0})) << "the corner box is in the frame's corner";
    EXPECT_EQ(Pixel(w / 2, h / 2), (std::array<int, 3>{26, 153, 51})) << "the camera fills the frame";
    // The box is 200 units wide, so 220 units in is just past its left side; at 800 x 600 that is
    // column 708.
    EXPECT_EQ(fromTopRight(220, 20), (std::array<int, 3>{26, 153, 51})) << "the box keeps its size";
  }
};

TEST_F(WindowSizeTest, AResizedWindowKeepsTheCanvasCameraAndPointerInStep) {
  struct Size {
    int w, h;
  };
  // 4:3, 21:9 and 16:9, so the canvas grows in height, then in width, then not at all.
  for (const Size s : {Size{800, 600}, Size{1260, 540}, Size{640, 360}}) {
    SDL_SetWindowSize(platform_.window(), s.w, s.h);
    Settle(s.w, s.h);
    Capture();
    ExpectCanvasFillsTheFrame((std::to_string(s.w) + "x" + std::to_string(s.h)).c_str());
    // The window's centre is the picture's centre in its units, whatever its shape.
    const float k = std::min(static_cast<float>(s.w) / 1920, static_cast<float>(s.h) / 1080);
    MouseButton(SDL_MOUSEBUTTONDOWN, s.w / 2, s.h / 2);
    Step();
    // At 800 x 600 a pixel is 2.4 units, so the centre is 400 * 2.4 = 960 across and 300 * 2.4 =
    // 720 up.
    EXPECT_NEAR(Input::PointerPosition().x, static_cast<float>(s.w) / 2 / k, 3);
    EXPECT_NEAR(Input::PointerPosition().y, static_cast<float>(s.h) / 2 / k, 3);
    MouseButton(SDL_MOUSEBUTTONUP, s.w / 2, s.h / 2);
    Step();
  }
  // A 4:3 window has no black bars: the world reaches its top edge too.
  SDL_SetWindowSize(platform_.window(), 800, 600);
  Settle(800, 600);
  Capture();
  // A 16:9 picture would take 450 of the 600 rows and leave 75 above it, so row 10 would be black.
  EXPECT_EQ(Pixel(400, 10), (std::array<int, 3>{26, 153, 51}));
}

TEST_F(WindowSizeTest, TogglingFullScreenTwiceGivesBackTheWindowsSizeAndPlace) {
  SDL_SetWindowSize(platform_.window(), 800, 450);
  SDL_SetWindowPosition(platform_.window(), 100, 80);
  Settle(800, 450);
  int x0 = 0, y0 = 0;
  SDL_GetWindowPosition(platform_.window(), &x0, &y0);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  for (const SDL_Keycode key : {SDLK_F11, SDLK_RETURN}) {
    SCOPED_TRACE(key == SDLK_F11 ? "F11" : "Alt+Enter");
    const Uint16 mod = key == SDLK_RETURN ? KMOD_LALT : 0;
    KeyEvent(SDL_KEYDOWN, key, mod);
    KeyEvent(SDL_KEYUP, key, mod);
    Settle(desktop.w, desktop.h);
    ASSERT_TRUE(platform_.IsFullscreen());
    Capture();
    EXPECT_EQ(platform_.capturedWidth(), desktop.w);
    EXPECT_EQ(platform_.capturedHeight(), desktop.h);
    ExpectCanvasFillsTheFrame("full screen");
    int w = 0, h = 0, x = 0, y = 0;
    // In full screen these still give the size and place the window had before.
    ASSERT_TRUE(platform_.WindowedSize(w, h));
    ASSERT_TRUE(platform_.WindowedPosition(x, y));
    EXPECT_EQ(w, 800) << "what a quit now would remember";
    EXPECT_EQ(h, 450);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);

    KeyEvent(SDL_KEYDOWN, key, mod);
    KeyEvent(SDL_KEYUP, key, mod);
    Settle(800, 450);
    ASSERT_FALSE(platform_.IsFullscreen());
    // Now SDL itself is asked, so the real window has come back, not just the remembered numbers.
    SDL_GetWindowSize(platform_.window(), &w, &h);
    SDL_GetWindowPosition(platform_.window(), &x, &y);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 450);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    Capture();
    EXPECT_EQ(platform_.capturedWidth(), 800);
    ExpectCanvasFillsTheFrame("windowed again");
  }
}

TEST_F(WindowTest, OpensAtTheRememberedPlaceWhileADisplayShowsIt) {
  struct Case {
    int x, y;
    bool kept;
  };
  for (const Case c : {Case{120, 90, true}, Case{50000, 90, false}, Case{300, -5000, false}}) {
    SCOPED_TRACE("saved at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    // SetUp has already opened this platform, so it is closed and opened again with a saved place.
    // The engine's pointer stays valid, as the object is the same.
    platform_.Close();
    SdlOptions o;
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    o.audio = false;
    o.placed = true;
    o.x = c.x;
    o.y = c.y;
    ASSERT_TRUE(platform_.Open(o));
    Step();
    // The display as this session of the video system sees it (a virtual server may report
    // another size after the video system starts again).
    SDL_Rect d;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &d), 0);
    // A place off the display is replaced by the centre of the usable area: with 1920 x 1080
    // usable from 0, 0 that is (640, 360).
    const int wantX = c.kept ? c.x : d.x + (d.w - 640) / 2, wantY = c.kept ? c.y : d.y + (d.h - 360) / 2;
    int x = 0, y = 0;
    SDL_GetWindowPosition(platform_.window(), &x, &y);
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
    ASSERT_TRUE(platform_.WindowedPosition(x, y));
    EXPECT_EQ(x, wantX);
    EXPECT_EQ(y, wantY);
  }
}

TEST_F(WindowSizeTest, TheDisplayModesGoToFullScreenAndBackToTheWindow) {
  // A size other than the one the window opened with, so returning to 1024 x 576 shows that the
  // latest windowed size is kept.
  SDL_SetWindowSize(platform_.window(), 1024, 576);
  Settle(1024, 576);
  SDL_DisplayMode desktop;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  for (const DisplayMode mode : {DisplayMode::Borderless, DisplayMode::Exclusive}) {
    DisplayOptions o;
    o.mode = mode;
    o.vsync = false;
    platform_.SetDisplay(o);
    Settle(desktop.w, desktop.h);
    EXPECT_TRUE(platform_.IsFullscreen());
    Capture();
    ExpectCanvasFillsTheFrame(mode == DisplayMode::Exclusive ? "exclusive" : "borderless");
    o.mode = DisplayMode::Windowed;
    platform_.SetDisplay(o);
    Settle(1024, 576);
    EXPECT_FALSE(platform_.IsFullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(platform_.window(), &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 576);
  }
}

TEST_F(WindowTest, FocusAndBackgroundAreRaisedAndTheBackgroundSavesThePreferences) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "window-prefs";
  // A value left by an earlier run would let the read at the end pass without a save.
  std::filesystem::remove_all(dir);
  PlayerPrefs::Open(dir);
  Step();  // whatever the window system said when the window opened
  std::vector<std::string> seen;
  Engine::OnFocusChanged([&seen](bool focused) { seen.push_back(focused ? "focus" : "blur"); });
  Engine::OnBackground([&seen] { seen.push_back("background"); });
  // Nothing here saves explicitly; the value reaches the disk through the background event, which
  // the reopening below proves.
  PlayerPrefs::SetInt("Gold", 42);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  SDL_Event bg{};
  bg.type = SDL_APP_WILLENTERBACKGROUND;
  Push(bg);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "background", "focus"}));
  PlayerPrefs::Close();  // drops anything not saved
  PlayerPrefs::Open(dir);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 42);
  PlayerPrefs::Close();
}

TEST_F(WindowTest, AFramesTimeIsClampedToAThirdOfASecond) {
  // Resets the clock, so the next call measures just the delay.
  platform_.FrameSeconds();
  SDL_Delay(450);
  EXPECT_FLOAT_EQ(platform_.FrameSeconds(), 1.0f / 3.0f);
  SDL_Delay(20);
  // The clamped call moved the clock on too, so this covers about 20 ms and not the earlier 450.
  // The upper bound is loose for a busy machine.
  const float dt = platform_.FrameSeconds();
  EXPECT_GT(dt, 0.015f);
  EXPECT_LT(dt, 0.3f);
}

TEST_F(WindowTest, ClosingTheWindowAsksToQuit) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  Push(e);
  Step();
  EXPECT_TRUE(platform_.QuitRequested());
}

// A virtual pad stands in for a plugged-in controller.
class ControllerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device_ < 0) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    // The platform opens the pad when this frame handles its arrival, and
    // SDL_JoystickFromInstanceID finds opened joysticks only, so the lookup has to follow.
    Step();
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
  }
  void TearDown() override {
    // A test that unplugs the pad sets device_ to -1, so it is not detached twice; this goes
    // before the window closes, while SDL is still running.
    if (device_ >= 0 && SDL_JoystickIsVirtual(device_)) SDL_JoystickDetachVirtual(device_);
    WindowTest::TearDown();
  }
  // Changes the pad's state, which is seen at the next Step. Inside this fixture the name hides
  // the Button component, hence tw::Button below.
  void Button(SDL_GameControllerButton b, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
  }
  // v runs from -1 to 1 and is scaled to SDL's 16-bit range: 0.6 becomes 19660.
  void Axis(SDL_GameControllerAxis a, float v) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v * 32767)), 0) << SDL_GetError();
  }
  int device_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(ControllerTest, IsOpenedWhenPluggedAndClosedWhenUnplugged) {
  EXPECT_EQ(platform_.ControllerCount(), 1u);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0);
  device_ = -1;
  Step();
  EXPECT_EQ(platform_.ControllerCount(), 0u);
}

TEST_F(ControllerTest, TheLeftStickHasADeadZoneAndTheDpadMoves) {
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
  Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Step();
  // (0.6 - 0.2) / (1 - 0.2) = 0.5, so motion starts from 0 at the edge of the dead zone.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.5f, 0.01f);  // rescaled past the 0.2 dead zone
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  EXPECT_EQ(Input::Navigation(), NavDirection::Up);
  Step();
  EXPECT_EQ(Input::Navigation(), NavDirection::None);  // once per press
  Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  Step();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
}

TEST_F(ControllerTest, APressesTheFocusedButtonAndStartAndBAreBack) {
  GameObject* canvas = ui::MakeCanvas("Canvas", 0);
  GameObject* o = ui::Make("B", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {200, 100});
  ui::AddImage(o, nullptr);
  int clicks = 0;
  o->AddComponent<tw::Button>()->onClick.AddListener([&clicks] { ++clicks; });
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);  // focuses the only button
  Step();
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  // The first press on the pad only moves the focus; A then clicks what has it.
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Step();
  EXPECT_EQ(clicks, 1);
  Button(SDL_CONTROLLER_BUTTON_A, false);
  Button(SDL_CONTROLLER_BUTTON_B, true);
  Step();
  EXPECT_TRUE(Input::BackPressed());
  Button(SDL_CONTROLLER_BUTTON_B, false);
  Button(SDL_CONTROLLER_BUTTON_START, true);
  Step();
  EXPECT_TRUE(Input::BackPressed());
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControllerTest, StartPausesAndAPadGoingAwayIsReportedOnce) {
  EXPECT_EQ(Input::ConnectedPadFamily(), PadFamily::Xbox) << "a pad of no known maker shows Xbox names";
  Button(SDL_CONTROLLER_BUTTON_START, true);
  Step();
  EXPECT_TRUE(Input::PausePressed());
  Button(SDL_CONTROLLER_BUTTON_START, false);
  Step();
  EXPECT_FALSE(Input::PadDisconnected());
  ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0);
  device_ = -1;
  Step();
  EXPECT_TRUE(Input::PadDisconnected());
  EXPECT_EQ(Input::ConnectedPadFamily(), PadFamily::None);
  Step();
  EXPECT_FALSE(Input::PadDisconnected()) << "one frame's news";
}

// A pad that says it is a DualShock 4 gets PlayStation names.
TEST_F(WindowTest, APlayStationPadIsKnownByItsMaker) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.vendor_id = 0x054c;   // Sony
  desc.product_id = 0x09cc;  // DualShock 4, second model
  desc.name = "Virtual DualShock 4";
  // The Ex form takes the description with vendor and product ids, which the simple attach call
  // has no room for.
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
  Step();
  EXPECT_EQ(Input::ConnectedPadFamily(), PadFamily::PlayStation);
  EXPECT_EQ(PadButtonName(Action::Confirm, Input::ConnectedPadFamily()), "Cross");
  // Detached here because this fixture knows nothing of pads; the Step lets the platform see it go
  // before TearDown.
  SDL_JoystickDetachVirtual(device);
  Step();
}

}  // namespace
