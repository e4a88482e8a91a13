// The layout check: widgets off the screen and text too big for its box are found, measured with
// the font's real glyphs, at every screen shape.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "tests/CaseName.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

// Places widgets on one canvas and asks CheckFrameLayout for the problems it finds at a given
// screen size in pixels, each reported with the object's path and a description. Widgets and the
// UI scale must be set before that call, since it works on the canvas as it stands; rects and
// Screen::Units read afterwards belong to the size just checked. Screen's size and UI scale are
// static and outlive a test, so TearDown puts the reference size and scale 1 back.
class LayoutCheckTest : public twtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvas = World::Get().Create("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    Screen::SetPixels(Screen::kReferenceWidth, Screen::kReferenceHeight);
    Screen::SetUIScale(1);
    EngineTest::TearDown();
  }
  Text* Label(const char* name, Vector2 anchor, Vector2 at, Vector2 size, const std::string& s, float fontSize = 40) {
    GameObject* o = ui::Make(name, &canvas->transform(), anchor, at, size);
    return ui::AddText(o, s, fontSize, TextAnchor::MiddleCenter);
  }
  // Problems of the objects named `name` alone.
  std::vector<LayoutProblem> Of(const std::vector<LayoutProblem>& all, const std::string& name) {
    std::vector<LayoutProblem> mine;
    for (const LayoutProblem& p : all) {
      // where is a path such as Canvas/Tall, so the name is matched against its end. The length
      // test comes first because the unsigned subtraction would wrap for a path shorter than the
      // name.
      if (p.where.size() >= name.size() && p.where.compare(p.where.size() - name.size(), name.size(), name) == 0) {
        mine.push_back(p);
      }
    }
    return mine;
  }
  GameObject* canvas = nullptr;
};

struct ScreenCase {
  const char* name;
  int width, height;
  float uiScale;
};

// The parameter comes in through WithParamInterface because the fixture already derives from a
// gtest Test; TestWithParam would add a second one.
class LayoutCheckAtEveryShape : public LayoutCheckTest, public ::testing::WithParamInterface<ScreenCase> {};

// A title that fits, a corner button, and a text made far too long for its box: the long text
// is the one problem at every screen shape and scale; the rest reads well everywhere.
TEST_P(LayoutCheckAtEveryShape, FindsTheOversizedTextAndNothingElse) {
  const ScreenCase& c = GetParam();
  Label("Title", {0.5f, 1}, {0, -80}, {900, 100}, "Choose a Hero", 64);
  GameObject* corner = ui::Make("Corner", &canvas->transform(), {1, 0}, {-80, 80}, {120, 120});
  ui::AddImage(corner, nullptr);
  Label("Cramped", {0.5f, 0.5f}, {0, 0}, {200, 50}, "Unterhaltungselektronikfachgeschäft", 40);
  Screen::SetUIScale(c.uiScale);
  const std::vector<LayoutProblem> found = CheckFrameLayout(c.width, c.height);
  // The message is empty for an empty list, so a failure with no problems found does not index
  // found[0].
  ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found[0].where + " " + found[0].what);
  EXPECT_EQ(found[0].where, "Canvas/Cramped");
  EXPECT_NE(found[0].what.find("Unterhaltungselektronik"), std::string::npos) << found[0].what;
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutCheckAtEveryShape,
                         ::testing::Values(ScreenCase{"HD", 1280, 720, 1}, ScreenCase{"UltraHD", 3840, 2160, 1},
                                           ScreenCase{"Handheld", 1280, 800, 1}, ScreenCase{"FourByThree", 1440, 1080, 1},
                                           ScreenCase{"UltraWide", 3440, 1440, 1}, ScreenCase{"Phone", 2340, 1080, 1},
                                           ScreenCase{"SmallUI", 1280, 720, 0.75f},
                                           ScreenCase{"LargeUIAtUltraHD", 3840, 2160, 1.5f}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return test::CaseName(info.param.name); });

