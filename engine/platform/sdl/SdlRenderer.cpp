/*
 * Draws one frame with an SDL renderer: the world seen by the main camera first, then the UI and a
 * frame around the focused widget. Every picture becomes textured quads or meshes gathered in one
 * vertex and index list, which is sent to SDL when the texture or the clip changes and once more
 * at the end of the frame. Sprite pages are uploaded on first use and dropped when the sprite
 * generation changes. The viewport and the pixels per canvas unit are shared by the world, the UI
 * and the text layout, so DrawFrame or AssumeOutput has to set them before anything is measured or
 * mapped.
 */
#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace tw {
namespace {

// Clamps before scaling, so a channel outside 0 to 1 saturates instead of wrapping in the byte;
// 0.5 becomes 127.5 and rounds to 128.
SDL_Color ToSdl(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Smooth value noise in [0, 1] over page pixels: blobs a few pixels wide, so a sprite burns away
// in patches rather than in single pixels.
float Hash(int x, int y) {
  // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way. The same
  // point gives the same value on each call, which keeps the pattern still between steps.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Blends the hashed values of the four surrounding lattice points. Floor, unlike a cast, keeps the
// fraction within 0 to 1 for negative coordinates too.
float ValueNoise(float x, float y) {
  const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
  // Eases the weight so the slope is zero at lattice points and no grid creases show: 0.25 becomes
  // 0.156, while 0, 0.5 and 1 stay put.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = Hash(xi, yi), b = Hash(xi + 1, yi), c = Hash(xi, yi + 1), d = Hash(xi + 1, yi + 1);
  return Lerp(Lerp(a, b, fx), Lerp(c, d, fx), fy);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), glyphs_(renderer) {
  // Room for 4096 quads, at four corners and six indices each; a larger batch still works, at the
  // price of a reallocation.
  vertices_.reserve(4096 * 4);
  indices_.reserve(4096 * 6);
}

// The SDL renderer must still exist at this point, because destroying it frees its textures as
// well.
SdlRenderer::~SdlRenderer() { DropPages(); }

// Clearing the slots also forgets their failure marks, so a page that could not be loaded gets
// another try after a generation change.
void SdlRenderer::DropPages() {
  for (PageTextures& p : pages_) {
    if (p.base != nullptr) SDL_DestroyTexture(p.base);
    for (SDL_Texture* t : p.dissolve) {
      if (t != nullptr) SDL_DestroyTexture(t);
    }
  }
  pages_.clear();
}

// Returns the page's textures, uploading them on first use, or null for an index out of range or a
// page that failed. The pointer leads into pages_, so a later call that drops or resizes the pages
// invalidates it.
SdlRenderer::PageTextures* SdlRenderer::Page(int index) {
  if (generation_ != Sprites::Generation()) {
    DropPages();
    generation_ = Sprites::Generation();
  }
  const auto& sources = Sprites::Textures();
  if (index < 0 || index >= static_cast<int>(sources.size())) return nullptr;
  if (pages_.size() < sources.size()) pages_.resize(sources.size());
  PageTextures& p = pages_[static_cast<size_t>(index)];
  if (p.base != nullptr) return &p;
  // A failed page is not read and logged again on each quad that wants it.
  if (p.failed) return nullptr;
  SDL_Surface* page = LoadPixels(index);
  if (page == nullptr) {
    p.failed = true;
    return nullptr;
  }
  // One texture holds the page and, below it, its white silhouette (hit flashes, outlines): a
  // flashing sprite then draws from the texture it was drawn from, so the crowd stays one batch
  // instead of two draw calls per flashing enemy, which also keeps the driver's per-frame memory
  // down.
  SDL_Surface* both = SDL_CreateRGBSurfaceWithFormat(0, page->w, page->h * 2, 32, SDL_PIXELFORMAT_RGBA32);
  if (both != nullptr) {
    // Rows are copied one at a time because a surface's pitch may be wider than its pixels.
    for (int y = 0; y < page->h; ++y) {
      const auto* from = static_cast<const uint8_t*>(page->pixels) + y * page->pitch;
      auto* top = static_cast<uint8_t*>(both->pixels) + y * both->pitch;
      auto* bottom = static_cast<uint8_t*>(both->pixels) + (y + page->h) * both->pitch;
      std::memcpy(top, from, static_cast<size_t>(page->w) * 4);
      for (int x = 0; x < page->w; ++x) {
        const uint8_t a = from[x * 4 + 3];
        // White with the page's own alpha: the vertex colour multiplies the texture, so the
        // silhouette comes out in exactly the colour asked for.
        bottom[x * 4 + 0] = bottom[x * 4 + 1] = bottom[x * 4 + 2] = 255;
        bottom[x * 4 + 3] = a;
      }
    }
    p.base = SDL_CreateTextureFromSurface(renderer_, both);
    SDL_FreeSurface(both);
  }
  // The height covers both halves, since texture coordinates are divided by it. A 1024 pixel tall
  // page gives h 2048 and whiteRow 1024, and adding whiteRow to a v coordinate moves it to the
  // same spot on the silhouette.
  p.w = page->w;
  p.h = page->h * 2;
  p.whiteRow = page->h;
  // The driver holds the uploaded copy; keeping ours too would double every page in memory. The
  // dissolving variants read the page again the first time each is wanted.
  SDL_FreeSurface(page);
  if (p.base == nullptr) {
    LogError(std::string("sprite page texture: ") + SDL_GetError());
    p.failed = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(p.base, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(p.base, SDL_ScaleModeNearest);
  return &p;
}

// The caller owns the returned surface and must free it; null means failure. Pixels held in memory
// win over the file, and either way the bytes are in R, G, B, A order, which the callers rely on
// when they index alpha as byte 3.
SDL_Surface* SdlRenderer::LoadPixels(int index) {
  const auto& sources = Sprites::Textures();
  if (index < 0 || index >= static_cast<int>(sources.size())) return nullptr;
  const TextureSource& src = sources[static_cast<size_t>(index)];
  SDL_Surface* surface = nullptr;
  if (!src.rgba.empty()) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, src.width, src.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
      for (int y = 0; y < src.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                    src.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(src.width) * 4,
                    static_cast<size_t>(src.width) * 4);
      }
    }
  } else {
    SDL_Surface* loaded = IMG_Load(src.path.c_str());
    if (loaded == nullptr) {
      LogError("sprite page " + src.path + ": " + IMG_GetError());
    } else {
      surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
    }
  }
  return surface;
}

// The reference to the slot makes the new texture stay cached. The page index is worked out from
// the address of p, so p must be an element of pages_, and step must be a valid index into its
// dissolve array.
SDL_Texture* SdlRenderer::Dissolve(PageTextures& p, int step) {
  SDL_Texture*& t = p.dissolve[static_cast<size_t>(step)];
  if (t == nullptr) t = Derived(static_cast<int>(&p - pages_.data()), p, step);
  return t;
}

// Steps 1..kDissolveSteps-1: the page with every pixel whose noise is below the step's threshold
// gone, and a hot band just above it.
SDL_Texture* SdlRenderer::Derived(int index, PageTextures& p, int step) {
  // One failed read stops further reads for all steps of this page.
  if (p.derivedFailed) return nullptr;
  SDL_Surface* s = LoadPixels(index);
  if (s == nullptr) {
    p.derivedFailed = true;
    return nullptr;
  }
  // Halfway through the steps this is 0.5: noise below 0.5 vanishes and noise from 0.5 up to 0.59
  // glows. The noise of a pixel is the same at each step while the threshold rises, so pixels that
  // are gone stay gone.
  const float threshold = static_cast<float>(step) / static_cast<float>(kDissolveSteps);
  constexpr float kEdge = 0.09f;
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      uint8_t* px = row + x * 4;
      // Empty pixels must stay empty: the hot band sets alpha to 255 and would otherwise light up
      // the space around the sprite.
      if (px[3] == 0) continue;
      // Noise runs roughly over [0.15, 0.85]; stretch it so the last step leaves nothing.
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Coarse blobs with finer detail on top; the weights add up to 1, and the offsets keep the
      // two lattices from lining up at the origin.
      const float raw = 0.65f * ValueNoise(fx / 3.5f, fy / 3.5f) + 0.35f * ValueNoise(fx / 1.5f + 17, fy / 1.5f + 5);
      const float n = std::clamp((raw - 0.15f) / 0.7f, 0.0f, 1.0f);
      if (n < threshold) {
        px[3] = 0;
      } else if (n < threshold + kEdge) {
        px[0] = 255;
        // Green climbs across the band from 150 beside the hole to nearly 240 at its outer edge,
        // so the rim shifts from orange to yellow; the middle of the band gets 195.
        px[1] = static_cast<uint8_t>(150 + 90 * (n - threshold) / kEdge);
        px[2] = 60;
        px[3] = 255;
      }
    }
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (t != nullptr) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  }
  return t;
}

