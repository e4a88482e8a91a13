/*
 * Runs a scene without a window, saves a frame of it as a PNG, and checks the current UI for
 * layout and contrast problems. Drawing goes through an SdlRenderer on top of SDL's software
 * renderer, whose target is a surface in memory. RenderShot steps the engine and then hands over
 * to SaveFramePng, which draws whatever state the engine is in; the two checks also take that
 * state as it is, so a scene has to be loaded and stepped before them. The checks return their
 * findings as a list, and a renderer that cannot be made is one of those findings.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/Platform.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutCheck.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace tw {
namespace {

// Fixed 1/60 s steps, with the input of a script when one is given; the frame that is kept is
// drawn afterwards.
class ShotPlatform : public Platform {
 public:
  bool LoadScript(const std::string& text) { return input_.LoadScript(text); }
  float FrameSeconds() override { return 1.0f / 60.0f; }
  void PollEvents() override { input_.PollEvents(); }
  void Present() override {}
  bool QuitRequested() const override { return false; }
  bool IsHeadless() const override { return true; }

 private:
  HeadlessPlatform input_;  ///< only its input script is used
};

}  // namespace

bool RenderShot(const std::string& scene, int frames, int width, int height, const std::string& outPng,
                const std::string& inputScript, const std::function<void(int frame)>& beforeFrame) {
  if (!SceneManager::Exists(scene)) {
    LogError("shot: scene not found: " + scene);
    return false;
  }
  if (width <= 0 || height <= 0) return false;
  // A count of zero or less still steps one frame.
  frames = std::max(1, frames);
  ShotPlatform platform;
  if (!inputScript.empty() && !platform.LoadScript(inputScript)) {
    LogError("shot: the input script does not parse");
    return false;
  }
  Platform* previous = Engine::GetPlatform();
  // The engine now points at a local object, so every path from here on has to reach the call that
  // puts the previous platform back before returning.
  Engine::SetPlatform(&platform);
  // The UI lays out for the picture's shape from the first frame on.
  Screen::SetPixels(static_cast<float>(width), static_cast<float>(height));
  SceneManager::LoadScene(scene);
  for (int i = 0; i < frames && !Engine::QuitRequested(); ++i) {
    if (beforeFrame) beforeFrame(i);
    Engine::Frame();
  }
  Engine::SetPlatform(previous);
  return SaveFramePng(outPng, width, height);
}

// The picture is optional and failing to write it does not stop the check: the failure becomes the
// first problem in the list.
std::vector<LayoutProblem> CheckFrameLayout(int width, int height, const std::string& outPng, int shotWidth) {
  std::vector<LayoutProblem> problems;
  if (width <= 0 || height <= 0) return problems;
  if (!outPng.empty() && shotWidth > 0) {
    // Keeps the shape of the checked output: 1920 x 1080 with a shotWidth of 640 gives 1080 * 640
    // / 1920 = 360. The floor of 1 keeps a very wide output from rounding to no height.
    const int shotHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * shotWidth / width)));
    if (!SaveFramePng(outPng, shotWidth, shotHeight)) problems.push_back({outPng, "cannot be written"});
  }
  if (TTF_WasInit() == 0) TTF_Init();
  // Glyphs only need a renderer to live in; the picture itself is never drawn at this size.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    problems.push_back({"renderer", std::string("no software renderer: ") + SDL_GetError()});
  } else {
    SdlRenderer drawer(renderer);
    // Has to come before the rebuild, so that the elements are placed for the size being checked
    // and not for the 16 x 16 surface.
    drawer.AssumeOutput(static_cast<float>(width), static_cast<float>(height));
    UISystem::Rebuild();
    std::vector<LayoutProblem> found =
        CheckLayout([&drawer](const Text& t, const Rect& r, float unit) { return drawer.LayOutText(t, r, unit); });
    problems.insert(problems.end(), found.begin(), found.end());
    SDL_DestroyRenderer(renderer);
  }
  if (surface != nullptr) SDL_FreeSurface(surface);
  return problems;
}

namespace {

// Converts an sRGB channel to linear light, so 0.5 becomes about 0.214. Values outside 0 to 1 are
// clamped first.
float Linear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights add up to 1, so black gives 0 and white gives 1.
float Luminance(float r, float g, float b) { return 0.2126f * Linear(r) + 0.7152f * Linear(g) + 0.0722f * Linear(b); }

// The order of the arguments does not matter. Equal luminances give 1, and white on black gives
// 1.05 / 0.05 = 21.
float Ratio(float la, float lb) { return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f); }

// The colour a text's rim is drawn in (SdlRenderer::DrawText).
constexpr float kRimLuminance = 0.0021f;

}  // namespace

float ContrastRatio(const Color& a, const Color& b) {
  return Ratio(Luminance(a.r, a.g, a.b), Luminance(b.r, b.g, b.b));
}

// Draws the frame with its texts laid out but left out of the picture, then compares each letter's
// colour with the pixels found where that letter would stand.
std::vector<LayoutProblem> CheckFrameContrast(int width, int height, float minimum) {
  std::vector<LayoutProblem> problems;
  if (width <= 0 || height <= 0) return problems;
  if (TTF_WasInit() == 0) TTF_Init();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    problems.push_back({"renderer", std::string("no software renderer: ") + SDL_GetError()});
    if (surface != nullptr) SDL_FreeSurface(surface);
    return problems;
  }
  {
    SdlRenderer drawer(renderer);
    drawer.SetDrawTexts(false);
    drawer.DrawFrame();
    // SDL may still hold queued draw commands; presenting carries them out, so the surface's
    // pixels are complete before they are read.
    SDL_RenderPresent(renderer);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    std::vector<float> under;
    const std::vector<UIElement>& all = UISystem::Elements();
    for (size_t i = 0; i < all.size(); ++i) {
      const UIElement& e = all[i];
      const auto* text = dynamic_cast<const Text*>(e.graphic);
      if (text == nullptr || e.object == nullptr || text->text.empty() || text->layout.glyphs.empty()) continue;
      const Color base = text->DrawColor();
      // Fading in or out: it is read once it has arrived.
      if (base.a < 0.9f || e.clip.w <= 0 || e.clip.h <= 0 || BackdropAbove(i) >= 0) continue;
      const SDL_FPoint origin = drawer.CanvasPoint({0, 0});
      const SDL_FPoint oneUnit = drawer.CanvasPoint({e.unit, 0});
      // Subtracting the mapped origin leaves only the scale, turning the outline's width into
      // output pixels.
      const float rimPixels = text->outline * (oneUnit.x - origin.x);
      // Above the highest possible ratio of 21, so a text with no letter in view keeps this value.
      float worst = 100;
      const std::vector<Rect> boxes = GlyphBoxes(*text, e.rect, e.unit);
      for (size_t g = 0; g < text->layout.glyphs.size(); ++g) {
        const Color& tag = text->layout.glyphs[g].color;
        const float lg = Luminance(base.r * tag.r, base.g * tag.g, base.b * tag.b);
        // Only what the scroll views show of a letter is read: the part they clip away is not drawn.
        const Rect& whole = boxes[g];
        const float bx0 = std::max(whole.x, e.clip.x), bx1 = std::min(whole.x + whole.w, e.clip.x + e.clip.w);
        const float by0 = std::max(whole.y, e.clip.y), by1 = std::min(whole.y + whole.h, e.clip.y + e.clip.h);
        if (bx1 <= bx0 || by1 <= by0) continue;
        const Rect box{bx0, by0, bx1 - bx0, by1 - by0};
        // Canvas y points up and pixel y points down, so the box's upper left corner gives the
        // smallest pixel coordinates and its lower right corner the largest.
        const SDL_FPoint a = drawer.CanvasPoint({box.x, box.y + box.h}), b = drawer.CanvasPoint({box.x + box.w, box.y});
        // Rounds outwards to take in partly covered pixels, then stays inside the surface: 10.3 to
        // 14.2 reads columns 10 to 14.
        const int x0 = std::max(0, static_cast<int>(a.x)), x1 = std::min(width, static_cast<int>(std::ceil(b.x)));
        const int y0 = std::max(0, static_cast<int>(a.y)), y1 = std::min(height, static_cast<int>(std::ceil(b.y)));
        if (x1 <= x0 || y1 <= y0) continue;
        under.clear();
        for (int y = y0; y < y1; ++y) {
          // Rows are stepped by the pitch, which is in bytes and may exceed width * 4.
          const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
          for (int x = x0; x < x1; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            under.push_back(Luminance(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f));
          }
        }
        // The letters must read against the darker and the lighter parts of what lies behind.
        std::sort(under.begin(), under.end());
        // The 20th and 80th percentiles, so a few stray pixels do not decide the result: of 100
        // samples, entries 20 and 80. A single sample serves as both.
        const float dark = under[under.size() / 5], light = under[under.size() * 4 / 5];
        float ratio = std::min(Ratio(lg, dark), Ratio(lg, light));
        // A rim at least one pixel wide separates the letter from its backdrop by itself, so the
        // better of the two contrasts counts.
        if (rimPixels >= 1) ratio = std::max(ratio, Ratio(lg, kRimLuminance));
        worst = std::min(worst, ratio);
      }
      // One problem per text, carrying the ratio of its least readable letter.
      if (worst < minimum) {
        char b[96];
        std::snprintf(b, sizeof b, " has a contrast of %.1f:1 against what lies behind it (%.1f:1 wanted)", worst, minimum);
        problems.push_back({UIPath(*e.object), "text \"" + text->text + "\"" + b});
      }
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return problems;
}

bool SaveFramePng(const std::string& outPng, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  IMG_Init(IMG_INIT_PNG);
  if (TTF_WasInit() == 0) TTF_Init();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    LogError(std::string("shot: no surface: ") + SDL_GetError());
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  bool ok = false;
  if (renderer == nullptr) {
    LogError(std::string("shot: no software renderer: ") + SDL_GetError());
  } else {
    {
      // The inner block ends the drawer's life while the SDL renderer it draws with still exists.
      SdlRenderer drawer(renderer);
      drawer.DrawFrame();
      SDL_RenderPresent(renderer);
    }
    ok = IMG_SavePNG(surface, outPng.c_str()) == 0;
    if (!ok) LogError("shot: cannot write " + outPng + ": " + IMG_GetError());
    SDL_DestroyRenderer(renderer);
  }
  // The renderer draws into this surface, so the surface is freed after it.
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace tw
