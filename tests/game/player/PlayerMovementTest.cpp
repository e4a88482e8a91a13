/*
 * Follows movement from input to the character's place in the world. MoveInput turns the summed
 * axes into a direction no longer than one, which is checked alone by table; the walking tests
 * then feed controller axes, keys or pointer events and measure how far the holder travels. The
 * last tests check what follows from walking: sprite facing, animation state and camera. Select
 * must come before StartRun, and input takes effect only as frames are stepped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/game/run/RunFixture.h"

namespace core_test {
namespace {

// h and v are the raw sums of all input devices, so they can go beyond one: a left key plus a
// stick held left gives -2.
struct InputCase {
  const char* name;
  float h, v;
  float dx, dy;  // direction actually walked, per unit of speed
};

class MoveInputCases : public ::testing::TestWithParam<InputCase> {};

TEST_P(MoveInputCases, LongerThanOneIsScaledDownShorterIsKept) {
  const InputCase& c = GetParam();
  const tw::Vector2 d = GameManager::MoveInput(c.h, c.v);
  EXPECT_NEAR(d.x, c.dx, 1e-6);
  EXPECT_NEAR(d.y, c.dy, 1e-6);
}

// The input (1, 1) has length 1.414, so scaling it to length one leaves about 0.707 on each axis.
const float kDiag = std::sqrt(0.5f);
// Length decides, not the single axes: (0.3, 0.4) has length 0.5 and (0.6, -0.8) has length 1, so
// both pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveInputCases,
    ::testing::Values(InputCase{"Still", 0, 0, 0, 0}, InputCase{"Right", 1, 0, 1, 0},
                      InputCase{"HalfStick", 0.5f, 0, 0.5f, 0}, InputCase{"PartialDiagonal", 0.3f, 0.4f, 0.3f, 0.4f},
                      InputCase{"KeyRightPlusStickUp", 1, 1, kDiag, kDiag},
                      InputCase{"KeyLeftPlusStickLeft", -2, 0, -1, 0},
                      InputCase{"UnitCircleKept", 0.6f, -0.8f, 0.6f, -0.8f}),
    [](const auto& info) { return std::string(info.param.name); });

// One second of walking with the controller axes held, measured on the holder.
class WalkTest : public RunTest {
 protected:
  // Returns the distance covered in 60 frames, which is one second, so it can be compared with
  // speed directly. The axes are put back to zero, but a key set by the caller stays down.
  tw::Vector3 WalkOneSecond(float h, float v) {
    tw::Input::State().SetControllerAxes(h, v);
    const tw::Vector3 from = Holder();
    Frames(60);
    tw::Input::State().SetControllerAxes(0, 0);
    return Holder() - from;
  }
};

TEST_F(WalkTest, FullDeflectionWalksAtTheCharactersSpeed) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  const float speed = ThePlayer().speed;
  const tw::Vector3 d = WalkOneSecond(1, 0);
  EXPECT_NEAR(d.x, speed, 1e-3);
  EXPECT_NEAR(d.y, 0, 1e-5);
}

TEST_F(WalkTest, HalfDeflectionWalksAtHalfSpeed) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  const float speed = ThePlayer().speed;
  const tw::Vector3 d = WalkOneSecond(0, -0.5f);
  EXPECT_NEAR(d.y, -0.5f * speed, 1e-3);
}

TEST_F(WalkTest, KeyboardRightWithStickUpIsScaledToTheCharactersSpeed) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  const float speed = ThePlayer().speed;
  // Key and stick together give (1, 1). Without the scaling the character would walk about 1.41
  // times its speed.
  tw::Input::State().SetKey(tw::Key::Right, true);
  const tw::Vector3 d = WalkOneSecond(0, 1);
  tw::Input::State().SetKey(tw::Key::Right, false);
  EXPECT_NEAR(std::hypot(d.x, d.y), speed, 1e-3);
  EXPECT_NEAR(d.x, d.y, 1e-4);
}

TEST_F(WalkTest, OnScreenJoystickHalfwayWalksAtHalfSpeed) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  ASSERT_TRUE(gm.joyStick);
  const float speed = ThePlayer().speed;
  // The stick's ring is 240 units across, so 60 units from where the finger landed is half way.
  const uint64_t f = tw::Time::frameCount + 1;
  using E = tw::HeadlessPlatform::Event;
  // Events carry the frame in which they arrive: the finger lands in the next frame and moves in
  // the one after, so two frames take in both. The ring's radius is 120, and 60 / 120 gives 0.5.
  platform_.Push({f, E::Kind::PointerDown, tw::Key::Count, {1200, 400}});
  platform_.Push({f + 1, E::Kind::PointerMove, tw::Key::Count, {1260, 400}});
  Frames(2);
  EXPECT_NEAR(gm.joyStick->Horizontal(), 0.5f, 1e-4);
  const tw::Vector3 from = Holder();
  Frames(60);
  EXPECT_NEAR((Holder() - from).x, 0.5f * speed, 1e-3);
  platform_.Push({tw::Time::frameCount + 1, E::Kind::PointerUp, tw::Key::Count, {1260, 400}});
  // Lets the release arrive before the resting place is read; otherwise the last step of walking
  // would count as drift.
  Frames(2);
  const tw::Vector3 rest = Holder();
  Frames(10);
  EXPECT_EQ(Holder().x, rest.x) << "letting go stops the character";
}

TEST_F(WalkTest, SpriteFacesTheWayItWalksAndAnimationFollowsTheStick) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  Player& p = ThePlayer();
  ASSERT_NE(p.sprite(), nullptr);
  ASSERT_NE(p.animator(), nullptr);
  EXPECT_EQ(p.animator()->CurrentState(), "Idle");

  tw::Input::State().SetControllerAxes(-1, 0);
  Frames(2);
  EXPECT_TRUE(p.sprite()->flipX);
  EXPECT_EQ(p.animator()->CurrentState(), "Move");
  EXPECT_LT(p.lastDirection.x, 0);

  tw::Input::State().SetControllerAxes(0, 1);  // straight up keeps the facing
  Frames(2);
  EXPECT_TRUE(p.sprite()->flipX);

  tw::Input::State().SetControllerAxes(0.05f, 0);  // below 0.1 counts as standing
  Frames(2);
  // Facing has no such threshold: a tilt of 0.05 already turns the sprite to the right while the
  // animation stays idle.
  EXPECT_FALSE(p.sprite()->flipX);
  EXPECT_EQ(p.animator()->CurrentState(), "Idle");

  tw::Input::State().SetControllerAxes(0, 0);
  Frames(2);
  // The positive x can only come from the 0.05 tilt, since the inputs before it were left and
  // straight up. So even a tilt too small for the walking animation sets the heading.
  EXPECT_GT(p.lastDirection.x, 0) << "standing still keeps the last heading";
}

TEST_F(WalkTest, CameraFollowsTheHolderAndKeepsItsDepth) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  const float z = gm.camera->transform().position().z;
  // Moves on both axes, so a camera that followed just one of them would be noticed.
  WalkOneSecond(0.6f, 0.8f);
  const tw::Vector3 cam = gm.camera->transform().position();
  // Compared straight after the last frame: the camera sits on the holder without trailing behind.
  EXPECT_FLOAT_EQ(cam.x, Holder().x);
  EXPECT_FLOAT_EQ(cam.y, Holder().y);
  EXPECT_EQ(cam.z, z);
}

}  // namespace
}  // namespace core_test