SDL_FRect SdlRenderer::Viewport() const { return viewport_; }

// The inverse of CanvasPoint. Canvas y grows upwards from the bottom and pixel y downwards from
// the top: with a 720 pixel viewport at 2 pixels per unit, pixel y 700 is canvas y 10.
Vector2 SdlRenderer::PixelToCanvas(float x, float y) const {
  const float k = unitPixels_;
  return {(x - viewport_.x) / k, (viewport_.y + viewport_.h - y) / k};
}

SDL_FPoint SdlRenderer::CanvasPoint(Vector2 c) const {
  return {viewport_.x + c.x * unitPixels_, viewport_.y + viewport_.h - c.y * unitPixels_};
}

// Sends the gathered triangles with the current batch texture. That texture stays set, so further
// quads from it can start the next batch directly.
void SdlRenderer::Flush() {
  if (!vertices_.empty()) {
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++batches_;
  }
  vertices_.clear();
  indices_.clear();
}

// Takes uv in texture pixels and scales it by the inverse size. Quads are kept in call order,
// which is also the paint order. The flush has to come before batchTexture_ changes, or the
// waiting quads would be drawn from the wrong texture.
void SdlRenderer::Push(SDL_Texture* tex, float invW, float invH, const SDL_FPoint p[4], const float uv[8], SDL_Color c) {
  if (tex != batchTexture_) {
    Flush();
    batchTexture_ = tex;
  }
  // Indices count from the start of the batch, so its second quad uses 4, 5, 6 and 4, 6, 7.
  const int base = static_cast<int>(vertices_.size());
  for (int i = 0; i < 4; ++i) {
    vertices_.push_back({p[i], c, {uv[i * 2] * invW, uv[i * 2 + 1] * invH}});
  }
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void SdlRenderer::PushMesh(const UIMesh& mesh, float invW, float invH, SDL_Texture* tex) {
  // Leaving before the texture check spares an empty mesh from breaking the batch.
  if (mesh.vertices.empty()) return;
  if (tex != batchTexture_) {
    Flush();
    batchTexture_ = tex;
  }
  const int base = static_cast<int>(vertices_.size());
  for (const UIVertex& v : mesh.vertices) {
    vertices_.push_back({CanvasPoint(v.position), ToSdl(v.color), {v.uv.x * invW, v.uv.y * invH}});
  }
  for (int i : mesh.indices) indices_.push_back(base + i);
}

// Takes canvas units. A clip that covers the screen, give or take a unit, counts as none, and an
// unchanged clip returns early so the batch carries on.
void SdlRenderer::SetClip(const Rect& clip) {
  const Vector2 screen = Screen::Units();
  const bool full = clip.x <= 0.5f && clip.y <= 0.5f && clip.w >= screen.x - 1 && clip.h >= screen.y - 1;
  if (full && !clipping_) return;
  if (!full && clipping_ && clip.x == clip_.x && clip.y == clip_.y && clip.w == clip_.w && clip.h == clip_.h) return;
  // Quads already waiting belong to the old clip and must be drawn before it changes.
  Flush();
  if (full) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipping_ = false;
    return;
  }
  // SDL wants the top-left corner, which is the clip's y plus its height in canvas units, where y
  // points up.
  const SDL_FPoint a = CanvasPoint({clip.x, clip.y + clip.h}), b = CanvasPoint({clip.x + clip.w, clip.y});
  const SDL_Rect r{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                   static_cast<int>(std::ceil(b.x - a.x)), static_cast<int>(std::ceil(b.y - a.y))};
  SDL_RenderSetClipRect(renderer_, &r);
  clipping_ = true;
  clip_ = clip;
}

