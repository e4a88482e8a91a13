// What the SDL drawer puts on screen, read back from the software renderer: no display needed.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

// Builds small worlds, runs an engine frame, lets the drawer paint it into a memory surface and
// compares the resulting pixels with expected colours. The fixture stacks the surface, an SDL
// renderer over it and the drawer on top, so release runs the other way. Scenes change between two
// Draw calls to show what a material value or camera target alters. World points go through At,
// which assumes a camera at the origin, while Pixel and CountInBox take output pixels with row 0
// at the top. The last two tests draw to outputs of their own size.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// 960 x 540 output: the canvas at half scale, 30 output pixels per world unit with the default
// camera at the origin. The generated atlas's 16-pixel sprites at scale 5 are 120 pixels across.
class DrawTest : public twtest::EngineTest {
 protected:
  static constexpr int kW = 960, kH = 540;

  void SetUp() override {
    EngineTest::SetUp();
    // RGBA32 names a byte order, not an integer layout, so bytes 0, 1 and 2 of a pixel are red,
    // green and blue on any machine; Pixel depends on that.
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    drawer = std::make_unique<SdlRenderer>(sdl);
    camera = World::Get().Create("Camera")->AddComponent<Camera>();
    camera->backgroundColor = {0, 0, 0.5f, 1};
  }
  void TearDown() override {
    drawer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    EngineTest::TearDown();
  }
  SpriteRenderer* Sprite(const char* sprite, Vector2 at, int order = 0) {
    GameObject* o = World::Get().Create(sprite);
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetLocalScale({5, 5, 1});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = Sprites::Find(std::string("T/") + sprite);
    r->sortingOrder = order;
    return r;
  }
  // Frame comes first so that the drawer sees the current state of the world. SDL may hold draw
  // commands back in a batch, and presenting flushes them into the surface; pixels read before
  // that could be stale.
  void Draw() {
    Frame();
    drawer->DrawFrame();
    SDL_RenderPresent(sdl);
  }
  // The output pixel at a world point.
  Rgb At(Vector2 p) const { return Pixel(static_cast<int>(kW / 2 + p.x * 30), static_cast<int>(kH / 2 - p.y * 30)); }
  // Rows are pitch bytes apart, which may exceed width times 4. Nothing checks the range, so x
  // must stay within 0..959 and y within 0..539.
  Rgb Pixel(int x, int y) const {
    const auto* px = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    return {px[0], px[1], px[2]};
  }
  int CountInBox(int x0, int y0, int x1, int y1, const Rgb& c) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(x, y) == c;
    return n;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> drawer;
  Camera* camera = nullptr;
};

const Rgb kBackground{0, 0, 128};
const Rgb kSquareRed{0xE8, 0x55, 0x3D};

TEST_F(DrawTest, ClearsToTheCameraColourAndDrawsASpriteWhereItIs) {
  Sprite("Square", {0, 0});
  Draw();
  EXPECT_EQ(At({0, 0}), kSquareRed);
  EXPECT_EQ(At({-1.5f, 0}), kSquareRed);
  EXPECT_EQ(At({2.5f, 0}), kBackground);
  EXPECT_EQ(Pixel(2, 2), kBackground);
}

TEST_F(DrawTest, HigherSortingOrderDrawsOnTopWhateverTheCreationOrder) {
  SpriteRenderer* top = Sprite("Square", {0, 0}, 5);
  top->color = {0, 1, 1, 1};
  // This square spans x -1.5..2.5 and the tinted one -2..2, so the origin is shared while 2.2
  // belongs to the lower one alone.
  Sprite("Square", {0.5f, 0}, 1);
  Draw();
  EXPECT_EQ(At({0, 0}), (Rgb{0, 0x55, 0x3D}));
  EXPECT_EQ(At({2.2f, 0}), kSquareRed);  // the lower one shows beside it
}

