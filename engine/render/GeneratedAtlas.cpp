/*
 * Paints a small 128 x 64 texture in code and registers it with its sprites and one looping walk
 * animation. Each picture is a function from a pixel's place in its cell to a colour, and a
 * matching entry in a local list records the same rectangle. Registration comes last, because the
 * sprites need the index the texture gets and the animation needs the stored sprites.
 */
#include "engine/render/GeneratedAtlas.h"

#include <cmath>
#include <functional>

#include "engine/render/Sprite.h"

namespace tw {
namespace {

struct Page {
  TextureSource src;
  void Put(int x, int y, uint32_t rgba) {
    // Pixels outside the page are dropped, so a cell that overhangs the edge cannot write past the
    // buffer. Colours are 0xRRGGBBAA, stored byte by byte in that order whatever the machine's
    // endianness.
    if (x < 0 || y < 0 || x >= src.width || y >= src.height) return;
    uint8_t* p = &src.rgba[static_cast<size_t>((y * src.width + x) * 4)];
    p[0] = static_cast<uint8_t>(rgba >> 24);
    p[1] = static_cast<uint8_t>(rgba >> 16);
    p[2] = static_cast<uint8_t>(rgba >> 8);
    p[3] = static_cast<uint8_t>(rgba);
  }
  // Fills a cell by a function of the pixel's position inside it (0 = transparent).
  void Cell(int x0, int y0, int w, int h, const std::function<uint32_t(int, int)>& f) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Put(x0 + x, y0 + y, f(x, y));
  }
};

}  // namespace