void SdlRenderer::RefreshViewport() {
  // The starting 1 and the lower bound keep the size positive even when SDL cannot report one.
  int w = 1, h = 1;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const float fw = static_cast<float>(std::max(1, w)), fh = static_cast<float>(std::max(1, h));
  // The UI and the world fill the whole output at any aspect ratio (see Screen).
  viewport_ = {0, 0, fw, fh};
  Screen::SetPixels(fw, fh);
  unitPixels_ = Screen::PixelsPerUnit();
}

// Sets the mapping for a picture size without asking the SDL renderer, so text can be measured for
// an output that is not there. The next DrawFrame replaces it with the real size.
void SdlRenderer::AssumeOutput(float width, float height) {
  Screen::SetPixels(width, height);
  const Vector2 px = Screen::Pixels();
  viewport_ = {0, 0, px.x, px.y};
  unitPixels_ = Screen::PixelsPerUnit();
}

void SdlRenderer::DrawFrame() {
  RefreshViewport();
  batches_ = 0;
  batchTexture_ = nullptr;
  // SDL's clip and clipping_ are reset together, because SetClip trusts the flag to tell what SDL
  // currently has.
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  DrawWorld();
  DrawUI();
  // The last batch has had no texture or clip change to push it out.
  Flush();
  SDL_RenderSetClipRect(renderer_, nullptr);
  clipping_ = false;
  lastBatches_ = batches_;
}

