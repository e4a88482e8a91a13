/*
 * Drives a Joystick through simulated pointer frames and reads back its deflection, its held state
 * and where its ring is drawn. The fixture builds a canvas, a listening area, a ring and a handle;
 * Press, MoveTo and Release each run one frame, so a check after them sees input that has been
 * handled. Deflection is the pointer's offset from the ring's centre divided by the ring's radius.
 * A floating stick takes that centre from the press, a fixed one keeps its own.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/Joystick.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBuild.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

// The lower-left quarter of the screen listens; the stick's ring has a radius of 100.
class JoystickTest : public twtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    GameObject* canvas = ui::MakeCanvas("Canvas", 0);
    // Centred at (480, 270), the area spans x 0..960 and y 0..540, which decides which presses in
    // the tests count as inside.
    GameObject* area = ui::Make("Area", &canvas->transform(), {0, 0}, {480, 270}, {960, 540});
    // Fully transparent, yet still a raycast target, so the area takes presses without being seen.
    ui::AddImage(area, nullptr, {1, 1, 1, 0});
    stick = area->AddComponent<Joystick>();
    GameObject* bg = ui::Make("Background", &area->transform(), {0.5f, 0.5f}, {0, 0}, {200, 200});
    // Ring and handle are kept out of hit-testing so that a press over them still lands on the
    // area, which holds the Joystick.
    ui::AddImage(bg, nullptr)->raycastTarget = false;
    GameObject* knob = ui::Make("Handle", &bg->transform(), {0.5f, 0.5f}, {0, 0}, {80, 80});
    ui::AddImage(knob, nullptr)->raycastTarget = false;
    stick->background = bg->GetComponent<RectTransform>();
    stick->handle = knob->GetComponent<RectTransform>();
    Frame();
  }
  void Press(Vector2 p) {
    Frame([p](InputState& in) { in.PointerPress(p); });
  }
  void MoveTo(Vector2 p) {
    Frame([p](InputState& in) { in.PointerMove(p); });
  }
  void Release(Vector2 p) {
    Frame([p](InputState& in) { in.PointerRelease(p); });
  }
  // Reads the rect of the last layout, so tests run a further Frame after a press before asking
  // where the ring is.
  Vector2 BackgroundCentre() const {
    const Rect r = stick->background->screenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  Joystick* stick = nullptr;
};

TEST_F(JoystickTest, HiddenUntilPressedThenAppearsUnderThePointer) {
  EXPECT_FALSE(stick->background->gameObject().activeSelf());
  Press({300, 200});
  EXPECT_TRUE(stick->IsHeld());
  EXPECT_TRUE(stick->background->gameObject().activeSelf());
  Frame();
  const Vector2 c = BackgroundCentre();
  EXPECT_NEAR(c.x, 300, 1e-3);
  EXPECT_NEAR(c.y, 200, 1e-3);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0);
}

struct DeflectionCase {
  const char* name;
  Vector2 move;  // from the press point, canvas units
  float horizontal, vertical;
};

class JoystickDeflectionTest : public JoystickTest, public ::testing::WithParamInterface<DeflectionCase> {};

TEST_P(JoystickDeflectionTest, GivesPartialDeflectionClampedToTheRing) {
  const DeflectionCase& c = GetParam();
  Press({400, 300});
  MoveTo(Vector2{400, 300} + c.move);
  EXPECT_NEAR(stick->Horizontal(), c.horizontal, 1e-4);
  EXPECT_NEAR(stick->Vertical(), c.vertical, 1e-4);
  EXPECT_LE(stick->Direction().Magnitude(), 1.0f + 1e-5f);
}

// Each offset is divided by 100: {30, 40} gives 0.3 and 0.4. {300, 400} is 500 long, so it is
// shortened to the ring and gives 300 / 500 and 400 / 500; the direction is kept, where clamping
// each axis alone would give 1 and 1.
INSTANTIATE_TEST_SUITE_P(Cases, JoystickDeflectionTest,
                         ::testing::Values(DeflectionCase{"HalfRight", {50, 0}, 0.5f, 0},
                                           DeflectionCase{"QuarterDown", {0, -25}, 0, -0.25f},
                                           DeflectionCase{"Diagonal", {30, 40}, 0.3f, 0.4f},
                                           DeflectionCase{"PastTheRingLeft", {-500, 0}, -1, 0},
                                           DeflectionCase{"PastTheRingDiagonal", {300, 400}, 0.6f, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoystickTest, DeadZoneReadsZeroAndReleaseReturnsToRest) {
  stick->deadZone = 0.2f;
  Press({400, 300});
  // The offset (10, 5) is about 11.2 long, a deflection of 0.11, which is below the dead zone of
  // 0.2.
  MoveTo({410, 305});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
  MoveTo({400, 240});
  // Past the dead zone the plain 60 / 100 is read; it is not rescaled from the zone's edge, which
  // would give 0.5.
  EXPECT_NEAR(stick->Vertical(), -0.6f, 1e-4);
  // The handle follows the clamped deflection.
  EXPECT_NEAR(stick->handle->anchoredPosition.y, -60, 1e-3);
  Release({400, 240});
  EXPECT_FALSE(stick->IsHeld());
  EXPECT_FLOAT_EQ(stick->Vertical(), 0);
  EXPECT_FALSE(stick->background->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(stick->handle->anchoredPosition.y, 0);
}

TEST_F(JoystickTest, APressOutsideTheAreaIsNotTheJoysticks) {
  Press({1500, 800});
  EXPECT_FALSE(stick->IsHeld());
  MoveTo({1600, 800});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
}

TEST_F(JoystickTest, TheDragKeepsWorkingOutsideTheArea) {
  Press({900, 500});
  MoveTo({1400, 500});  // off the area to the right
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
}

TEST_F(JoystickTest, DisablingReleasesIt) {
  Press({400, 300});
  MoveTo({450, 300});
  // No frame runs after this, so the reset has to happen within SetEnabled itself.
  stick->SetEnabled(false);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
  EXPECT_FALSE(stick->IsHeld());
}

}  // namespace

namespace {

// A fixed stick shows at its place before any press, and a press elsewhere in the area pushes it
// from its own centre rather than moving it there.
TEST_F(JoystickTest, AFixedStickStaysPutAndReadsFromItsOwnCentre) {
  stick->SetFloating(false);
  ASSERT_TRUE(stick->background->gameObject().activeSelf());
  Frame();
  const Vector2 home = BackgroundCentre();  // the middle of the area: (480, 270)
  // The press alone already deflects a fixed stick, by 50 / 100; a floating one would move its
  // centre here and read 0.
  Press(home + Vector2{50, 0});
  EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-4);
  EXPECT_NEAR(stick->Vertical(), 0, 1e-4);
  Frame();
  EXPECT_NEAR(BackgroundCentre().x, home.x, 1e-3) << "the ring does not follow the press";
  MoveTo(home + Vector2{0, -300});
  EXPECT_NEAR(stick->Vertical(), -1, 1e-4);
  Release(home);
  EXPECT_TRUE(stick->background->gameObject().activeSelf()) << "a fixed stick stays shown";
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
  // Back to floating: hidden until the next press, which places it under the pointer.
  stick->SetFloating(true);
  EXPECT_FALSE(stick->background->gameObject().activeSelf());
  Press({300, 200});
  Frame();
  EXPECT_NEAR(BackgroundCentre().x, 300, 1e-3);
}

}  // namespace