TEST_F(DrawTest, GlowFlashesTheSpriteWhite) {
  SpriteRenderer* s = Sprite("Square", {0, 0});
  s->material.SetFloat("_Glow", 2);
  Draw();
  EXPECT_EQ(At({0, 0}), (Rgb{255, 255, 255}));
  EXPECT_EQ(At({2.5f, 0}), kBackground);  // only the sprite's own pixels
  s->material.SetFloat("_Glow", 1);
  Draw();
  const Rgb half = At({0, 0});
  EXPECT_GT(half.g, kSquareRed.g + 40);  // halfway to white
  EXPECT_LT(half.g, 250);
}

TEST_F(DrawTest, DissolveEatsTheSpriteAsFadeAmountRises) {
  SpriteRenderer* s = Sprite("Square", {0, 0});
  auto covered = [&] {
    Draw();
    return kW * kH - CountInBox(0, 0, kW, kH, kBackground);
  };
  const int whole = covered();
  // The 120-pixel square covers 14400 pixels; the margin of 300 is less than one row around its
  // 480-pixel rim.
  EXPECT_NEAR(whole, 120 * 120, 300);
  int last = whole;
  for (float f : {0.1f, 0.3f, 0.5f}) {
    s->material.SetFloat("_FadeAmount", f);
    const int now = covered();
    EXPECT_LT(now, last) << f;
    EXPECT_GT(now, 0) << f;
    last = now;
  }
  s->material.SetFloat("_FadeAmount", 0.7f);
  EXPECT_EQ(covered(), 0);
}

TEST_F(DrawTest, OutlineDrawsAColouredRimOutsideTheSprite) {
  SpriteRenderer* s = Sprite("Square", {0, 0});
  // World x 2.15 is output column 544: the square ends at 540 and one art pixel is 7.5 columns
  // wide, so the probe falls in the first ring outside.
  const Vector2 justOutside{2.0f + 0.15f, 0};  // one art pixel is 0.25 units at this scale
  Draw();
  EXPECT_EQ(At(justOutside), kBackground);
  s->material.EnableKeyword("OUTBASE_ON");
  s->material.SetFloat("_OutlineWidth", 0.005f);
  s->material.SetColor("_OutlineColor", {0, 1, 0, 1});
  Draw();
  EXPECT_EQ(At(justOutside), (Rgb{0, 255, 0}));
  EXPECT_EQ(At({0, 0}), kSquareRed);  // the sprite itself stays on top
  EXPECT_EQ(At({3, 0}), kBackground);
}

TEST_F(DrawTest, ThingsTheCameraDoesNotSeeAreNotDrawnAndTheCameraFollowsItsTarget) {
  // The view is 960 / 30 = 32 units wide, so it ends at x 16 while this square starts at 38.
  SpriteRenderer* s = Sprite("Square", {40, 0});
  Draw();
  EXPECT_EQ(CountInBox(0, 0, kW, kH, kSquareRed), 0);
  camera->target = &s->gameObject();
  Draw();
  // At counts from the output's centre, which is now the target's place instead of the world
  // origin.
  EXPECT_EQ(At({0, 0}), kSquareRed);
}

TEST_F(DrawTest, UIIsDrawnOverTheWorldWithFillsAndText) {
  Sprite("Square", {0, 0});
  GameObject* canvas = ui::MakeCanvas("Canvas", 0);
  // Left half of a centred 400 x 200 bar.
  Image* bar = ui::AddImage(ui::Make("Bar", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {400, 200}), nullptr,
                            {1, 1, 0, 1});
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.5f;
  GameObject* label = ui::Make("Label", &canvas->transform(), {0.5f, 0}, {0, 100}, {800, 120});
  ui::AddText(label, "<size=80><b>Hello</b></size>", 40);
  Draw();
  // The bar covers columns 380..580 and its filled half ends at 480. Column 430 is therefore
  // yellow, and 530 shows the red square behind, which reaches to 540.
  EXPECT_EQ(Pixel(kW / 2 - 50, kH / 2), (Rgb{255, 255, 0}));
  EXPECT_EQ(Pixel(kW / 2 + 50, kH / 2), kSquareRed);
  // The text's box (canvas y 40..160, so output rows 460..520) holds lit pixels.
  int lit = 0;
  // The camera's blue has no red or green and the square ends at row 330, so bright red and green
  // together here can come only from the text.
  for (int y = 460; y < 520; ++y)
    for (int x = 280; x < 680; ++x) lit += Pixel(x, y).r > 200 && Pixel(x, y).g > 200;
  EXPECT_GT(lit, 400);
}