TEST_F(LayoutCheckTest, TextThatFitsItsBoxPassesAndTooManyLinesFail) {
  Label("Fits", {0.5f, 0.5f}, {0, 200}, {600, 60}, "Start", 40);
  Label("Tall", {0.5f, 0.5f}, {0, -200}, {600, 60}, "one\ntwo\nthree", 40);
  Text* wide = Label("Wide", {0.5f, 0.5f}, {0, 0}, {100, 60}, "Achievements", 40);
  // Without wrapping the word stays on one line, so the overflow is reported as width rather than
  // height.
  wide->wrap = false;
  const auto found = CheckFrameLayout(1920, 1080);
  EXPECT_TRUE(Of(found, "Fits").empty());
  ASSERT_EQ(Of(found, "Tall").size(), 1u);
  EXPECT_NE(Of(found, "Tall")[0].what.find("taller"), std::string::npos);
  ASSERT_EQ(Of(found, "Wide").size(), 1u);
  EXPECT_NE(Of(found, "Wide")[0].what.find("wider"), std::string::npos);
}

TEST_F(LayoutCheckTest, AWidgetPastTheEdgeIsFoundUnlessItIsHiddenOrABackdrop) {
  // Centred 40 units past the right edge of 1920, it spans 1860..2060 and so is partly visible.
  GameObject* off = ui::Make("OffRight", &canvas->transform(), {1, 0.5f}, {40, 0}, {200, 100});
  ui::AddImage(off, nullptr);
  GameObject* hidden = ui::Make("Hidden", &canvas->transform(), {0, 0.5f}, {-300, 0}, {200, 100});
  // Alpha 0 means nothing is seen, although the box lies wholly off screen at -400..-200.
  ui::AddImage(hidden, nullptr, {1, 1, 1, 0});
  // Reaches past all four edges, -1040..2960 across and -960..2040 up, which is accepted as a
  // backdrop.
  GameObject* backdrop = ui::Make("Backdrop", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {4000, 3000});
  ui::AddImage(backdrop, nullptr);
  const auto found = CheckFrameLayout(1920, 1080);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].where, "Canvas/OffRight");
}

// A fixed-size widget centred at 16:9 stays whole at 4:3, and one anchored to the right edge
// follows it at 21:9: the canvas is as large as the screen.
TEST_F(LayoutCheckTest, TheCanvasGrowsWithTheScreensLongerSide) {
  GameObject* centre = ui::Make("Centre", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {1800, 1000});
  ui::AddImage(centre, nullptr);
  GameObject* right = ui::Make("Right", &canvas->transform(), {1, 1}, {-60, -60}, {100, 100});
  ui::AddImage(right, nullptr);
  // The canvas is 1920 x 1440 units at 1440 x 1080, 2560 x 1080 at 2560 x 1080 and 1920 x 1200 at
  // 1280 x 800, so 1800 x 1000 fits each time. The right box, centred 60 from the edges and 100
  // wide, ends 10 units inside.
  for (const auto& [w, h] : {std::pair{1440, 1080}, std::pair{2560, 1080}, std::pair{1280, 800}}) {
    EXPECT_TRUE(CheckFrameLayout(w, h).empty()) << w << "x" << h;
    const Vector2 u = Screen::Units();
    const Rect r = right->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.x + r.w / 2, u.x - 60, 0.01f) << w << "x" << h;
    EXPECT_NEAR(r.y + r.h / 2, u.y - 60, 0.01f) << w << "x" << h;
  }
}

// A button laid over the last line of a text hides words: found. A part inside the text's own
// object, a part beside it and text behind a popup's full-screen backdrop are not.
TEST_F(LayoutCheckTest, APartDrawnOverLettersIsFoundUnlessItIsTheTextsOwnOrBehindABackdrop) {
  Label("Body", {0.5f, 0.5f}, {0, 0}, {800, 200}, "The first line of the help\nand the last line of it", 40);
  GameObject* close = ui::Make("Close", &canvas->transform(), {0.5f, 0.5f}, {0, -30}, {300, 90});
  ui::AddImage(close, nullptr);
  GameObject* beside = ui::Make("Beside", &canvas->transform(), {0.5f, 0.5f}, {600, 0}, {200, 200});
  ui::AddImage(beside, nullptr);
  Text* label = Label("Label", {0.5f, 0.5f}, {0, 300}, {600, 80}, "Start", 40);
  GameObject* inside = ui::Make("Glow", &label->gameObject().transform(), {0.5f, 0.5f}, {0, 0}, {600, 80});
  ui::AddImage(inside, nullptr, {1, 1, 0, 0.5f});
  const auto found = CheckFrameLayout(1920, 1080);
  ASSERT_EQ(Of(found, "Body").size(), 1u);
  EXPECT_NE(Of(found, "Body")[0].what.find("is covered by Canvas/Close"), std::string::npos) << Of(found, "Body")[0].what;
  EXPECT_TRUE(Of(found, "Label").empty());

  // With a popup's veil over the whole screen, nothing behind it is meant to be read.
  GameObject* veil = ui::Make("Veil", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {4000, 3000});
  ui::AddImage(veil, nullptr, {0, 0, 0, 0.6f});
  EXPECT_TRUE(Of(CheckFrameLayout(1920, 1080), "Body").empty());
}