// Without a main camera the world stays the black of the clear. The background is filled directly
// rather than batched, which works because no quad is waiting yet.
void SdlRenderer::DrawWorld() {
  const Camera* cam = Camera::main();
  if (cam == nullptr) return;
  const SDL_Color bg = ToSdl(cam->backgroundColor);
  SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRectF(renderer_, &viewport_);
  BuildWorldDrawList(cam, renderers_, quads_);
  lastQuads_ = quads_.size();
  const Rect view = cam->ViewRect();
  worldArea_ = cam->ScreenArea();
  for (const DrawQuad& q : quads_) DrawWorldQuad(q, view);
}

void SdlRenderer::DrawWorldQuad(const DrawQuad& q, const Rect& view) {
  if (q.color.a <= 0.002f) return;
  PageTextures* page = Page(q.texture);
  if (page == nullptr) return;
  // The camera's 16:9 view covers the output, cropped to its shape.
  const Rect& area = worldArea_;
  // Pixels per world unit: an area 1280 canvas units wide at 1 pixel each, showing 16 world units,
  // gives 80.
  const float kx = area.w * unitPixels_ / view.w, ky = area.h * unitPixels_ / view.h;
  const float left = viewport_.x + area.x * unitPixels_, bottom = viewport_.y + viewport_.h - area.y * unitPixels_;
  SDL_FPoint p[4];
  for (int i = 0; i < 4; ++i) {
    p[i] = {left + (q.corner[i].x - view.x) * kx, bottom - (q.corner[i].y - view.y) * ky};
  }
  // Texture rows run downwards while world y runs up, so the first two corners take v1 and the
  // last two v0.
  const float uv[8] = {q.u0, q.v1, q.u1, q.v1, q.u1, q.v0, q.u0, q.v0};
  const auto wv = static_cast<float>(page->whiteRow);
  const float whiteUv[8] = {q.u0, q.v1 + wv, q.u1, q.v1 + wv, q.u1, q.v0 + wv, q.u0, q.v0 + wv};
  const float invW = 1.0f / static_cast<float>(page->w), invH = 1.0f / static_cast<float>(page->h);
  const SDL_Color tint = ToSdl(q.color);
  const Material* m = q.material;
  if (m == nullptr) {
    Push(page->base, invW, invH, p, uv, tint);
    return;
  }
  // Maps a fade of -0.1 to no dissolve and 0.7 to complete; 0.3 lands halfway. Rounding picks the
  // nearest prepared step.
  const float t = (m->fadeAmount + 0.1f) / 0.8f;
  const int step = static_cast<int>(std::lround(std::clamp(t, 0.0f, 1.0f) * kDissolveSteps));
  if (step >= kDissolveSteps) return;  // wholly dissolved
  if (m->outline && step == 0) {
    {
      SDL_Texture* white = page->base;
      const float px = m->OutlinePixels();
      Color oc = m->outlineColor;
      oc.a *= q.color.a;
      const SDL_Color c = ToSdl(oc);
      static constexpr int kDirs[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
      // Eight shifted silhouettes go down before the sprite, whose body then covers all but their
      // edges. Being in the same texture, they do not break the batch.
      for (const auto& d : kDirs) {
        const Vector2 off = q.pixel * (px * static_cast<float>(d[0])) + q.pixelUp * (px * static_cast<float>(d[1]));
        // World up is screen down, hence the changed sign for y.
        const float ox = off.x * kx, oy = -off.y * ky;
        const SDL_FPoint o[4] = {{p[0].x + ox, p[0].y + oy}, {p[1].x + ox, p[1].y + oy}, {p[2].x + ox, p[2].y + oy},
                                 {p[3].x + ox, p[3].y + oy}};
        Push(white, invW, invH, o, whiteUv, c);
      }
    }
  }
  // The same uv needs another divisor here: on a 256 pixel page, row 64 is 0.125 of the combined
  // texture but 0.25 of a dissolving one.
  if (step > 0) {
    // Dissolving pages are the page alone, half the combined texture's height.
    if (SDL_Texture* body = Dissolve(*page, step)) Push(body, invW, 1.0f / wv, p, uv, tint);
  } else {
    Push(page->base, invW, invH, p, uv, tint);
  }
  // Lays the white silhouette over the sprite: a glow of 1 covers it by half, 2 or more fully,
  // scaled by the sprite's own alpha.
  if (m->glow > 0.001f && step == 0) {
    const float a = std::clamp(m->glow / 2.0f, 0.0f, 1.0f) * q.color.a;
    Push(page->base, invW, invH, p, whiteUv, ToSdl({1, 1, 1, a}));
  }
}

bool SdlRenderer::LayOutText(const Text& text, const Rect& rect, float unit) {
  // Laid out in its canvas's units, at the pixels one of them covers.
  return !text.text.empty() && unit > 0 && glyphs_.Layout(text, rect.w / unit, rect.h / unit, unitPixels_ * unit);
}

void SdlRenderer::DrawText(const Text& text, const Rect& rect, float unit) {
  // The layout comes first in the test so that it is refreshed even in a frame drawn without its
  // texts.
  if (!LayOutText(text, rect, unit) || !drawTexts_) return;
  const float inv = 1.0f / static_cast<float>(glyphs_.PageSize());
  const Color base = text.DrawColor();
  auto emit = [&](Vector2 offset, Color tint) {
    for (const TextLayout::Glyph& g : text.layout.glyphs) {
      // The glyph's own colour multiplies each pass, so a glyph faded to nothing loses its shadow
      // and rim too.
      const Color c = Mul(tint, g.color);
      if (c.a <= 0.002f) continue;
      const float x0 = rect.x + (g.x0 + offset.x) * unit, x1 = rect.x + (g.x1 + offset.x) * unit;
      // Glyph y is measured down from the top of the rect while the offset points up, so the
      // shadow's negative y moves it down.
      const float y0 = rect.y + rect.h - (g.y0 - offset.y) * unit, y1 = rect.y + rect.h - (g.y1 - offset.y) * unit;
      const SDL_FPoint p[4] = {CanvasPoint({x0, y1}), CanvasPoint({x1, y1}), CanvasPoint({x1, y0}), CanvasPoint({x0, y0})};
      const float uv[8] = {g.u0, g.v1, g.u1, g.v1, g.u1, g.v0, g.u0, g.v0};
      Push(glyphs_.Page(g.page), inv, inv, p, uv, ToSdl(c));
    }
  };
  if (text.shadow > 0) emit({text.shadow, -text.shadow}, {0, 0, 0, base.a * 0.7f});
  if (text.outline > 0) {
    // The factor puts the diagonal copies at the same distance as the straight ones: an outline of
    // 2 shifts them by about 1.41 each way.
    const float o = text.outline, d = o * 0.7071f;
    const Vector2 rim[8] = {{o, 0}, {-o, 0}, {0, o}, {0, -o}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    // The rim fades faster than the glyphs, so fading text stays light inside rather than grey.
    for (const Vector2& r : rim) emit(r, {0.05f, 0.03f, 0.08f, base.a * base.a * 0.9f});
  }
  emit({}, base);
}

// Rebuilds the element list before walking it, then paints in list order, so later elements cover
// earlier ones.
void SdlRenderer::DrawUI() {
  UISystem::Rebuild();
  for (const UIElement& e : UISystem::Elements()) {
    if (e.clip.w <= 0 || e.clip.h <= 0) continue;
    SetClip(e.clip);
    if (const auto* img = dynamic_cast<const Image*>(e.graphic)) {
      const Color c = img->DrawColor();
      if (c.a <= 0.002f) continue;
      mesh_.Clear();
      img->BuildMesh(e.rect, c, mesh_);
      PageTextures* page = Page(mesh_.texture);
      if (page == nullptr) continue;
      PushMesh(mesh_, 1.0f / static_cast<float>(page->w), 1.0f / static_cast<float>(page->h), page->base);
    } else if (const auto* text = dynamic_cast<const Text*>(e.graphic)) {
      DrawText(*text, e.rect, e.unit);
    }
  }
  // Lifts the last element's clip, which would otherwise cut the focus frame.
  SetClip({0, 0, Screen::Units().x, Screen::Units().y});
  Rect f;
  if (UISystem::FocusRect(f)) {
    // A frame around the focused widget, so a controller player always sees where they are.
    const Sprite* white = Sprites::White();
    PageTextures* page = Page(white->texture);
    if (page != nullptr) {
      const float k = 6;
      // The strips lie outside the widget, and the two horizontal ones include the corners: a 100
      // by 40 widget gets two of 112 by 6 and two of 6 by 40.
      const Rect sides[4] = {{f.x - k, f.y - k, f.w + 2 * k, k}, {f.x - k, f.y + f.h, f.w + 2 * k, k},
                             {f.x - k, f.y, k, f.h}, {f.x + f.w, f.y, k, f.h}};
      // Samples a single pixel one step inside the white sprite, away from whatever borders it on
      // the page.
      const float u = static_cast<float>(white->x) + 1, v = static_cast<float>(white->y) + 1;
      const float uv[8] = {u, v, u + 1, v, u + 1, v + 1, u, v + 1};
      for (const Rect& s : sides) {
        const SDL_FPoint p[4] = {CanvasPoint({s.x, s.y}), CanvasPoint({s.x + s.w, s.y}), CanvasPoint({s.x + s.w, s.y + s.h}),
                                 CanvasPoint({s.x, s.y + s.h})};
        Push(page->base, 1.0f / static_cast<float>(page->w), 1.0f / static_cast<float>(page->h), p, uv,
             {255, 214, 64, 255});
      }
    }
  }
}

}  // namespace tw
