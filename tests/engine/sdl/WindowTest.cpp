// The windowed backend under Xvfb: a real window, real SDL events pushed into its queue.
#include <SDL.h>

#include <cmath>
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
    Engine::SetPlatform(nullptr);
    EngineTest::TearDown();
    platform_.Close();
  }
  // Events go through SDL's own queue, as the window system's would.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  static void MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void Finger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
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
  platform_.CaptureNextFrame();
  Step();
  ASSERT_TRUE(platform_.HasCapture());
  const auto& px = platform_.CapturedPixels();
  const int w = platform_.capturedWidth(), h = platform_.capturedHeight();
  ASSERT_GE(w, 960);
  ASSERT_GE(h, 540);
  int background = 0, other = 0;
  for (size_t i = 0; i < px.size(); i += 4 * 7) {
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
  MouseButton(SDL_MOUSEBUTTONUP, 240, 405);
  Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, AFingerIsThePointerAndTheMouseCopyOfItIsIgnored) {
  Finger(SDL_FINGERDOWN, 0.5f, 0.5f);
  MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);  // what SDL makes up from the touch
  Step();
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_NEAR(Input::PointerPosition().x, 960, 2);
  EXPECT_NEAR(Input::PointerPosition().y, 540, 2);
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

TEST_F(WindowTest, FocusAndBackgroundAreRaisedAndTheBackgroundSavesThePreferences) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "window-prefs";
  std::filesystem::remove_all(dir);
  PlayerPrefs::Open(dir);
  Step();  // whatever the window system said when the window opened
  std::vector<std::string> seen;
  Engine::OnFocusChanged([&seen](bool focused) { seen.push_back(focused ? "focus" : "blur"); });
  Engine::OnBackground([&seen] { seen.push_back("background"); });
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
  platform_.FrameSeconds();
  SDL_Delay(450);
  EXPECT_FLOAT_EQ(platform_.FrameSeconds(), 1.0f / 3.0f);
  SDL_Delay(20);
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
    Step();
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
  }
  void TearDown() override {
    if (device_ >= 0 && SDL_JoystickIsVirtual(device_)) SDL_JoystickDetachVirtual(device_);
    WindowTest::TearDown();
  }
  void Button(SDL_GameControllerButton b, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
  }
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

}  // namespace
