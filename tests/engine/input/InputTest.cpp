/*
 * Writes device events into the shared input state and reads them back through Input, as game code
 * does. BeginFrame starts each simulated frame: it drops the presses, releases, scrolling and
 * navigation of the frame before, but keeps what is still held down. Events therefore have to come
 * after BeginFrame and be read before the next one. The fixture puts in a fresh state before and
 * after each test.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace tw {
namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::State() = InputState{}; }
  void TearDown() override { Input::State() = InputState{}; }
  // Returned by reference, so that events reach the very state Input reads.
  static InputState& S() { return Input::State(); }
};

struct AxisCase {
  const char* name;
  std::vector<Key> keys;
  float padH, padV;
  float horizontal, vertical;
};

class InputAxisTest : public InputTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(InputAxisTest, KeysAndStickAddUpWithinOne) {
  const AxisCase& c = GetParam();
  S().BeginFrame();
  for (Key k : c.keys) S().SetKey(k, true);
  S().SetControllerAxes(c.padH, c.padV);
  // The keys give -1, 0 or 1 and the stick is added, then the sum is limited. Right with the stick
  // at 0.75 makes 1.75 and reads as 1; Left with the stick at 0.5 gives -0.5. Right and D together
  // count once.
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), c.vertical);
  // A name that is neither axis reads as zero, whatever is pressed.
  EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputAxisTest,
    ::testing::Values(AxisCase{"Nothing", {}, 0, 0, 0, 0},
                      AxisCase{"Arrows", {Key::Right, Key::Up}, 0, 0, 1, 1},
                      AxisCase{"Wasd", {Key::A, Key::S}, 0, 0, -1, -1},
                      AxisCase{"OppositeKeysCancel", {Key::Left, Key::Right, Key::W, Key::S}, 0, 0, 0, 0},
                      AxisCase{"ArrowAndLetterAreOneDirection", {Key::Right, Key::D}, 0, 0, 1, 0},
                      AxisCase{"Stick", {}, 0.25f, -0.5f, 0.25f, -0.5f},
                      AxisCase{"KeyPlusStickClamps", {Key::Right}, 0.75f, 0, 1, 0},
                      AxisCase{"StickAgainstKey", {Key::Left}, 0.5f, 0, -0.5f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, KeyDownAndUpLastOneFrameWhileHeldLasts) {
  S().BeginFrame();
  S().SetKey(Key::Space, true);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::SubmitPressed());
  S().BeginFrame();
  S().SetKey(Key::Space, true);  // repeats from the device change nothing
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  EXPECT_TRUE(Input::GetKey(Key::Space));
  S().BeginFrame();
  S().SetKey(Key::Space, false);
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  EXPECT_FALSE(Input::GetKey(Key::Space));
  // No event follows this, so the release must vanish through the new frame alone.
  S().BeginFrame();
  EXPECT_FALSE(Input::GetKeyUp(Key::Space));
}

TEST_F(InputTest, BackComesFromTheBackEventOrEscape) {
  S().BeginFrame();
  EXPECT_FALSE(Input::BackPressed());
  // The back event lasts for one frame like a key press; Escape counts only in the frame it goes
  // down.
  S().Back();
  EXPECT_TRUE(Input::BackPressed());
  S().BeginFrame();
  EXPECT_FALSE(Input::BackPressed());
  S().SetKey(Key::Escape, true);
  EXPECT_TRUE(Input::BackPressed());
  S().BeginFrame();
  EXPECT_FALSE(Input::BackPressed()) << "holding escape is not pressing it again";
}

TEST_F(InputTest, PointerPressMoveAndRelease) {
  S().BeginFrame();
  S().PointerPress({10, 20});
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_TRUE(Input::PointerHeld());
  EXPECT_EQ(Input::PointerPosition(), Vector2(10, 20));
  S().BeginFrame();
  // Moves the position without counting as a new press, while the pointer stays held.
  S().PointerMove({15, 25});
  EXPECT_FALSE(Input::PointerDown());
  EXPECT_TRUE(Input::PointerHeld());
  EXPECT_EQ(Input::PointerPosition(), Vector2(15, 25));
  S().BeginFrame();
  S().PointerRelease({16, 26});
  EXPECT_TRUE(Input::PointerUp());
  EXPECT_FALSE(Input::PointerHeld());
  // A tap inside one frame is both a press and a release.
  S().BeginFrame();
  S().PointerPress({1, 1});
  // Press and release have to be recorded apart from the held state; comparing that state between
  // frames would miss this tap.
  S().PointerRelease({1, 1});
  EXPECT_TRUE(Input::PointerDown());
  EXPECT_TRUE(Input::PointerUp());
  EXPECT_FALSE(Input::PointerHeld());
  S().BeginFrame();
  // The tap ended in the frame before, so nothing is held for this release to end.
  S().PointerRelease({1, 1});
  EXPECT_FALSE(Input::PointerUp()) << "a release without a press is not a click";
}

TEST_F(InputTest, ScrollAddsUpWithinAFrameAndNavigationIsPerFrame) {
  S().BeginFrame();
  S().Scroll(1);
  // Adds to the scroll before it, 1 + 2 = 3, where replacing it would leave 2.
  S().Scroll(2);
  S().Navigate(NavDirection::Left);
  EXPECT_FLOAT_EQ(Input::ScrollDelta(), 3);
  EXPECT_EQ(Input::Navigation(), NavDirection::Left);
  S().BeginFrame();
  EXPECT_FLOAT_EQ(Input::ScrollDelta(), 0);
  EXPECT_EQ(Input::Navigation(), NavDirection::None);
}

}  // namespace
}  // namespace tw
