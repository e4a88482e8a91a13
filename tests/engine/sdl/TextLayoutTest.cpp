// Text laid out with the font's real glyphs (SDL2_ttf), on a software renderer.
#include <SDL.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/EngineFixture.h"

namespace {

using namespace tw;

class TextLayoutTest : public twtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    sdl = SDL_CreateSoftwareRenderer(surface);
    cache = std::make_unique<GlyphCache>(sdl);
    text = World::Get().Create("T")->AddComponent<Text>();
  }
  void TearDown() override {
    cache.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    EngineTest::TearDown();
  }
  // Lays out at one output pixel per canvas unit in a 1000 x 500 box.
  const TextLayout& Lay(const std::string& s, float width = 1000) {
    text->text = s;
    EXPECT_TRUE(cache->Layout(*text, width, 500, 1));
    return text->layout;
  }
  static float Height(const TextLayout::Glyph& g) { return g.y1 - g.y0; }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<GlyphCache> cache;
  Text* text = nullptr;
};

TEST_F(TextLayoutTest, SizeTagsMakeBiggerGlyphs) {
  text->fontSize = 20;
  const TextLayout& l = Lay("H<size=60>H</size>");
  ASSERT_EQ(l.glyphs.size(), 2u);
  EXPECT_NEAR(Height(l.glyphs[1]) / Height(l.glyphs[0]), 3, 0.35);
  // Both sit on one baseline.
  EXPECT_NEAR(l.glyphs[0].y1, l.glyphs[1].y1, 1.5);
}

TEST_F(TextLayoutTest, BoldIsWiderThanRegular) {
  text->fontSize = 40;
  const float regular = Lay("WWWW").usedWidth;
  const float bold = Lay("<b>WWWW</b>").usedWidth;
  EXPECT_GT(bold, regular * 1.05f);
  text->bold = true;
  EXPECT_FLOAT_EQ(Lay("WWWW").usedWidth, bold);
}

TEST_F(TextLayoutTest, LineBreaksAndWrappingMakeLines) {
  text->fontSize = 30;
  const TextLayout& one = Lay("aaa bbb");
  const float lineHeight = one.usedHeight;
  EXPECT_NEAR(Lay("aaa\nbbb").usedHeight, 2 * lineHeight, 1);
  // Too narrow for both words: the second goes below, starting at the left.
  const TextLayout& wrapped = Lay("aaa bbb", 80);
  EXPECT_NEAR(wrapped.usedHeight, 2 * lineHeight, 1);
  EXPECT_NEAR(wrapped.glyphs[3].x0, wrapped.glyphs[0].x0, 2);
  text->wrap = false;
  EXPECT_NEAR(Lay("aaa bbb", 80).usedHeight, lineHeight, 1);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheTextInItsBox) {
  text->fontSize = 30;
  text->alignment = TextAnchor::MiddleCenter;
  const TextLayout& l = Lay("x");
  ASSERT_EQ(l.glyphs.size(), 1u);
  EXPECT_NEAR((l.glyphs[0].x0 + l.glyphs[0].x1) / 2, 500, 3);
  text->alignment = TextAnchor::LowerRight;
  const TextLayout& r = Lay("x");
  EXPECT_NEAR(r.glyphs[0].x1, 1000, 3);
  EXPECT_GT(r.glyphs[0].y1, 470);
}

TEST_F(TextLayoutTest, UnchangedTextKeepsItsLayout) {
  text->fontSize = 30;
  Lay("same");
  const auto* first = text->layout.glyphs.data();
  text->layout.glyphs[0].u0 = -1;  // a mark a fresh layout would overwrite
  EXPECT_TRUE(cache->Layout(*text, 1000, 500, 1));
  EXPECT_EQ(text->layout.glyphs.data(), first);
  EXPECT_EQ(text->layout.glyphs[0].u0, -1);
  text->color = {1, 0, 0, 1};  // colour is applied at draw time, not a reason to lay out again
  EXPECT_TRUE(cache->Layout(*text, 1000, 500, 1));
  EXPECT_EQ(text->layout.glyphs[0].u0, -1);
  text->text = "other";
  EXPECT_TRUE(cache->Layout(*text, 1000, 500, 1));
  EXPECT_NE(text->layout.glyphs[0].u0, -1);
}

}  // namespace
