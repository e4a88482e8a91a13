/*
 * Runs the engine on the headless platform and checks what Input reports frame by frame. Events
 * come in as script text through LoadScript or as structs through Push, wait for the frame they
 * name, and become visible to Input's queries when Engine::Frame runs that frame, the first being
 * frame 1. The script error tests also read the captured log.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "tests/engine/core/EngineFixture.h"

namespace tw::test {
namespace {

using HeadlessPlatformTest = EngineTest;

TEST_F(HeadlessPlatformTest, StepsAFixedSixtiethAndCountsPresentedFrames) {
  Frames(120);
  // 120 steps of 1/60 s make 2 s; the tolerance is there because 1/60 has no exact binary form and
  // the sum rounds.
  EXPECT_NEAR(Time::unscaledTime, 2.0, 1e-5);
  EXPECT_EQ(platform.presentedFrames(), 120u);
  EXPECT_TRUE(platform.IsHeadless());
  EXPECT_FALSE(platform.QuitRequested());
}

TEST_F(HeadlessPlatformTest, ScriptEventsApplyOnTheirFramesInScriptOrder) {
  // Frame 3's key up stands before the events of frames 1 and 2, so text order alone must not
  // decide when an event applies.
  ASSERT_TRUE(platform.LoadScript(
      "# walk right, then up and left\n"
      "3 key up right\n"
      "1 key down right\n"
      "\n"
      "2 key down up\n"
      "3 key down left\n"
      "4 pointer down 100 200\n"
      "5 pointer move 110 210\n"
      "6 pointer up 120 220\n"
      "7 back\n"
      "7 submit\n"
      "8 nav down\n"
      "8 scroll -2\n"
      "9 axes 0.5 -0.25\n"));
  std::vector<std::string> seen;
  for (int f = 1; f <= 9; ++f) {
    Engine::Frame();
    std::string s = std::to_string(f) + ":";
    s += "h" + std::to_string(static_cast<int>(Input::GetAxis("Horizontal") * 100));
    s += "v" + std::to_string(static_cast<int>(Input::GetAxis("Vertical") * 100));
    if (Input::PointerDown()) s += " pdown";
    if (Input::PointerHeld()) s += " held";
    if (Input::PointerUp()) s += " pup";
    if (Input::BackPressed()) s += " back";
    if (Input::SubmitPressed()) s += " submit";
    if (Input::Navigation() == NavDirection::Down) s += " navdown";
    if (Input::ScrollDelta() != 0) s += " scroll" + std::to_string(static_cast<int>(Input::ScrollDelta()));
    seen.push_back(s);
  }
  // Key state carries over between frames, while edges such as pdown, back and scroll last one
  // frame. In frame 9 left and up are still held and the scripted axes add to them: -1 + 0.5 gives
  // h-50 and 1 - 0.25 gives v75.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:h100v0", "2:h100v100", "3:h-100v100", "4:h-100v100 pdown held",
                                            "5:h-100v100 held", "6:h-100v100 pup", "7:h-100v100 back submit",
                                            "8:h-100v100 navdown scroll-2", "9:h-50v75"}));
  EXPECT_EQ(Input::PointerPosition(), Vector2(120, 220));
}

TEST_F(HeadlessPlatformTest, PushedEventOfAPastFrameAppliesAtTheNextPoll) {
  // Five frames have gone by, so the next poll is frame 6: the event for frame 2 is late and must
  // arrive together with the one that is on time.
  Frames(5);
  platform.Push({2, HeadlessPlatform::Event::Kind::KeyDown, Key::Escape, {}, NavDirection::None});
  platform.Push({6, HeadlessPlatform::Event::Kind::KeyDown, Key::Enter, {}, NavDirection::None});
  Engine::Frame();
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKeyDown(Key::Enter));
  Engine::Frame();
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_TRUE(Input::GetKey(Key::Escape));
}

TEST_F(HeadlessPlatformTest, EventsPushedOutOfOrderKeepTheirOrderWithinAFrame) {
  // Ordering by frame has to be stable: D goes down, up, down in frame 2 and A down, up in frame
  // 3, each in push order.
  platform.Push({3, HeadlessPlatform::Event::Kind::KeyDown, Key::A, {}, NavDirection::None});
  platform.Push({2, HeadlessPlatform::Event::Kind::KeyDown, Key::D, {}, NavDirection::None});
  platform.Push({3, HeadlessPlatform::Event::Kind::KeyUp, Key::A, {}, NavDirection::None});
  platform.Push({2, HeadlessPlatform::Event::Kind::KeyUp, Key::D, {}, NavDirection::None});
  platform.Push({2, HeadlessPlatform::Event::Kind::KeyDown, Key::D, {}, NavDirection::None});
  Frames(2);
  EXPECT_TRUE(Input::GetKey(Key::D)) << "down, up, down within frame 2 ends down";
  Frames(1);
  EXPECT_FALSE(Input::GetKey(Key::A));
  // A press and release inside one frame leaves the key up, yet both edges are still reported, so
  // a quick tap is not lost.
  EXPECT_TRUE(Input::GetKeyDown(Key::A));
  EXPECT_TRUE(Input::GetKeyUp(Key::A));
}

struct BadLine {
  const char* name;
  const char* line;
};

class HeadlessScriptErrorTest : public EngineTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(HeadlessScriptErrorTest, BadLineIsLoggedWithItsNumberAndTheRestIsKept) {
  SetErrorLogToStderr(false);
  LogCapture log;
  const std::string script = std::string("1 key down left\n") + GetParam().line + "\n2 key down right\n";
  EXPECT_FALSE(platform.LoadScript(script));
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("line 2")) << log.Errors();
  Frames(2);
  EXPECT_TRUE(Input::GetKey(Key::Left));
  EXPECT_TRUE(Input::GetKey(Key::Right));
}

// Each name becomes a test name suffix, so it must be unique and hold only letters, digits or
// underscores. The nan cases matter because nan compares false with both bounds, which a plain
// out-of-range test would miss.
INSTANTIATE_TEST_SUITE_P(Cases, HeadlessScriptErrorTest,
                         ::testing::Values(BadLine{"NoFrame", "key down left"}, BadLine{"UnknownEvent", "3 jump"},
                                           BadLine{"UnknownKey", "3 key down f13"},
                                           BadLine{"BadKeyState", "3 key sideways left"},
                                           BadLine{"PointerWithoutPosition", "3 pointer down 10"},
                                           BadLine{"BadPointerAction", "3 pointer drag 1 2"},
                                           BadLine{"BadNav", "3 nav forward"},
                                           BadLine{"AxesWithoutNumbers", "3 axes left"},
                                           BadLine{"AxesBeyondTheStick", "10 axes 5 -7"},
                                           BadLine{"AxisJustPastTheEdge", "10 axes 0 1.001"},
                                           BadLine{"AxisNotANumber", "10 axes nan 0"},
                                           BadLine{"NegativeFrame", "-5 key down w"},
                                           BadLine{"FractionalFrame", "2.5 key down w"},
                                           BadLine{"FrameWithSign", "+5 key down w"},
                                           BadLine{"ExtraKeyWords", "10 key down w w w"},
                                           BadLine{"ExtraAxis", "10 axes 0 0 0"},
                                           BadLine{"ExtraAfterBack", "10 back twice"},
                                           BadLine{"ExtraPointerNumber", "10 pointer down 1 2 3"},
                                           BadLine{"PointerAtInfinity", "10 pointer move inf 2"},
                                           BadLine{"NumberWithTail", "10 pointer move 1x 2"},
                                           BadLine{"ScrollOfNothing", "10 scroll nan"},
                                           BadLine{"ExtraNav", "10 nav up down"},
                                           BadLine{"ExtraPad", "10 pad xbox playstation"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessPlatformTest, ScriptLinesAtTheEdgesOfTheirRangesAreRead) {
  // The axis limits -1 and 1 are themselves accepted, unlike 1.001 above. Carriage returns,
  // trailing blanks and an indented comment must not turn a good line into a bad one.
  ASSERT_TRUE(platform.LoadScript("1 axes -1 1\r\n2 axes 0 0 \n  # an indented comment\n2 key down w\t\n"));
  Engine::Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -1);
}

// A bad line is shown as a short, harmless excerpt however long or binary it is.
TEST_F(HeadlessPlatformTest, ABadLineIsShownCutAndEscaped) {
  SetErrorLogToStderr(false);
  LogCapture log;
  const std::string line = "10 key down \x1b[31m" + std::string(10 * 1024 * 1024, 'w') + "\xff";
  EXPECT_FALSE(platform.LoadScript(line + "\n"));
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("line 1")) << log.Errors().substr(0, 300);
  EXPECT_LT(log.Errors().size(), 400U);
  EXPECT_TRUE(log.HasError("\\x1B[31m")) << log.Errors().substr(0, 300);
  EXPECT_EQ(log.Errors().find('\x1b'), std::string::npos);
  // The size reported is that of the whole line without its newline, not of the excerpt.
  EXPECT_TRUE(log.HasError(std::to_string(line.size()) + " bytes")) << log.Errors().substr(0, 300);
}

}  // namespace
}  // namespace tw::test
