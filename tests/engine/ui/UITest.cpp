/*
 * Checks the UI layer by driving a headless-style loop of input and frames: a test builds widgets
 * under one canvas, feeds a pointer, key or controller event through a frame, then reads back
 * focus, clicks, rectangles or meshes. Results of layout are read only after a frame or an
 * explicit rebuild has run, so the order of build, frame and check matters throughout. Derived
 * fixtures add a grid of buttons, a slider or a scroll view to the same canvas and share its click
 * log. The tables at the end need no world at all: they set the global screen size and UI scale,
 * and a common base puts both back after each case.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/core/Localization.h"
#include "engine/core/Notices.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

// googletest builds a fresh fixture for each test, so the click log starts empty and the canvas is
// never carried over from the test before.
class UITest : public twtest::EngineTest {
 protected:
  // The base set-up has to come first, because the canvas is made in the world that the engine
  // fixture prepares; derived fixtures call this one first in turn, since their widgets hang from
  // `root`.
  void SetUp() override {
    EngineTest::SetUp();
    root = &ui::MakeCanvas("Canvas", 0)->transform();
  }

  // A button of `size` centred at `at` (canvas units) that counts its clicks.
  Button* MakeButton(const std::string& name, Vector2 at, Vector2 size = {100, 60}, Transform* parent = nullptr) {
    // The {0, 0} anchor makes `at` count from the parent's lower-left corner. At {200, 200} with
    // the default size the button covers x 150..250 and y 170..230.
    GameObject* o = ui::Make(name, parent != nullptr ? parent : root, {0, 0}, at, size);
    // The image has no sprite but is still needed: it is the graphic a raycast finds, and the
    // press reaches the button through it.
    ui::AddImage(o, nullptr);
    auto* b = o->AddComponent<Button>();
    // The name is copied into the listener because the parameter is gone by the time of a click.
    // `this` is held too, so the button must not be clicked after the fixture has ended.
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }

  // Each helper runs a whole frame per event, so the UI has dealt with a press before the release
  // arrives. Tests may therefore check the held state between the two.
  void Press(Vector2 p) {
    Frame([p](InputState& in) { in.PointerPress(p); });
  }
  void MoveTo(Vector2 p) {
    Frame([p](InputState& in) { in.PointerMove(p); });
  }
  void Release(Vector2 p) {
    Frame([p](InputState& in) { in.PointerRelease(p); });
  }
  void Click(Vector2 p) {
    Press(p);
    Release(p);
  }
  // One call is one step in that direction. To test a direction that is held down, use SetKey over
  // several frames instead.
  void Nav(NavDirection d) {
    Frame([d](InputState& in) { in.Navigate(d); });
  }
  void Submit() {
    Frame([](InputState& in) { in.Submit(); });
  }

  Transform* root = nullptr;
  // Names of clicked buttons in the order of their clicks. It is not cleared between steps, so a
  // test that expects no new click compares against the same list as before.
  std::vector<std::string> clicks;
};

// ---- rectangles ----

struct RectCase {
  const char* name;
  // Anchors and pivot are fractions, of the parent and of the rectangle itself; position and size
  // delta are in units. The size delta is added to the span between the anchors, so it is the full
  // size only where both anchors meet.
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;  // inside a 1000 x 500 parent at (100, 50)
};

class RectTransformTest : public UITest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(RectTransformTest, PlacesItsRectangleByAnchorsPivotAndSize) {
  const RectCase& c = GetParam();
  auto* rt = World::Get().Create("r", root)->AddComponent<RectTransform>();
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->pivot = c.pivot;
  rt->anchoredPosition = c.anchoredPosition;
  rt->sizeDelta = c.sizeDelta;
  // The parent rectangle is passed in directly, so the result does not depend on the canvas or on
  // a frame having run.
  const Rect r = rt->ComputeRect({100, 50, 1000, 500});
  EXPECT_FLOAT_EQ(r.x, c.expected.x);
  EXPECT_FLOAT_EQ(r.y, c.expected.y);
  EXPECT_FLOAT_EQ(r.w, c.expected.w);
  EXPECT_FLOAT_EQ(r.h, c.expected.h);
}

// In TopLeftCornerWithOffset the anchor is the parent's upper-left corner, (100, 550); the offset
// moves it to (110, 530), and a pivot at the top puts the lower edge at 530 - 40 = 490. In
// StretchedWithInset the anchors span 1000 x 500, the delta leaves 960 x 480, and the centred
// pivot shares the loss between both sides, giving 120 and 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectTransformTest,
    ::testing::Values(
        RectCase{"CentredFixedSize", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {500, 250, 200, 100}},
        RectCase{"TopLeftCornerWithOffset", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {50, 40}, {110, 490, 50, 40}},
        RectCase{"StretchedFillsParent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50, 1000, 500}},
        RectCase{"StretchedWithInset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {120, 60, 960, 480}},
        RectCase{"BottomStripStretchedAcross", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 80}, {100, 55, 1000, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UITest, CornerOffsetsStretchFromTheAnchorsAndKeepTheOtherCorner) {
  auto* rt = World::Get().Create("r", root)->AddComponent<RectTransform>();
  rt->Stretch();
  rt->SetOffsetMin({10, 20});
  // The upper offset is measured from the upper-right anchor, so negative values go inwards: the
  // width is 1000 - 10 - 30 = 960 and the height 500 - 20 - 40 = 440.
  rt->SetOffsetMax({-30, -40});
  const Rect r = rt->ComputeRect({0, 0, 1000, 500});
  EXPECT_FLOAT_EQ(r.x, 10);
  EXPECT_FLOAT_EQ(r.y, 20);
  EXPECT_FLOAT_EQ(r.w, 960);
  EXPECT_FLOAT_EQ(r.h, 440);
  // Moving one corner has to change both position and size. The upper-right corner stays at 1000 -
  // 30 = 970 and 500 - 40 = 460 while the rectangle grows to reach the origin.
  rt->SetOffsetMin({0, 0});
  const Rect again = rt->ComputeRect({0, 0, 1000, 500});
  EXPECT_FLOAT_EQ(again.x + again.w, 970);  // the upper-right corner stayed
  EXPECT_FLOAT_EQ(again.y + again.h, 460);
  EXPECT_FLOAT_EQ(again.x, 0);
}

TEST_F(UITest, TemplateReadsCornerOffsetsAfterAnchors) {
  // Offsets are distances from the anchors, so a template must have its anchors in place before an
  // offset is turned into position and size. Read the other way round, the later anchors would
  // shift the corners.
  Templates::AddText("Stretched", R"({"name": "Panel", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [10, 10],
       "offsetMax": [-10, -50]},
      {"type": "Image", "color": "#ff0000"}]})");
  GameObject* o = Templates::Instantiate("Stretched", root);
  ASSERT_NE(o, nullptr);
  // screenRect holds what layout last worked out, so a frame must pass before it is read.
  Frame();
  const Rect r = o->GetComponent<RectTransform>()->screenRect();
  EXPECT_FLOAT_EQ(r.x, 10);
  EXPECT_FLOAT_EQ(r.y, 10);
  // The left and right insets of 10 each take 20 from the width; 10 below and 50 above take 60
  // from the height.
  EXPECT_FLOAT_EQ(r.w, Canvas::kWidth - 20);
  EXPECT_FLOAT_EQ(r.h, Canvas::kHeight - 60);
}

// ---- hit-testing and clicks ----

TEST_F(UITest, RaycastFindsTheTopmostTargetAndSkipsNonTargets) {
  // All four graphics share the centre (500, 500) and differ in size: Back covers 300..700, Front
  // 450..550, Glass 200..800 and Hidden 475..525. Each later one lies above the earlier ones, so
  // Glass and Hidden would win at the centre if they were not passed over.
  GameObject* back = ui::Make("Back", root, {0, 0}, {500, 500}, {400, 400});
  ui::AddImage(back, nullptr);
  GameObject* front = ui::Make("Front", root, {0, 0}, {500, 500}, {100, 100});
  ui::AddImage(front, nullptr);
  GameObject* glass = ui::Make("Glass", root, {0, 0}, {500, 500}, {600, 600});
  ui::AddImage(glass, nullptr)->raycastTarget = false;
  GameObject* hidden = ui::Make("Hidden", root, {0, 0}, {500, 500}, {50, 50});
  ui::AddImage(hidden, nullptr)->SetEnabled(false);
  // No frame runs in this test, so the list that Raycast searches has to be brought up to date by
  // hand after the widgets are made and changed.
  UISystem::Rebuild();
  ASSERT_NE(UISystem::Raycast({500, 500}), nullptr);
  EXPECT_EQ(UISystem::Raycast({500, 500})->gameObject().name(), "Front");
  EXPECT_EQ(UISystem::Raycast({400, 400})->gameObject().name(), "Back");
  EXPECT_EQ(UISystem::Raycast({750, 500}), nullptr);  // only the glass is there
  EXPECT_EQ(UISystem::Raycast({20, 20}), nullptr);
}

TEST_F(UITest, ACanvasOfHigherOrderIsAboveWhateverItsCreationOrder) {
  // The canvas of order 5 gets its graphic first, and the one on `root`, of order 0, comes later
  // at the same place. By creation order alone Below would be on top.
  GameObject* top = ui::MakeCanvas("Top", 5);
  GameObject* a = ui::Make("OnTop", &top->transform(), {0, 0}, {300, 300}, {200, 200});
  ui::AddImage(a, nullptr);
  GameObject* b = ui::Make("Below", root, {0, 0}, {300, 300}, {200, 200});
  ui::AddImage(b, nullptr);
  UISystem::Rebuild();
  EXPECT_EQ(UISystem::Raycast({300, 300})->gameObject().name(), "OnTop");
}

TEST_F(UITest, ClickNeedsPressAndReleaseOnTheSameButton) {
  MakeButton("A", {200, 200});
  MakeButton("B", {400, 200});
  Click({200, 200});
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  Press({200, 200});
  Release({400, 200});  // released over another button: no click for either
  // A second press on A shows that the release over B left no half-finished click behind that this
  // press could complete.
  Press({200, 200});
  Release({700, 700});  // released over nothing
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
  // A ends at x 250 and B starts at 350, so 300 hits neither.
  Click({300, 200});  // between them
  EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(UITest, AClickOnAChildGraphicGoesToTheButtonAbove) {
  Button* b = MakeButton("Parent", {300, 300}, {200, 100});
  // The label fills the whole button and lies above it, so the ray meets the label's image. The
  // label has no handler of its own, and the press has to climb to the parent to count.
  GameObject* label = ui::Stretch("Label", &b->transform());
  ui::AddImage(label, nullptr);
  Click({300, 300});
  EXPECT_EQ(clicks, std::vector<std::string>{"Parent"});
}

TEST_F(UITest, DisabledOrInactiveButtonsDoNotClick) {
  Button* off = MakeButton("Off", {200, 200});
  off->interactable = false;
  Button* gone = MakeButton("Gone", {400, 200});
  // The object is switched off as a whole here, while the other button stays visible and only
  // refuses input. Both must ignore the click, but only the visible one has a disabled colour to
  // show.
  gone->gameObject().SetActive(false);
  Click({200, 200});
  Click({400, 200});
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(off->StateColor(), off->disabledColor);
}

TEST_F(UITest, APressedButtonShowsItsPressedLookUntilRelease) {
  Button* b = MakeButton("A", {200, 200});
  auto* image = b->gameObject().GetComponent<Image>();
  const Sprite* down = Sprites::Find("T/Panel");
  b->pressedSprite = down;
  Press({200, 200});
  EXPECT_TRUE(b->IsPressed());
  EXPECT_EQ(image->activeSprite(), down);
  const Color c = image->DrawColor();
  EXPECT_FLOAT_EQ(c.r, b->pressedColor.r);
  Release({200, 200});
  EXPECT_FALSE(b->IsPressed());
  // MakeButton gave the image no sprite of its own, so once the pressed sprite is dropped there is
  // null again.
  EXPECT_EQ(image->activeSprite(), nullptr);
  EXPECT_FLOAT_EQ(image->DrawColor().r, b->normalColor.r);
}

// ---- focus and controllers ----

class FocusTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // Two rows: A B C on top, D E below; the pointer is never used.
    a = MakeButton("A", {200, 800});
    b = MakeButton("B", {500, 800});
    c = MakeButton("C", {800, 800});
    d = MakeButton("D", {200, 500});
    e = MakeButton("E", {500, 500});
  }
  // These are set in SetUp and have no initial value, so nothing may read them earlier. The
  // objects in the world own the buttons; the fixture only points at them.
  Button *a, *b, *c, *d, *e;
};

TEST_F(FocusTest, TheFirstDirectionFocusesTheTopLeftAndTheNextOnesMove) {
  EXPECT_EQ(UISystem::Focused(), nullptr);
  // With no focus yet, the direction itself does not matter: Down lands on the top-left button,
  // not on one in the lower row.
  Nav(NavDirection::Down);
  EXPECT_EQ(UISystem::Focused(), a);
  Nav(NavDirection::Right);
  EXPECT_EQ(UISystem::Focused(), b);
  Nav(NavDirection::Right);
  EXPECT_EQ(UISystem::Focused(), c);
  Nav(NavDirection::Right);  // nothing further: focus stays
  EXPECT_EQ(UISystem::Focused(), c);
  // Both lower buttons are 300 below C, but E is 300 to the side and D is 600.
  Nav(NavDirection::Down);  // E is nearer straight down than D
  EXPECT_EQ(UISystem::Focused(), e);
  Nav(NavDirection::Left);
  EXPECT_EQ(UISystem::Focused(), d);
  Nav(NavDirection::Up);
  EXPECT_EQ(UISystem::Focused(), a);
  Rect r;
  EXPECT_TRUE(UISystem::FocusRect(r));
}

// A title-screen layout: one wide button on top, two columns of two below it, the columns off to
// either side. Down from the top reaches the next row, not the one under it that lines up better.
TEST_F(UITest, DownOnAStaggeredMenuReachesTheNextRowFirst) {
  // From Top, Left is 270 aside and 150 down, while LowerLeft is 270 aside and 270 down. LowerLeft
  // is closer to straight down by angle, so a choice by angle alone would skip a row. Right is
  // exactly as far away as Left, and Left is the one expected.
  Button* top = MakeButton("Top", {960, 580}, {520, 120});
  Button* left = MakeButton("Left", {690, 430});
  MakeButton("Right", {1230, 430});
  Button* lowerLeft = MakeButton("LowerLeft", {690, 310});
  top->Select();
  Nav(NavDirection::Down);
  EXPECT_EQ(UISystem::Focused(), left);
  Nav(NavDirection::Down);
  EXPECT_EQ(UISystem::Focused(), lowerLeft);
}

// A popup's top row: a wide button on the left, the close button on the right, and a slider
// below between them that is nearer to the close button than the wide button is.
TEST_F(UITest, LeftAndRightKeepToTheRowBeforeANearerWidgetBelow) {
  // From Close, More is 1200 to the left at the same height, while Slider is only 600 to the left
  // but 140 lower. More still wins because its vertical span, 855..945, overlaps that of Close,
  // and Slider's, 730..790, does not.
  Button* more = MakeButton("More", {300, 900}, {260, 90});
  Button* close = MakeButton("Close", {1500, 900}, {90, 90});
  Button* slider = MakeButton("Slider", {900, 760}, {560, 60});
  close->Select();
  Nav(NavDirection::Left);
  EXPECT_EQ(UISystem::Focused(), more);
  Nav(NavDirection::Right);
  EXPECT_EQ(UISystem::Focused(), close);
  Nav(NavDirection::Down);
  EXPECT_EQ(UISystem::Focused(), slider) << "with nothing further in the row, the nearest below";
}

TEST_F(FocusTest, TabGoesRoundInReadingOrderAndShiftTabGoesBack) {
  // The key goes down and up in separate frames, so every call is a new press. Without the release
  // the key would simply stay held from one call to the next.
  auto tab = [this] {
    Frame([](InputState& in) { in.SetKey(Key::Tab, true); });
    Frame([](InputState& in) { in.SetKey(Key::Tab, false); });
    return UISystem::Focused();
  };
  // Before anything has the focus, Tab on a menu canvas starts at the top left.
  root->gameObject().GetComponent<Canvas>()->keyNavigation = true;
  std::vector<Selectable*> order;
  // Six presses over five buttons: the sixth shows the wrap from E back to A.
  for (int i = 0; i < 6; ++i) order.push_back(tab());
  EXPECT_EQ(order, (std::vector<Selectable*>{a, b, c, d, e, a}));
  // Shift stays down over both calls. Focus is on A after the loop, so the first step back wraps
  // to E and the second reaches D.
  Frame([](InputState& in) { in.SetKey(Key::LeftShift, true); });
  EXPECT_EQ(tab(), e);
  EXPECT_EQ(tab(), d);
  Frame([](InputState& in) { in.SetKey(Key::LeftShift, false); });
  c->interactable = false;
  EXPECT_EQ(tab(), e) << "a widget that cannot be pressed is passed over";
}

TEST_F(FocusTest, AHeldDirectionRepeatsAfterAShortWaitUntilLetGo) {
  // F fills the gap in the lower row straight below C, so that the later Down has one clear
  // target.
  Button* f = MakeButton("F", {800, 500});
  a->Select();
  Frame([](InputState& in) { in.SetKey(Key::Right, true); });
  EXPECT_EQ(UISystem::Focused(), b) << "the press moves at once";
  // These two counts bracket the wait: the first repeat must come between the 21st and the 26th
  // frame after the press. C is the last in its row, so a further repeat would leave the focus
  // there.
  Frames(20);
  EXPECT_EQ(UISystem::Focused(), b) << "no repeat within the first moment";
  Frames(6);
  EXPECT_EQ(UISystem::Focused(), c) << "then it repeats";
  // Right is let go before Down is pressed, so that only one direction is held at a time.
  Frame([](InputState& in) { in.SetKey(Key::Right, false); });
  Frame([](InputState& in) { in.SetKey(Key::Down, true); });
  EXPECT_EQ(UISystem::Focused(), f);
  Frame([](InputState& in) { in.SetKey(Key::Down, false); });
  Frames(40);
  EXPECT_EQ(UISystem::Focused(), f) << "let go, it stops";
}

TEST_F(FocusTest, SubmitPressesTheFocusedButtonOnly) {
  Submit();
  EXPECT_TRUE(clicks.empty());  // nothing focused yet
  Nav(NavDirection::Down);
  Nav(NavDirection::Right);
  Submit();
  EXPECT_EQ(clicks, std::vector<std::string>{"B"});
  // The Enter key comes in by another route than the Submit event, yet it must press the same
  // focused button, once.
  Frame([](InputState& in) { in.SetKey(Key::Enter, true); });
  EXPECT_EQ(clicks, (std::vector<std::string>{"B", "B"}));
}

TEST_F(FocusTest, ArrowKeysMoveTheFocusOnceSomethingIsFocused) {
  Frame([](InputState& in) { in.SetKey(Key::Right, true); });
  EXPECT_EQ(UISystem::Focused(), nullptr);  // arrows steer the player until a menu is focused
  // The release is needed so that the next SetKey counts as a new press and not as the same one
  // still held.
  Frame([](InputState& in) { in.SetKey(Key::Right, false); });
  // Select gives the focus from code, without a pointer or a direction. After that the arrows
  // belong to the UI, even on a canvas that has no keyNavigation set.
  b->Select();
  Frame([](InputState& in) { in.SetKey(Key::Right, true); });
  EXPECT_EQ(UISystem::Focused(), c);
}

TEST_F(FocusTest, FocusSkipsDisabledButtonsAndOnesHiddenUnderOtherUI) {
  b->interactable = false;
  // The cover spans 700..900 both ways and so hides all of C, which covers 750..850 by 770..830.
  // It is made after the buttons and so lies above them.
  GameObject* cover = ui::Make("Cover", root, {0, 0}, {800, 800}, {200, 200});
  ui::AddImage(cover, nullptr);
  a->Select();
  Nav(NavDirection::Right);
  EXPECT_EQ(UISystem::Focused(), e);  // B is disabled and C is under the cover: E is still to the right
  // B is straight above E but disabled, so the focus takes A, 300 up and 300 to the left.
  Nav(NavDirection::Up);
  EXPECT_EQ(UISystem::Focused(), a);
  b->interactable = true;
  Nav(NavDirection::Right);
  EXPECT_EQ(UISystem::Focused(), b);
}

TEST_F(FocusTest, APointerPressTakesTheFocusAndHidesItsFrame) {
  a->Select();
  Nav(NavDirection::Right);
  EXPECT_TRUE(UISystem::FocusVisible());
  // This presses D, whose centre is (200, 500). The focus moves to it, but the frame disappears
  // because a pointer did it.
  Click({200, 500});
  EXPECT_EQ(UISystem::Focused(), d);
  EXPECT_FALSE(UISystem::FocusVisible());
  Nav(NavDirection::Right);  // the first direction after the pointer only shows the focus
  EXPECT_EQ(UISystem::Focused(), d);
  EXPECT_TRUE(UISystem::FocusVisible());
}

// ---- slider ----

class SliderTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    GameObject* o = ui::Make("Slider", root, {0, 0}, {600, 300}, {400, 40});  // x 400..800
    ui::AddImage(o, nullptr);
    slider = o->AddComponent<Slider>();
    GameObject* fill = ui::Stretch("Fill", &o->transform());
    // The fill lies over the slider's own image. It must not take the ray, so that presses land on
    // the slider's image.
    ui::AddImage(fill, nullptr)->raycastTarget = false;
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->onValueChanged.AddListener([this](float v) { values.push_back(v); });
  }
  Slider* slider = nullptr;
  // One entry for each time onValueChanged fires, in order, which lets tests check both the values
  // and that there were no extra calls.
  std::vector<float> values;
};

TEST_F(SliderTest, PressingAndDraggingSetTheValueFromThePointer) {
  Press({500, 300});
  // The value is the pointer's share of the width: (500 - 400) / 400 = 0.25.
  EXPECT_NEAR(slider->value, 0.25f, 1e-4);
  // At y 330 the pointer is outside the slider, which covers 280..320. Once pressed, the slider
  // keeps following by x alone: (700 - 400) / 400 = 0.75.
  MoveTo({700, 330});
  EXPECT_NEAR(slider->value, 0.75f, 1e-4);
  MoveTo({1500, 300});  // far past the end
  EXPECT_FLOAT_EQ(slider->value, 1);
  Release({1500, 300});
  MoveTo({400, 300});  // not held any more
  EXPECT_FLOAT_EQ(slider->value, 1);
  // One call each for 0.25, 0.75 and 1; the release and the move after it must add nothing.
  ASSERT_EQ(values.size(), 3u);
  // The fill's right anchor is brought in line with the value by a frame, so it is checked only
  // after one.
  Frame();
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 1);
}

TEST_F(SliderTest, WholeNumbersRoundAndFocusStepsIt) {
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value, 3);
  slider->Select();
  Nav(NavDirection::Right);
  EXPECT_FLOAT_EQ(slider->value, 4);
  Nav(NavDirection::Left);
  Nav(NavDirection::Left);
  EXPECT_FLOAT_EQ(slider->value, 2);
  EXPECT_EQ(UISystem::Focused(), slider);  // left and right belong to the slider
  slider->SetValueWithoutNotify(9);
  // SetValue reports 3, the rounded value, not 3.4. The three steps of one report 4, 3 and 2, and
  // the silent change to 9 leaves no entry.
  EXPECT_EQ(values, (std::vector<float>{3, 4, 3, 2}));
}

// ---- scroll views and layouts ----

class ScrollTest : public UITest {
 protected:
  // A 400 x 300 viewport at (200..600, 100..400) holding `count` rows of 100 in a list, or
  // 100 x 100 cells in a grid.
  void Build(int count, bool grid) {
    GameObject* view = ui::Make("View", root, {0, 0}, {400, 250}, {400, 300});
    ui::AddImage(view, nullptr);
    scroll = view->AddComponent<ScrollRect>();
    GameObject* content = World::Get().Create("Content", &view->transform());
    auto* rt = content->AddComponent<RectTransform>();
    // Both anchors sit on the viewport's top edge and the pivot is at the top, so a taller content
    // grows downwards and its first row stays put. A width delta of 0 makes it exactly as wide as
    // the viewport.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 0};
    if (grid) {
      auto* g = content->AddComponent<GridLayoutGroup>();
      g->cellSize = {100, 100};
      g->spacing = {20, 20};
      // With fitContent the group sets the content's height from its children. The height starts
      // at 0, so the scroll range comes from this.
      g->fitContent = true;
    } else {
      auto* l = content->AddComponent<VerticalLayoutGroup>();
      l->fitContent = true;
    }
    for (int i = 0; i < count; ++i) {
      GameObject* cell = World::Get().Create("Cell" + std::to_string(i), &content->transform());
      cell->AddComponent<RectTransform>()->sizeDelta = {100, 100};
      ui::AddImage(cell, nullptr);
      auto* b = cell->AddComponent<Button>();
      // The index is copied into the listener; a reference to the loop variable would be dead by
      // the time of a click.
      b->onClick.AddListener([this, i] { clicks.push_back("Cell" + std::to_string(i)); });
      cells.push_back(cell->GetComponent<RectTransform>());
    }
    // The content is linked once all its cells exist, and the frame after it runs the layout, so
    // rectangles can be read as soon as Build returns.
    scroll->content = rt;
    Frame();
  }
  // This is the rectangle from the last layout, so a test that scrolls runs another frame before
  // it asks again. Build must have been called first, or `scroll` is null.
  Rect ContentRect() const { return scroll->content->screenRect(); }

  ScrollRect* scroll = nullptr;
  // Row or cell i is at index i. The pointers are not owned and are good only while the cells
  // exist.
  std::vector<RectTransform*> cells;
};

TEST_F(ScrollTest, AListStacksItsRowsFromTheTopAndFitsTheirHeight) {
  Build(5, false);
  EXPECT_FLOAT_EQ(ContentRect().h, 500);
  EXPECT_FLOAT_EQ(ContentRect().y + ContentRect().h, 400);  // top-aligned with the viewport
  for (int i = 0; i < 5; ++i) {
    const Rect r = cells[static_cast<size_t>(i)]->screenRect();
    EXPECT_FLOAT_EQ(r.x, 200);
    EXPECT_FLOAT_EQ(r.w, 400);  // rows take the list's width
    // This is the row's top edge: 400 for row 0, 300 for row 1, down to 0 for row 4, which is
    // already below the viewport.
    EXPECT_FLOAT_EQ(r.y + r.h, 400 - 100.0f * static_cast<float>(i));
  }
}

TEST_F(ScrollTest, AGridFillsRowsOfAsManyColumnsAsFit) {
  // The third cell starts after two cells and two gaps, 2 * (100 + 20) = 240.
  Build(7, true);
  // 400 wide: three 100-unit cells with 20 between them (340), a fourth would need 460.
  EXPECT_FLOAT_EQ(cells[2]->screenRect().x, 200 + 240);
  EXPECT_FLOAT_EQ(cells[3]->screenRect().x, 200);
  // The lower edge of the second row is one cell, one gap and another cell below the top, 100 + 20
  // + 100 = 220.
  EXPECT_FLOAT_EQ(cells[3]->screenRect().y, 400 - 220);
  // Seven cells at three to a row need three rows, the last with a single cell, and there are gaps
  // only between rows.
  EXPECT_FLOAT_EQ(ContentRect().h, 3 * 100 + 2 * 20);
}

TEST_F(ScrollTest, TheWheelScrollsWithinTheEnds) {
  Build(10, false);  // 1000 tall in a 300 viewport: 700 to scroll
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  Frame([](InputState& in) {
    in.PointerMove({400, 250});
    in.Scroll(-2);  // towards the user: show what is below
  });
  // The wheel moves the content, but its rectangle shows the move only after the next layout.
  Frame();
  EXPECT_FLOAT_EQ(ContentRect().y + ContentRect().h, 400 + 2 * scroll->scrollSensitivity);
  // Sixty more notches after the first two, enough to pass the 700 units of travel if a notch is
  // worth 11.3 units or more. What is left over must be dropped at the end.
  for (int i = 0; i < 20; ++i) {
    Frame([](InputState& in) { in.Scroll(-3); });
  }
  Frame();
  EXPECT_FLOAT_EQ(ContentRect().y, 100);  // the bottom row rests on the viewport's bottom
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  // The list is at its bottom here, so a wheel turn of 5 upwards would move it if the view took
  // the event.
  Frame([](InputState& in) {
    in.PointerMove({1000, 900});  // outside the view: the wheel does nothing
    in.Scroll(5);
  });
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollTest, DraggingFromAButtonScrollsInsteadOfClicking) {
  Build(10, false);
  Press({400, 350});  // on Cell0
  MoveTo({400, 380});
  MoveTo({400, 500});
  Release({400, 500});
  Frame();
  EXPECT_TRUE(clicks.empty());
  // The content moves by the whole way from the press, 500 - 350 = 150. The first move of 30 is
  // included and is not lost in telling a drag from a click.
  EXPECT_FLOAT_EQ(ContentRect().y + ContentRect().h, 400 + 150);
  // After the drag Cell1 covers 350..450 and Cell2 250..350. The click is right on their shared
  // edge, which counts as the lower edge of Cell1.
  Click({400, 350});  // a still press clicks the row now under it
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], "Cell1");
}

TEST_F(ScrollTest, RowsScrolledOutOfTheViewportCannotBeHit) {
  Build(10, false);
  // Cell3 lies at 0..100, below the viewport: its button must not take the press.
  Click({400, 50});
  EXPECT_TRUE(clicks.empty());
  UISystem::Rebuild();
  EXPECT_EQ(UISystem::Raycast({400, 50}), nullptr);
}

// ---- images ----

struct FillCase {
  const char* name;
  Image::FillMethod method;
  // What the origin means depends on the method: 0 is left and 1 right for horizontal fills, 0 is
  // bottom and 1 top for vertical ones, and 0 is the bottom for the radial one.
  int origin;
  float amount;
  Rect covered;  // bounding box of the mesh inside a 200 x 100 rect at the origin
};

class ImageFillTest : public UITest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillTest, FilledImagesShowTheirAmount) {
  const FillCase& c = GetParam();
  auto* img = ui::AddImage(ui::Make("I", root, {0, 0}, {0, 0}, {10, 10}), Sprites::Find("T/Square"));
  img->type = Image::Type::Filled;
  img->fillMethod = c.method;
  img->fillOrigin = c.origin;
  img->fillAmount = c.amount;
  UIMesh mesh;
  // The rectangle is passed in, so the 10 x 10 size of the object plays no part and no frame is
  // needed.
  img->BuildMesh({0, 0, 200, 100}, Color::White(), mesh);
  ASSERT_FALSE(mesh.vertices.empty());
  // The bounds start inside out, so that the first vertex replaces all four. That only works with
  // at least one vertex, which the assertion above makes sure of.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const UIVertex& v : mesh.vertices) {
    x0 = std::min(x0, v.position.x);
    y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x);
    y1 = std::max(y1, v.position.y);
  }
  EXPECT_NEAR(x0, c.covered.x, 1e-3);
  EXPECT_NEAR(y0, c.covered.y, 1e-3);
  EXPECT_NEAR(x1 - x0, c.covered.w, 1e-3);
  EXPECT_NEAR(y1 - y0, c.covered.h, 1e-3);
}

// A quarter of the 200 width is 50, so from the right the fill starts at 200 - 50 = 150. Three
// tenths of the 100 height is 30, so from the top it starts at 70.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFillTest,
    ::testing::Values(FillCase{"HorizontalFromLeft", Image::FillMethod::Horizontal, 0, 0.25f, {0, 0, 50, 100}},
                      FillCase{"HorizontalFromRight", Image::FillMethod::Horizontal, 1, 0.25f, {150, 0, 50, 100}},
                      FillCase{"VerticalFromBottom", Image::FillMethod::Vertical, 0, 0.5f, {0, 0, 200, 50}},
                      FillCase{"VerticalFromTop", Image::FillMethod::Vertical, 1, 0.3f, {0, 70, 200, 30}},
                      // Clockwise from the bottom through the left: the left half.
                      FillCase{"RadialHalfFromBottom", Image::FillMethod::Radial360, 0, 0.5f, {0, 0, 100, 100}},
                      FillCase{"Full", Image::FillMethod::Horizontal, 0, 1, {0, 0, 200, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UITest, EmptyFillDrawsNothingAndTheTextureCoordinatesFollowTheFill) {
  auto* img = ui::AddImage(ui::Make("I", root, {0, 0}, {0, 0}, {10, 10}), Sprites::Find("T/Square"));
  img->type = Image::Type::Filled;
  img->fillAmount = 0;
  UIMesh mesh;
  img->BuildMesh({0, 0, 200, 100}, Color::White(), mesh);
  EXPECT_TRUE(mesh.vertices.empty());
  img->fillAmount = 0.5f;
  // The same mesh is used again. It is still empty after the first build, so only the half fill's
  // vertices are in it.
  img->BuildMesh({0, 0, 200, 100}, Color::White(), mesh);
  const Sprite* s = img->sprite;
  float uMax = 0;
  for (const UIVertex& v : mesh.vertices) uMax = std::max(uMax, v.uv.x);
  // Half of the fill must show half of the sprite, not the whole sprite squeezed. Texture
  // coordinates are in the same units as the sprite's x and w, and the fill method is left at its
  // default, which this expects to run from the left.
  EXPECT_FLOAT_EQ(uMax, static_cast<float>(s->x) + static_cast<float>(s->w) / 2);
}

TEST_F(UITest, NineSliceKeepsItsCornersAtAnySize) {
  auto* img = ui::AddImage(ui::Make("I", root, {0, 0}, {0, 0}, {10, 10}), Sprites::Find("T/Panel"));
  img->pixelScale = 2;
  UIMesh mesh;
  img->BuildMesh({0, 0, 300, 200}, Color::White(), mesh);
  // Nine patches of four vertices each; neighbours do not share vertices.
  EXPECT_EQ(mesh.vertices.size(), 9u * 4);
  // The first patch is the lower-left corner: 8 sprite pixels at 2 units each.
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, 16);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, 16);
}

// ---- dialogs ----

TEST_F(UITest, AnAlertBlocksWhatIsUnderItAndItsOkIsFocused) {
  // The button covers 810..1110 by 390..690, so the same point at (960, 540) tests it both while
  // the alert is open and after it has closed.
  MakeButton("Under", {960, 540}, {300, 300});
  int closed = 0;
  // The counter is captured by reference and is a local of this test, so the alert has to close
  // before the test returns; the Submit below does that.
  ShowAlert("Title", "Message", [&closed] { ++closed; });
  Frame();
  EXPECT_EQ(OpenAlertCount(), 1);
  ASSERT_NE(UISystem::Focused(), nullptr);
  EXPECT_EQ(UISystem::Focused()->gameObject().name(), "OK");
  Click({960, 540});  // on the alert's panel, over the button below
  EXPECT_TRUE(clicks.empty());
  Nav(NavDirection::Down);  // the focus comes back to OK, the only thing reachable
  ASSERT_NE(UISystem::Focused(), nullptr);
  EXPECT_EQ(UISystem::Focused()->gameObject().name(), "OK");
  Submit();  // a controller's A
  Frame();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(OpenAlertCount(), 0);
  // The same click now gets through, which shows that the alert blocked it before and left nothing
  // behind.
  Click({960, 540});
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
}

TEST_F(UITest, AlertsStackAndCloseNewestFirst) {
  std::vector<int> order;
  ShowAlert("One", "first", [&order] { order.push_back(1); });
  ShowAlert("Two", "second", [&order] { order.push_back(2); });
  Frame();
  EXPECT_EQ(OpenAlertCount(), 2);
  // Closing from code runs the alert's callback just as OK does, and the newest goes first, so 2
  // is recorded before 1.
  CloseTopAlert();
  Frame();
  CloseTopAlert();
  Frame();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(OpenAlertCount(), 0);
}

TEST_F(UITest, PendingNoticesEachOpenAnAlertOnce) {
  Localization::LoadText("Term,English\nNotice_Moved,The old file was kept as {0}.\n", "notices.csv");
  Notices::Add({"Notice_Moved", {"/home/wren/profile.db.corrupt-1"}});
  // This notice has no entry in the table loaded above, and it must still open an alert.
  Notices::Add({"Notice_Other", {}});
  EXPECT_EQ(Notices::Pending()[0].Text(), "The old file was kept as /home/wren/profile.db.corrupt-1.");
  // Showing the notices also empties the queue, and that is why the second call has nothing left
  // to open.
  ShowPendingNotices();
  Frame();
  EXPECT_EQ(OpenAlertCount(), 2);
  EXPECT_TRUE(Notices::Pending().empty());
  ShowPendingNotices();  // a scene opened again shows nothing twice
  EXPECT_EQ(OpenAlertCount(), 2);
  // The table is reached through static calls and not held by the fixture, so it is cleared here
  // to keep the loaded term out of other tests.
  Localization::Clear();
}

TEST_F(UITest, AToastLetsThePointerThroughAndFadesOnRealTimeEvenWhenPaused) {
  MakeButton("Under", {960, 190}, {600, 200});
  ShowToast("Saved", 1.0f);
  Frame();
  EXPECT_EQ(ToastCount(), 1);
  Click({960, 190});
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"});
  // Game time stands still from here on, so only a toast that counts real time can run out within
  // the frames that follow.
  Time::timeScale = 0;
  Frames(60 + 30);  // a second shown and the fade
  EXPECT_EQ(ToastCount(), 0);
}

// A burst of platform notifications (a run's end unlocks a dozen achievements) shows three at a
// time in the corner and lets the rest in as those go, so nothing piles over the screen.
TEST_F(UITest, PlatformNotificationsQueueThreeAtATimeInTheCorner) {
  // A clear button under the top right corner: nothing to read there, but a press to pass on.
  MakeButton("Under", {1700, 1040}, {300, 60})->gameObject().GetComponent<Image>()->color.a = 0.02f;
  // All seven are asked for in the same frame. NotificationCount includes the waiting ones, so it
  // says 7 while only three banners can be seen.
  for (int i = 0; i < 7; ++i) ShowNotification("Unlocked " + std::to_string(i));
  Frame();
  EXPECT_EQ(NotificationCount(), 7);
  int shown = 0;
  for (const auto& o : World::Get().objects()) {
    // Banners are found by name among all objects. Ones that are inactive or already being
    // destroyed are left out, since they are not on the screen.
    if (o->name() != "Banner" || !o->activeInHierarchy() || o->destroying()) continue;
    ++shown;
    const Rect r = o->GetComponent<RectTransform>()->screenRect();
    EXPECT_GT(r.x, 960) << "on the right";
    EXPECT_GT(r.y, 540) << "at the top";
  }
  EXPECT_EQ(shown, 3);
  Click({1700, 1040});
  EXPECT_EQ(clicks, std::vector<std::string>{"Under"}) << "banners never take the pointer";
  Time::timeScale = 0;
  Frames(60 * 3 * 2);  // two rounds of a banner's life (2.2 s and the fade), on real time
  // Two rounds of three use up six of the seven. Each round gets 180 frames, so the 2.2 seconds
  // and the fade have to fit in three seconds.
  EXPECT_EQ(NotificationCount(), 1) << "the seventh comes in the third round";
  Frames(60 * 3);
  EXPECT_EQ(NotificationCount(), 0);
}

// A banner takes the corner where it hides least: the top right, unless a count or a label sits
// there; then the top left, then the bottom left.
TEST_F(UITest, PlatformNotificationsStandWhereTheyCoverNoLabel) {
  // Shows one banner, takes its centre and clears it again, so every call starts with no banner
  // and depends only on the labels present at that moment.
  auto corner = [&] {
    Frame();  // the screen as the last frame laid it out
    ShowNotification("Achievement unlocked: Against All Odds");
    Frame();
    Vector2 centre{-1, -1};
    for (const auto& o : World::Get().objects()) {
      if (o->name() != "Banner" || o->destroying()) continue;
      const Rect r = o->GetComponent<RectTransform>()->screenRect();
      centre = {r.x + r.w / 2, r.y + r.h / 2};
    }
    // The frame after clearing lets the banner go before the next label is added and measured
    // against.
    ClearNotifications();
    Frame();
    return centre;
  };
  const Vector2 free = corner();
  EXPECT_GT(free.x, 960);
  EXPECT_GT(free.y, 540);
  // Anchored to the upper-right corner, its centre on a 1920 x 1080 canvas is (1620, 1040), and it
  // covers x 1340..1900. That takes the first-choice corner.
  GameObject* gold = ui::Make("Gold", root, {1, 1}, {-300, -40}, {560, 70});
  ui::AddText(gold, "12,345", 40, TextAnchor::MiddleRight);
  const Vector2 left = corner();
  EXPECT_LT(left.x, 960);
  EXPECT_GT(left.y, 540);
  // This mirrors the first label in the upper-left corner, x 20..580. Both upper corners are now
  // taken, which leaves the lower left.
  GameObject* back = ui::Make("Back", root, {0, 1}, {300, -40}, {560, 70});
  ui::AddText(back, "Back", 40, TextAnchor::MiddleLeft);
  const Vector2 low = corner();
  EXPECT_LT(low.x, 960);
  EXPECT_LT(low.y, 540);
}

TEST_F(UITest, DialogsSurviveASceneChange) {
  SceneManager::Register("Next", [] {});
  // Five seconds is far longer than the two frames below, so the toast can only be missing if the
  // scene change removed it.
  ShowToast("Still here", 5);
  SceneManager::LoadScene("Next");
  Frames(2);
  EXPECT_EQ(ToastCount(), 1);
}

// ---- menus by keyboard and controller ----

TEST_F(FocusTest, OnAMenuCanvasTheArrowKeysFocusBeforeAnythingIs) {
  // This flag is the difference from the plain canvas, where an arrow key does nothing until
  // something has the focus.
  root->gameObject().GetComponent<Canvas>()->keyNavigation = true;
  Frame([](InputState& in) { in.SetKey(Key::Down, true); });
  EXPECT_EQ(UISystem::Focused(), a);
  EXPECT_TRUE(UISystem::FocusVisible());
  Frame([](InputState& in) { in.SetKey(Key::Down, false); });
  Frame([](InputState& in) { in.SetKey(Key::Right, true); });
  EXPECT_EQ(UISystem::Focused(), b);
}

TEST_F(FocusTest, ADefaultFocusIsShownByTheFirstDirectionAndPressedBySubmit) {
  // After Select the first direction moves the focus at once. A default focus is set quietly
  // instead: its frame is hidden, so the first direction only reveals it.
  UISystem::SetDefaultFocus(e);
  Frame();
  EXPECT_FALSE(UISystem::FocusVisible()) << "a mouse player sees no frame";
  Nav(NavDirection::Left);
  EXPECT_EQ(UISystem::Focused(), e) << "the first direction shows the focus where it is";
  EXPECT_TRUE(UISystem::FocusVisible());
  Submit();
  EXPECT_EQ(clicks, std::vector<std::string>{"E"});
}

TEST_F(ScrollTest, TheFocusWalksPastTheViewportAndTheListFollowsIt) {
  Build(10, false);  // rows 0..2 show; the rest lie below the viewport
  // Rows outside the viewport cannot be hit by the pointer, but the focus must still reach them,
  // unlike buttons covered by other UI, which it skips.
  cells[0]->gameObject().GetComponent<Button>()->Select();
  for (int i = 1; i <= 6; ++i) {
    Nav(NavDirection::Down);
    ASSERT_EQ(UISystem::Focused(), cells[static_cast<size_t>(i)]->gameObject().GetComponent<Button>()) << i;
    // The list scrolls to the newly focused row, and one more frame brings the row's rectangle up
    // to date. Row 3 is the first that needs this, since it starts at 0..100, below the viewport.
    Frame();
    const Rect r = cells[static_cast<size_t>(i)]->screenRect();
    EXPECT_GE(r.y, 100.0f) << "row " << i << " is inside the viewport";
    EXPECT_LE(r.y + r.h, 400.0f) << "row " << i;
  }
  // Six steps up lead from row 6 to row 0, and the list must follow all the way back to its
  // starting place.
  for (int i = 5; i >= 0; --i) Nav(NavDirection::Up);
  Frame();
  EXPECT_FLOAT_EQ(ContentRect().y + ContentRect().h, 400) << "back at the top";
}

}  // namespace

namespace {

// The screen at each shape the game is played at: its units, the world's place, and the UI
// scale a canvas takes as far as its layout's room allows.
struct ShapeCase {
  const char* name;
  float width, height;
  // The expected screen size in UI units, not pixels.
  float unitsX, unitsY;
};

// Screen size and UI scale are global. They are put back in TearDown, which googletest runs even
// after a failed check, so one case cannot change the next.
class ScreenReset : public ::testing::Test {
 protected:
  void TearDown() override {
    tw::Screen::SetPixels(tw::Screen::kReferenceWidth, tw::Screen::kReferenceHeight);
    tw::Screen::SetUIScale(1);
  }
};

class ScreenShapes : public ScreenReset, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ScreenShapes, ShowTheReferenceWholeAndMoreAlongTheLongerSide) {
  const ShapeCase& c = GetParam();
  tw::Screen::SetPixels(c.width, c.height);
  const tw::Vector2 u = tw::Screen::Units();
  EXPECT_NEAR(u.x, c.unitsX, 0.5f);
  EXPECT_NEAR(u.y, c.unitsY, 0.5f);
  // The cropped world covers the screen and keeps 16:9.
  const tw::Rect w = tw::Screen::WorldRect();
  // The world may stick out past the screen but must not leave a gap. For FourByThree, 1920 x 1440
  // units need a 16:9 world of 2560 x 1440, which is 640 wider than the screen.
  EXPECT_LE(w.x, 0.01f);
  EXPECT_LE(w.y, 0.01f);
  EXPECT_GE(w.x + w.w, u.x - 0.01f);
  EXPECT_GE(w.y + w.h, u.y - 0.01f);
  EXPECT_NEAR(w.w / w.h, 16.0f / 9.0f, 1e-3f);
}

// Pixels are divided by the smaller of width / 1920 and height / 1080. Handheld gives 0.667 and
// 0.741, so the units are 1280 / 0.667 = 1920 by 800 / 0.667 = 1200: the width fits exactly and
// the height gains room.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes,
                         ::testing::Values(ShapeCase{"HD", 1280, 720, 1920, 1080},
                                           ShapeCase{"UltraHD", 3840, 2160, 1920, 1080},
                                           ShapeCase{"Handheld", 1280, 800, 1920, 1200},
                                           ShapeCase{"FourByThree", 1440, 1080, 1920, 1440},
                                           ShapeCase{"UltraWide", 2560, 1080, 2560 * 1080 / 1080.0f, 1080},
                                           ShapeCase{"Phone", 2340, 1080, 2340, 1080}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

struct ScaleCase {
  const char* name;
  float width, height, uiScale;
  // The room the layout needs, in the canvas's own units. The scale may not grow so far that the
  // canvas becomes smaller than this.
  tw::Vector2 minSize;
  float expected;
};

class CanvasScale : public ScreenReset, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, GrowsOnlyAsFarAsTheLayoutStillFits) {
  const ScaleCase& c = GetParam();
  // A bare canvas that belongs to no object is enough, since both results come from its minSize
  // and the global screen.
  tw::Canvas canvas;
  canvas.minSize = c.minSize;
  tw::Screen::SetPixels(c.width, c.height);
  tw::Screen::SetUIScale(c.uiScale);
  EXPECT_NEAR(canvas.UnitScale(), c.expected, 1e-4f);
  // The canvas is the screen in its own, larger or smaller, units.
  EXPECT_NEAR(canvas.Size().x * c.expected, tw::Screen::Units().x, 0.01f);
}

// The scale is the smaller of the wanted one and the room on each axis. PanelGrowsUntilItFills has
// 1920 / 1200 = 1.6 and 1080 / 900 = 1.2, so 1.2 wins over 1.5. On the taller screen there are
// 1440 units of height, 1440 / 900 = 1.6, and the full 1.5 fits. OutOfRangeIsClamped has room for
// 2, so its 1.5 is the upper limit of the setting itself.
INSTANTIATE_TEST_SUITE_P(
    Scales, CanvasScale,
    ::testing::Values(ScaleCase{"FullScreenMenuStays", 1920, 1080, 1.5f, {1920, 1080}, 1},
                      ScaleCase{"SmallerAlwaysShrinks", 1920, 1080, 0.75f, {1920, 1080}, 0.75f},
                      ScaleCase{"HudGrowsAll", 3840, 2160, 1.5f, {1280, 720}, 1.5f},
                      ScaleCase{"PanelGrowsUntilItFills", 1920, 1080, 1.5f, {1200, 900}, 1.2f},
                      ScaleCase{"TallerScreenLetsItGrow", 1440, 1080, 1.5f, {1200, 900}, 1.5f},
                      ScaleCase{"OutOfRangeIsClamped", 1920, 1080, 9.0f, {960, 540}, 1.5f}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

}  // namespace
