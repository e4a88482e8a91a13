// How a pointer position maps into it (a high-DPI
// drawable included), and where a remembered window opens again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/sdl/WindowGeometry.h"

namespace {

using tw::PlaceOnDisplays;
using tw::WindowPointToCanvas;

struct PointerCase {
  const char* name;
  int windowW, windowH, drawableW, drawableH;
  float x, y;            // in the window's points
  float canvasX, canvasY;
};

class PointerMapping : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerMapping, LandsOnTheSameCanvasPointWhateverTheDrawablesDensity) {
  const PointerCase& c = GetParam();
  const tw::Vector2 p = WindowPointToCanvas(c.x, c.y, c.windowW, c.windowH, c.drawableW, c.drawableH);
  EXPECT_NEAR(p.x, c.canvasX, 0.5f);
  EXPECT_NEAR(p.y, c.canvasY, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PointerMapping,
    ::testing::Values(
        PointerCase{"Centre", 960, 540, 960, 540, 480, 270, 960, 540},
        PointerCase{"TopLeftCornerIsTheCanvasTop", 960, 540, 960, 540, 0, 0, 0, 1080},
        // A 2x screen: the window is 960 x 540 points and 1920 x 1080 pixels.
        PointerCase{"HighDpiCentre", 960, 540, 1920, 1080, 480, 270, 960, 540},
        PointerCase{"HighDpiQuarter", 960, 540, 1920, 1080, 240, 405, 480, 270},
        PointerCase{"HighDpiBottomRight", 960, 540, 1920, 1080, 960, 540, 1920, 0},
        // 4:3 at 2x: the picture is 1920 x 1440 units, taller than the reference.
        PointerCase{"HighDpiFourThirdsTop", 800, 600, 1600, 1200, 400, 0, 960, 1440},
        PointerCase{"HighDpiFourThirdsNearBottom", 800, 600, 1600, 1200, 400, 525, 960, 180},
        // 21:9: 2520 x 1080 units, wider than the reference.
        PointerCase{"UltraWideLeftPart", 2520, 1080, 2520, 1080, 300, 540, 300, 540},
        PointerCase{"UltraWideRightEdge", 2520, 1080, 2520, 1080, 2520, 0, 2520, 1080},
        // A fractional scale (1.5x).
        PointerCase{"OneAndAHalf", 1280, 720, 1920, 1080, 640, 180, 960, 810}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaceCase {
  const char* name;
  SDL_Rect saved;
  SDL_Rect expected;
};

class WindowPlace : public ::testing::TestWithParam<PlaceCase> {};

// A 1920 x 1080 display with a 1280 x 1024 one to its right.
const std::vector<SDL_Rect> kDisplays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

TEST_P(WindowPlace, IsKeptWhileADisplayShowsItsTopElseCentred) {
  const PlaceCase& c = GetParam();
  const SDL_Rect r = PlaceOnDisplays(c.saved, kDisplays);
  EXPECT_EQ(r.x, c.expected.x);
  EXPECT_EQ(r.y, c.expected.y);
  EXPECT_EQ(r.w, c.expected.w);
  EXPECT_EQ(r.h, c.expected.h);
}

INSTANTIATE_TEST_SUITE_P(
    Places, WindowPlace,
    ::testing::Values(
        PlaceCase{"OnTheFirstDisplay", {100, 80, 1280, 720}, {100, 80, 1280, 720}},
        PlaceCase{"OnTheSecondDisplay", {2000, 100, 1024, 576}, {2000, 100, 1024, 576}},
        PlaceCase{"HangingOffTheRightButGrabbable", {1700, 500, 1280, 720}, {1700, 500, 1280, 720}},
        PlaceCase{"WhereAThirdDisplayWas", {3300, 200, 1280, 720}, {320, 180, 1280, 720}},
        PlaceCase{"TitleBarAboveEveryDisplay", {300, -200, 1280, 720}, {320, 180, 1280, 720}},
        PlaceCase{"LargerThanTheDisplayIsShrunk", {-5000, 0, 2560, 1440}, {0, 0, 1920, 1080}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPlaceNoDisplays, LeavesThePlaceAsItIs) {
  const SDL_Rect r = PlaceOnDisplays({10, 20, 300, 200}, {});
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.w, 300);
}

}  // namespace