TEST(ContrastRatio, FollowsTheAccessibilityFormula) {
  EXPECT_NEAR(ContrastRatio(Color::Black(), Color::White()), 21.0f, 0.01f);
  EXPECT_NEAR(ContrastRatio(Color::White(), Color::Black()), 21.0f, 0.01f);
  EXPECT_NEAR(ContrastRatio({0.5f, 0.2f, 0.9f, 1}, {0.5f, 0.2f, 0.9f, 1}), 1.0f, 1e-4f);
  // #777777 on white is the guidelines' well-known near miss: 4.48 to 1.
  const float grey = 0x77 / 255.0f;
  EXPECT_NEAR(ContrastRatio({grey, grey, grey, 1}, Color::White()), 4.48f, 0.01f);
}

struct ContrastCase {
  const char* name;
  Color ink;
  float outline;
  bool problem;
};

class TextContrast : public LayoutCheckTest, public ::testing::WithParamInterface<ContrastCase> {};

// A label on a light-yellow face: white letters fade into it, dark ones read, and white ones
// with a dark rim read too.
TEST_P(TextContrast, IsMeasuredAgainstWhatLiesBehindTheLetters) {
  GameObject* face = ui::Make("Face", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {700, 160});
  ui::AddImage(face, nullptr, {0.97f, 0.84f, 0.29f, 1});
  Text* t = ui::AddText(ui::Stretch("Label", &face->transform()), "Start the run", 56, TextAnchor::MiddleCenter,
                        GetParam().ink, true);
  t->outline = GetParam().outline;
  const auto found = Of(CheckFrameContrast(1280, 720), "Label");
  EXPECT_EQ(found.size(), GetParam().problem ? 1u : 0u);
  if (!found.empty()) {
    EXPECT_NE(found[0].what.find("contrast of 1."), std::string::npos) << found[0].what;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TextContrast,
                         ::testing::Values(ContrastCase{"WhiteOnYellow", Color::White(), 0, true},
                                           ContrastCase{"DarkOnYellow", {0.23f, 0.14f, 0.07f, 1}, 0, false},
                                           ContrastCase{"WhiteWithRim", Color::White(), 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row of a scroll view half scrolled out of it: its letters are read where the view shows them,
// on their own face, not against what lies beyond the view where they are not drawn.
TEST_F(LayoutCheckTest, ContrastReadsOnlyWhatAScrollViewShows) {
  GameObject* view = ui::Make("View", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {700, 300});
  ui::AddImage(view, nullptr, {0.05f, 0.05f, 0.1f, 1});
  auto* scroll = view->AddComponent<ScrollRect>();
  GameObject* content = ui::Make("Content", &view->transform(), {0.5f, 1}, {0, 0}, {700, 300});
  content->GetComponent<RectTransform>()->pivot = {0.5f, 1};
  scroll->content.Reset(content->GetComponent<RectTransform>());
  // The face reaches 90 units below the view; its label is centred on it, so the lower half of its
  // letters is cut off too.
  GameObject* face = ui::Make("Face", &content->transform(), {0.5f, 0}, {0, -10}, {700, 160});
  ui::AddImage(face, nullptr, {0.97f, 0.84f, 0.29f, 1});
  ui::AddText(ui::Stretch("Label", &face->transform()), "Start the run", 56, TextAnchor::MiddleCenter,
              {0.23f, 0.14f, 0.07f, 1}, true);
  EXPECT_TRUE(Of(CheckFrameContrast(1280, 720), "Label").empty());
}

}  // namespace
