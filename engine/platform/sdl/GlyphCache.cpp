/*
 * Lays out text as glyph quads and keeps the glyph bitmaps those quads sample in shared texture
 * pages. Layout drives the work: it splits the text into runs, the runs into items with advances,
 * the items into lines, and the lines into quads stored in the text's own layout. Get supplies
 * each glyph, rasterising it with SDL_ttf on first use and packing it into the newest page, and
 * Font opens each size and weight on demand. Layout measures in output pixels and divides by the
 * scale only when it stores positions; texture coordinates stay in page pixels.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace tw {
namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Starts at 1 because a cacheId_ of 0 means the cache has not been given its id yet.
uint64_t nextCacheId = 1;

// One glyph in line-breaking order, in output pixels.
struct Item {
  char32_t cp;
  TTF_Font* font;
  int pixels;
  bool bold;
  float advance;
  Color color;
  bool newline;
};

// Scratch lists refilled by each Layout call; being thread-local, they keep their capacity between
// calls without being shared across threads.
thread_local std::vector<TextRun> runs;
thread_local std::vector<Item> items;

}  // namespace

GlyphCache::GlyphCache(SDL_Renderer* renderer) : renderer_(renderer) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    LogError(std::string("text: TTF_Init failed: ") + TTF_GetError());
    fontOk_ = false;
  }
}

// The textures belong to renderer_, and SDL frees a renderer's textures along with it, so the
// cache has to go first.
GlyphCache::~GlyphCache() {
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  for (PageData& p : pages_) {
    if (p.texture != nullptr) SDL_DestroyTexture(p.texture);
  }
}

TTF_Font* GlyphCache::Font(int pixels, bool bold) {
  // The weight takes the lowest bit: 24 px regular gives 48, 24 px bold gives 49.
  const uint32_t key = static_cast<uint32_t>(pixels) << 1 | (bold ? 1u : 0u);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(bold ? kBold : kRegular, pixels);
  // A missing bold file falls back to the regular face, which is then stored under the bold key.
  if (f == nullptr && bold) f = TTF_OpenFont(kRegular, pixels);
  if (f == nullptr) {
    if (!triedFont_) LogError(std::string("text: cannot open DejaVu Sans: ") + TTF_GetError());
    triedFont_ = true;
    // Layout checks this flag before it parses anything, so one failed open ends layout work early
    // from then on.
    fontOk_ = false;
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
}

const GlyphCache::Glyph& GlyphCache::Get(int pixels, bool bold, char32_t cp) {
  // The code point fills the low 32 bits, the weight is bit 32 and the size sits above it, so the
  // three cannot overlap.
  const uint64_t key = static_cast<uint64_t>(pixels) << 33 | static_cast<uint64_t>(bold) << 32 | cp;
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  // The entry is made before anything can fail, so a glyph that cannot be drawn is remembered and
  // not rasterised again on each request.
  Glyph& g = glyphs_[key];
  TTF_Font* font = Font(pixels, bold);
  if (font == nullptr) return g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
    // U+FFFD stands in when the metrics cannot be read; the test stops the call from recursing for
    // ever when U+FFFD itself fails.
    if (cp != 0xFFFD) return g = Get(pixels, bold, 0xFFFD);
    return g;
  }
  g.advance = advance;
  // Blanks need only their advance, so they take no room on a page.
  if (cp == ' ' || cp == '\t') return g;
  // Glyphs are stored white and the colour travels with each quad, so one bitmap serves text of
  // every colour.
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, white);
  if (s == nullptr) return g;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (argb == nullptr) return g;
  // Crop to the inked pixels: less to store and, more to the point, less to fill.
  int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      // The top byte of an ARGB8888 pixel is its alpha.
      if ((row[x] >> 24) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) {
    SDL_FreeSurface(argb);
    return g;
  }
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  // A glyph reaching left of the pen is rendered with its surface starting at minx. With minx -2
  // and ink from column 0, pen is 2 and left becomes -2.
  const int pen = minx < 0 ? -minx : 0;  // where the pen sits in the rendered surface
  g.left = x0 - pen;
  g.top = y0;
  g.w = w;
  g.h = h;
  // Shelf packing with a pixel of air between glyphs so that filtering never bleeds.
  PageData* page = pages_.empty() ? nullptr : &pages_.back();
  // A glyph that does not fit the rest of the shelf starts a new one below. This comes before the
  // page test, which needs the final shelfY.
  if (page != nullptr && page->shelfX + w + 1 > kPage) {
    page->shelfY += page->shelfH + 1;
    page->shelfX = 0;
    page->shelfH = 0;
  }
  if (page == nullptr || page->shelfY + h + 1 > kPage) {
    PageData fresh;
    fresh.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPage, kPage);
    if (fresh.texture == nullptr) {
      SDL_FreeSurface(argb);
      // Zero width makes Layout skip the quad while still moving the pen by the advance.
      g.w = 0;
      return g;
    }
    // A new texture's contents are undefined, so it is cleared to transparent; otherwise the gaps
    // between glyphs could show garbage.
    std::vector<uint32_t> clear(static_cast<size_t>(kPage) * kPage, 0);
    SDL_UpdateTexture(fresh.texture, nullptr, clear.data(), kPage * 4);
    SDL_SetTextureBlendMode(fresh.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(fresh.texture, SDL_ScaleModeLinear);
    pages_.push_back(fresh);
    page = &pages_.back();
  }
  g.page = static_cast<int>(pages_.size()) - 1;
  g.x = page->shelfX;
  g.y = page->shelfY;
  page->shelfX += w + 1;
  page->shelfH = std::max(page->shelfH, h);
  const SDL_Rect dst{g.x, g.y, w, h};
  SDL_UpdateTexture(page->texture, &dst, static_cast<const uint8_t*>(argb->pixels) + y0 * argb->pitch + x0 * 4,
                    argb->pitch);
  SDL_FreeSurface(argb);
  return g;
}

bool GlyphCache::Layout(const Text& text, float width, float height, float scale) {
  TextLayout& L = text.layout;
  if (cacheId_ == 0) cacheId_ = nextCacheId++;
  // The id is part of the match because quads hold page positions that mean nothing in another
  // cache.
  if (L.fontGeneration == cacheId_ && L.text == text.text && L.fontSize == text.fontSize && L.width == width &&
      L.height == height && L.scale == scale && L.bold == text.bold && L.rich == text.richText &&
      L.wrap == text.wrap && L.alignment == text.alignment && L.lineSpacing == text.lineSpacing) {
    return true;
  }
  L.glyphs.clear();
  L.text = text.text;
  L.fontSize = text.fontSize;
  L.width = width;
  L.height = height;
  L.scale = scale;
  L.bold = text.bold;
  L.rich = text.richText;
  L.wrap = text.wrap;
  L.alignment = text.alignment;
  L.lineSpacing = text.lineSpacing;
  L.fontGeneration = cacheId_;
  L.usedWidth = L.usedHeight = 0;
  L.brokeWord = false;
  if (!fontOk_ || scale <= 0) return false;

  if (text.richText) {
    ParseRichText(text.text, text.fontSize, text.bold, runs);
  } else {
    // Line breaks become runs of their own, the form the item loop looks for: "a\nb" gives "a",
    // "\n" and "b".
    runs.clear();
    size_t start = 0;
    while (start <= text.text.size()) {
      const size_t nl = text.text.find('\n', start);
      const size_t end = nl == std::string::npos ? text.text.size() : nl;
      if (end > start) runs.push_back({text.text.substr(start, end - start), text.fontSize, text.bold, false, {}});
      if (nl == std::string::npos) break;
      runs.push_back({"\n", text.fontSize, text.bold, false, {}});
      start = nl + 1;
    }
  }

  items.clear();
  for (const TextRun& r : runs) {
    const int px = std::max(1, static_cast<int>(std::lround(r.size * scale)));
    TTF_Font* font = Font(px, r.bold);
    if (font == nullptr) return false;
    const Color c = r.hasColor ? r.color : Color::White();
    if (r.text == "\n") {
      items.push_back({'\n', font, px, r.bold, 0, c, true});
      continue;
    }
    size_t i = 0;
    while (i < r.text.size()) {
      const char32_t cp = NextCodePoint(r.text, i);
      if (cp == '\r') continue;
      float adv = static_cast<float>(Get(px, r.bold, cp).advance);
      // Kerning applies only between neighbours in the same font, and never across a forced break.
      if (!items.empty() && items.back().font == font && !items.back().newline) {
        // Kerning moves the pen after the previous glyph.
        const int k = TTF_GetFontKerningSizeGlyphs32(font, items.back().cp, cp);
        items.back().advance += static_cast<float>(k);
      }
      items.push_back({cp, font, px, r.bold, adv, c, false});
    }
  }

  // Greedy line breaking at spaces (or anywhere in a word longer than the line).
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  const float maxW = width * scale;
  size_t lineStart = 0;
  float x = 0;
  size_t lastSpace = SIZE_MAX;
  // Trailing spaces are left out of the width, so they do not push centred or right-aligned lines
  // sideways.
  auto widthOf = [&](size_t b, size_t e) {
    while (e > b && (items[e - 1].cp == ' ' || items[e - 1].newline)) --e;
    float w = 0;
    for (size_t k = b; k < e; ++k) w += items[k].advance;
    return w;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.newline) {
      lines.push_back({lineStart, i + 1, widthOf(lineStart, i)});
      lineStart = i + 1;
      x = 0;
      lastSpace = SIZE_MAX;
      continue;
    }
    // Spaces may hang over the edge, half a pixel of overrun is tolerated, and a line keeps at
    // least one item however narrow the box is.
    if (text.wrap && maxW > 0 && it.cp != ' ' && x + it.advance > maxW + 0.5f && i > lineStart) {
      if (lastSpace != SIZE_MAX && lastSpace > lineStart) {
        lines.push_back({lineStart, lastSpace + 1, widthOf(lineStart, lastSpace)});
        lineStart = lastSpace + 1;
      } else {
        lines.push_back({lineStart, i, widthOf(lineStart, i)});
        lineStart = i;
        L.brokeWord = true;
      }
      x = 0;
      // Items after the space have moved down, so the pen is measured again. With 10 px items and
      // a 50 px box, "ab cdef" breaks at "e": "ab" stays, and x restarts at 20 for "cd".
      for (size_t k = lineStart; k < i; ++k) x += items[k].advance;
      lastSpace = SIZE_MAX;
    }
    if (it.cp == ' ') lastSpace = i;
    x += it.advance;
  }
  // The last line is added even when empty, so empty text still has the height of one line.
  lines.push_back({lineStart, items.size(), widthOf(lineStart, items.size())});

  // Line heights from the biggest font on each line.
  std::vector<float> ascents(lines.size()), heights(lines.size());
  float total = 0;
  const int basePx = std::max(1, static_cast<int>(std::lround(text.fontSize * scale)));
  TTF_Font* baseFont = Font(basePx, text.bold);
  for (size_t l = 0; l < lines.size(); ++l) {
    float asc = 0, skip = 0;
    for (size_t k = lines[l].begin; k < lines[l].end; ++k) {
      asc = std::max(asc, static_cast<float>(TTF_FontAscent(items[k].font)));
      skip = std::max(skip, static_cast<float>(TTF_FontLineSkip(items[k].font)));
    }
    // Only a line without items gets here, as in empty text or after a final newline.
    if (skip == 0 && baseFont != nullptr) {
      asc = static_cast<float>(TTF_FontAscent(baseFont));
      skip = static_cast<float>(TTF_FontLineSkip(baseFont));
    }
    ascents[l] = asc;
    // Spacing stretches the gaps between lines, not the last line: two 20 px lines at 1.5 total 50
    // px.
    heights[l] = skip * (l + 1 < lines.size() ? text.lineSpacing : 1.0f);
    total += heights[l];
  }
  const float H = height * scale, W = width * scale;
  // Alignments count along rows of three: 5 gives column 2 and row 1, right-aligned and vertically
  // centred.
  const int col = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  float y = row == 0 ? 0 : row == 1 ? (H - total) / 2 : H - total;
  float used = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const float lw = lines[l].width;
    used = std::max(used, lw);
    float pen = col == 0 ? 0 : col == 1 ? (W - lw) / 2 : W - lw;
    // Starting on a whole pixel keeps the whole line on whole pixels, since SDL_ttf's advances and
    // kerning are integers.
    pen = std::round(pen);
    const float lineTop = std::round(y);
    for (size_t k = lines[l].begin; k < lines[l].end; ++k) {
      const Item& it = items[k];
      if (it.newline) continue;
      const Glyph& g = Get(it.pixels, it.bold, it.cp);
      if (g.w > 0 && g.page >= 0) {
        const float gx = pen + static_cast<float>(g.left);
        // Fonts of different sizes share a baseline: on a line with ascent 30, a glyph whose font
        // has ascent 20 moves down 10.
        const float gy = lineTop + (ascents[l] - static_cast<float>(TTF_FontAscent(it.font))) + static_cast<float>(g.top);
        L.glyphs.push_back({gx / scale, gy / scale, (gx + static_cast<float>(g.w)) / scale,
                            (gy + static_cast<float>(g.h)) / scale, static_cast<float>(g.x), static_cast<float>(g.y),
                            static_cast<float>(g.x + g.w), static_cast<float>(g.y + g.h), g.page, it.color});
      }
      pen += it.advance;
    }
    y += heights[l];
  }
  L.usedWidth = used / scale;
  L.usedHeight = total / scale;
  return true;
}

}  // namespace tw