TEST_F(DrawTest, ScrollViewsClipTheirContent) {
  GameObject* canvas = ui::MakeCanvas("Canvas", 0);
  GameObject* view = ui::Make("View", &canvas->transform(), {0, 0}, {960, 540}, {200, 200});
  ui::AddImage(view, nullptr, {0, 0, 0, 1});
  view->AddComponent<ScrollRect>();
  GameObject* big = ui::Make("Big", &view->transform(), {0.5f, 0.5f}, {0, 0}, {600, 600});
  ui::AddImage(big, nullptr, {0, 1, 0, 1});
  Draw();
  EXPECT_EQ(Pixel(kW / 2, kH / 2), (Rgb{0, 255, 0}));
  // Big would cover columns 330..630, but the view ends at 530, so column 560 turns green only if
  // clipping fails.
  EXPECT_EQ(Pixel(kW / 2 + 80, kH / 2), kBackground);  // canvas x 1120: outside the view
}

TEST_F(DrawTest, NotSixteenByNineFillsTheOutput) {
  SDL_Surface* tall = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(tall);
  {
    SdlRenderer d(r);
    Frame();
    d.DrawFrame();
    SDL_RenderPresent(r);
    const SDL_FRect v = d.Viewport();
    EXPECT_FLOAT_EQ(v.w, 400);
    EXPECT_FLOAT_EQ(v.h, 400);
    const auto* px = static_cast<const uint8_t*>(tall->pixels);
    EXPECT_EQ(px[2], 128);  // no black bar: the camera's colour reaches the top row
    EXPECT_EQ(px[200 * tall->pitch + 200 * 4 + 2], 128);
    // A square screen is 1920 units across and as many up; the bottom edge's middle is x 960.
    const Vector2 c = d.PixelToCanvas(200, 400);
    EXPECT_NEAR(c.x, 960, 1e-3);
    EXPECT_NEAR(c.y, 0, 1e-3);
    EXPECT_NEAR(d.PixelToCanvas(0, 0).y, 1920, 1e-3);
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(tall);
}

TEST_F(DrawTest, ShotWritesAPngOfTheScene) {
  SceneManager::Register("Shot", [] {
    World::Get().Create("Cam")->AddComponent<Camera>();
    GameObject* o = World::Get().Create("S");
    o->transform().SetLocalScale({5, 5, 1});
    o->AddComponent<SpriteRenderer>()->sprite = Sprites::Find("T/Square");
  });
  const std::string out = (std::filesystem::path(::testing::TempDir()) / "shot.png").string();
  ASSERT_TRUE(RenderShot("Shot", 3, 320, 180, out));
  SDL_Surface* png = IMG_Load(out.c_str());
  ASSERT_NE(png, nullptr);
  // A loaded PNG may have another pixel layout, so it is converted before bytes are indexed at 4
  // per pixel. The square is 40 pixels wide at this size, with pixel (160, 90) at its middle.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  EXPECT_EQ(rgba->w, 320);
  EXPECT_EQ(rgba->h, 180);
  const auto* centre = static_cast<const uint8_t*>(rgba->pixels) + 90 * rgba->pitch + 160 * 4;
  EXPECT_EQ(centre[0], kSquareRed.r);
  EXPECT_EQ(centre[1], kSquareRed.g);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
  EXPECT_FALSE(RenderShot("NoSuchScene", 1, 320, 180, out));
}

}  // namespace