int AddGeneratedAtlas(const std::string& prefix) {
  Page page;
  page.src.width = 128;
  page.src.height = 64;
  page.src.rgba.assign(static_cast<size_t>(128 * 64 * 4), 0);
  std::vector<Sprite> sprites;
  auto add = [&](const std::string& name, int x, int y, int w, int h, float px = 0.5f, float py = 0.5f) {
    Sprite s;
    s.name = prefix + name;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.pivotX = px;
    s.pivotY = py;
    sprites.push_back(s);
    // The pointer lasts only until the next add, which may move the vector's elements.
    return &sprites.back();
  };
  // Row 0: shapes.
  page.Cell(0, 0, 16, 16, [](int x, int y) -> uint32_t {
    const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
    return edge ? 0x203040FFu : 0xE8553DFFu;
  });
  add("Square", 0, 0, 16, 16);
  page.Cell(16, 0, 16, 16, [](int x, int y) -> uint32_t {
    const float d = std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f);
    return d < 6.5f ? 0x4FB3E8FFu : d < 7.8f ? 0x1E3A5AFFu : 0u;
  });
  add("Circle", 16, 0, 16, 16);
  page.Cell(32, 0, 16, 16, [](int x, int y) -> uint32_t {
    // Doubling puts the cell's centre, 7.5, on a whole number. Along row 7, x = 2 gives 11 + 1 =
    // 12 and is filled, x = 1 gives 14 and is outline, x = 0 gives 16 and stays clear.
    const int d = std::abs(x * 2 - 15) + std::abs(y * 2 - 15);
    return d < 13 ? 0xF2C641FFu : d < 16 ? 0x6A4A10FFu : 0u;
  });
  add("Diamond", 32, 0, 16, 16);
  page.Cell(48, 0, 16, 16, [](int x, int y) -> uint32_t {
    const float d = std::hypot(static_cast<float>(x) - 7.5f, static_cast<float>(y) - 7.5f);
    return d > 4.5f && d < 7.5f ? 0x8FE36BFFu : 0u;
  });
  add("Ring", 48, 0, 16, 16);
  // Ground tiles: four shades of grass with a few tufts.
  const uint32_t grass[4] = {0x3C6E3AFFu, 0x42763EFFu, 0x386838FFu, 0x3F7240FFu};
  for (int i = 0; i < 4; ++i) {
    page.Cell(64 + i * 16, 0, 16, 16, [&, i](int x, int y) -> uint32_t {
      // The unsigned product wraps and the shift keeps its top four bits, a value from 0 to 15, so
      // roughly one pixel in sixteen becomes a tuft. The pattern is the same on every run.
      const unsigned h = static_cast<unsigned>((x * 7 + y * 13 + i * 5) * 2654435761u) >> 28;
      return h == 0 ? 0x5C9448FFu : grass[i];
    });
    add("Tile/" + std::to_string(i), 64 + i * 16, 0, 16, 16);
  }
  // A 9-slice panel: dark frame, lighter inside.
  page.Cell(0, 16, 24, 24, [](int x, int y) -> uint32_t {
    // Distance to the nearest side: 0 is the outline, 1 and 2 the frame, 3 to 7 the inner band.
    // From 8 on the colour is flat, which matches the border of 8 set below, so stretching the
    // middle shows no seams.
    const int e = std::min(std::min(x, y), std::min(23 - x, 23 - y));
    if (e == 0) return 0x101420FFu;
    if (e < 3) return 0xC9A45CFFu;
    if (e < 8) return 0x3A3550FFu;
    return 0x2B2840FFu;
  });
  Sprite* panel = add("Panel", 0, 16, 24, 24);
  panel->border[0] = panel->border[1] = panel->border[2] = panel->border[3] = 8;
  // A walking figure: four frames of legs swinging.
  for (int f = 0; f < 4; ++f) {
    page.Cell(24 + f * 16, 16, 16, 24, [f](int x, int y) -> uint32_t {
      // y counts down from the top of the cell.
      const int bob = (f % 2);
      // Odd frames sit one pixel lower. The eyes are tested before the body's colours, or the fill
      // would cover them.
      if (y >= 2 + bob && y < 12 + bob && x >= 4 && x < 12) {
        if ((x == 6 || x == 9) && y == 5 + bob) return 0x101010FFu;
        const bool edge = x == 4 || x == 11 || y == 2 + bob || y == 11 + bob;
        return edge ? 0x2A1E3AFFu : 0xB070E0FFu;
      }
      // Legs stand at x = 7 and 8 in frame 0, at 5 and 10 in frame 2, and at 6 and 9 in the frames
      // between.
      const int swing = (f == 0 ? 1 : f == 2 ? -1 : 0);
      if (y >= 12 + bob && y < 22) {
        if (x == 6 + swing || x == 9 - swing) return 0x2A1E3AFFu;
      }
      return 0;
    });
    add("Walker/Walk/" + std::to_string(f), 24 + f * 16, 16, 16, 24, 0.5f, 0.1f);
  }
  // A round creature with eyes and a dark outline.
  page.Cell(88, 16, 20, 20, [](int x, int y) -> uint32_t {
    // Scaling the vertical distance by 1.15 flattens the circle: the outline's limit of 9.3 is
    // reached about 8.1 pixels above or below the centre.
    const float dx = static_cast<float>(x) - 9.5f, dy = (static_cast<float>(y) - 10.5f) * 1.15f;
    const float d = std::hypot(dx, dy);
    if ((x == 7 || x == 12) && (y == 8 || y == 9)) return 0xFFFFFFFFu;
    if (d < 8) return y > 13 ? 0x3E8F5AFFu : 0x5BC27AFFu;
    if (d < 9.3f) return 0x10201AFFu;
    return 0;
  });
  add("Blob", 88, 16, 20, 20, 0.5f, 0.1f);

  // The pixels are moved out here, so nothing can be painted on the page after this.
  const int index = Sprites::AddTexture(std::move(page.src));
  SpriteAnimation walk;
  walk.name = prefix + "Walker/Walk";
  walk.fps = 8;
  walk.loop = true;
  for (Sprite& s : sprites) {
    s.texture = index;
    const Sprite* stored = Sprites::AddSprite(s);
    // Frames point at the sprites held by Sprites, not at the local list, which is gone on return.
    // They follow the order of the add calls, 0 to 3, so at 8 frames a second one pass takes half
    // a second.
    if (s.name.starts_with(prefix + "Walker/Walk/")) walk.frames.push_back(stored);
  }
  Sprites::AddAnimation(walk);
  return index;
}

}  // namespace tw
