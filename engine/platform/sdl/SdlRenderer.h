#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"

namespace tw {

class Text;

/// Glyphs of DejaVu Sans (regular and bold) rendered once per pixel size into shared atlas
/// pages, and the layout of Text components with them.
class GlyphCache {
 public:
  explicit GlyphCache(SDL_Renderer* renderer);
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  /// Lays `text` out for drawing at `scale` pixels per canvas unit, unless its cached layout
  /// still fits. False when no font could be opened.
  bool Layout(const Text& text, float width, float height, float scale);
  SDL_Texture* Page(int index) const { return pages_[static_cast<size_t>(index)].texture; }
  int PageSize() const { return kPage; }
  bool HasFont() const { return fontOk_; }

 private:
  // A page holds a few hundred glyphs at the sizes the game uses; small pages keep an idle cache
  // from holding megabytes of empty texture.
  static constexpr int kPage = 512;
  struct Glyph {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;  // in the page; w == 0 for blank glyphs
    int left = 0, top = 0;           // offset of the bitmap from the pen and from the line top
    int advance = 0;
  };
  struct PageData {
    SDL_Texture* texture = nullptr;
    int shelfX = 0, shelfY = 0, shelfH = 0;
  };
  TTF_Font* Font(int pixels, bool bold);
  const Glyph& Get(int pixels, bool bold, char32_t cp);

  SDL_Renderer* renderer_;
  std::unordered_map<uint32_t, TTF_Font*> fonts_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<PageData> pages_;
  bool fontOk_ = true;
  bool triedFont_ = false;
  uint64_t cacheId_ = 0;
};

/// Draws the world (through the main camera) and the UI into an SDL renderer, filling its output
/// at any aspect ratio (see Screen for how the UI and the world fit it). Sprites from one atlas page that follow each other in drawing order go out
/// in one SDL_RenderGeometry call. The material effects use textures derived from each page: a
/// white silhouette (glow flash and outlines) and dissolve steps made from a noise mask with a
/// glowing edge, built the first time each is needed.
class SdlRenderer {
 public:
  explicit SdlRenderer(SDL_Renderer* renderer);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  /// Clears and draws a whole frame (does not present).
  void DrawFrame();
  /// The area of the output the picture fills (all of it), in output pixels.
  SDL_FRect Viewport() const;
  /// Fits the viewport to the output's size now (drawing does it every frame; input that
  /// arrives before the first frame or after a resize needs it sooner).
  void RefreshViewport();
  /// Output pixel to screen units (origin bottom-left, y up).
  Vector2 PixelToCanvas(float x, float y) const;
  /// Lays a UI text out as the next frame would draw it in `rect` (screen units, `unit` screen
  /// units per canvas unit), filling its `layout` (usedWidth, usedHeight) from the font's own
  /// metrics at this output's size. False for an empty text or without a font.
  bool LayOutText(const Text& text, const Rect& rect, float unit);
  /// Takes an output of `width` x `height` pixels for the UI's layout and LayOutText without
  /// drawing it (the next DrawFrame goes back to the real output).
  void AssumeOutput(float width, float height);
  SDL_Renderer* sdl() const { return renderer_; }
  /// With false, frames lay every text out but draw none (what lies behind the texts).
  void SetDrawTexts(bool draw) { drawTexts_ = draw; }
  /// Screen units (origin bottom-left, y up) to output pixels (origin top-left).
  SDL_FPoint CanvasPoint(Vector2 c) const;
  /// Quads and draw calls of the last frame (for the benchmark's report).
  size_t lastQuads() const { return lastQuads_; }
  size_t lastBatches() const { return lastBatches_; }

  static constexpr int kDissolveSteps = 12;

  /// A sprite page's pixels as a fresh RGBA32 surface (the caller frees it), or null (logged).
  static SDL_Surface* LoadPixels(int index);

 private:
  struct PageTextures {
    SDL_Texture* base = nullptr;
    std::array<SDL_Texture*, kDissolveSteps> dissolve{};
    int w = 1, h = 1;   ///< the texture's size: the page on top, its white silhouette below
    int whiteRow = 0;   ///< where the silhouette starts (the page's own height)
    bool failed = false;
    bool derivedFailed = false;
  };
  PageTextures* Page(int index);
  SDL_Texture* Dissolve(PageTextures& p, int step);
  SDL_Texture* Derived(int index, PageTextures& p, int step);
  void DropPages();

  void DrawWorld();
  void DrawUI();
  void DrawWorldQuad(const DrawQuad& q, const Rect& view);
  void Push(SDL_Texture* tex, float invW, float invH, const SDL_FPoint p[4], const float uv[8], SDL_Color c);
  void PushMesh(const UIMesh& mesh, float invW, float invH, SDL_Texture* tex);
  void DrawText(const Text& text, const Rect& rect, float unit);
  void SetClip(const Rect& clip);
  void Flush();

  SDL_Renderer* renderer_;
  GlyphCache glyphs_;
  std::vector<PageTextures> pages_;
  uint64_t generation_ = 0;
  SDL_FRect viewport_{0, 0, 1, 1};
  float unitPixels_ = 1;  ///< output pixels per screen unit
  Rect worldArea_;        ///< where the camera's view lies on the screen, screen units

  SDL_Texture* batchTexture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<const Renderer*> renderers_;
  std::vector<DrawQuad> quads_;
  UIMesh mesh_;
  bool clipping_ = false;
  bool drawTexts_ = true;
  Rect clip_;
  size_t lastQuads_ = 0, lastBatches_ = 0, batches_ = 0;
};

}  // namespace tw
