// One frame of the windowed game at load: 3000 atlas sprites (mixed flips, sorting orders and
// tints) and 300 short texts at 1920 x 1080, drawn through the engine and by a bare SDL loop,
// side by side in the same window. The bare loop is what the engine's draw path must stay close
// to: it knows everything in advance (sorted once, texts rendered to textures once).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/GeneratedAtlas.h"
#include "engine/runtime/Register.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "bench/BenchWindow.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBuild.h"
#include "engine/ui/UISystem.h"

namespace {

constexpr int kSprites = 3000;
constexpr int kTexts = 300;
constexpr int kOrders = 8;
constexpr float kPixelsPerUnit = 1920.0f / 32.0f;  // the default camera shows 32 x 18 units
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kTextSize = 24;

struct SpriteSpec {
  const tw::Sprite* sprite;
  float x, y;  // world units, camera at the origin
  bool flipX, flipY;
  int order;
  tw::Color tint;
};

struct TextSpec {
  std::string text;
  float x, y;  // canvas units, the rectangle's centre
};

// Both loops draw exactly this, made once from a fixed seed.
struct Load {
  std::vector<SpriteSpec> sprites;
  std::vector<TextSpec> texts;
};

uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}
float Unit(uint32_t& s) { return static_cast<float>(Next(s) & 0xFFFFFF) / static_cast<float>(0x1000000); }

// The window, the atlas and the load, opened once for every benchmark in the run.
struct Stage {
  tw::SdlPlatform platform;
  bool ok = false;
  Load load;

  static Stage& Get() {
    static Stage stage;
    return stage;
  }

 private:
  Stage() {
    const tw::SdlOptions o = bench::WindowOptions("Tarnwick draw bench");
    ok = platform.Open(o);
    if (!ok) return;
    tw::Sprites::Clear();
    tw::AddGeneratedAtlas("Bench/");
    const char* names[] = {"Square", "Circle", "Diamond", "Ring", "Blob", "Tile/0", "Tile/2", "Walker/Walk/1"};
    uint32_t seed = 0x2545F491u;
    for (int i = 0; i < kSprites; ++i) {
      SpriteSpec s;
      s.sprite = tw::Sprites::Find(std::string("Bench/") + names[Next(seed) % 8]);
      s.x = -15.5f + 31 * Unit(seed);
      s.y = -8.5f + 17 * Unit(seed);
      s.flipX = (Next(seed) & 1) != 0;
      s.flipY = (Next(seed) & 3) == 0;
      s.order = static_cast<int>(Next(seed) % kOrders);
      s.tint = {0.5f + 0.5f * Unit(seed), 0.5f + 0.5f * Unit(seed), 0.5f + 0.5f * Unit(seed), 1};
      load.sprites.push_back(s);
    }
    const char* words[] = {"Lv ", "+", "x", "HP ", "Gold ", "-"};
    for (int i = 0; i < kTexts; ++i) {
      TextSpec t;
      t.text = words[Next(seed) % 6] + std::to_string(Next(seed) % 1000);
      t.x = 80 + 1760 * Unit(seed);
      t.y = 30 + 1020 * Unit(seed);
      load.texts.push_back(t);
    }
  }
};

void DrawEngine(benchmark::State& state) {
  Stage& stage = Stage::Get();
  if (!stage.ok) {
    state.SkipWithError("no window");
    return;
  }
  tw::Engine::Reset();
  tw::UISystem::Clear();
  tw::RegisterEngineComponents();
  tw::Engine::SetPlatform(&stage.platform);
  tw::World& world = tw::World::Get();
  world.Create("Main Camera")->AddComponent<tw::Camera>();
  for (const SpriteSpec& s : stage.load.sprites) {
    tw::GameObject* o = world.Create("Sprite");
    o->transform().SetPosition({s.x, s.y, 0});
    auto* r = o->AddComponent<tw::SpriteRenderer>();
    r->sprite = s.sprite;
    r->flipX = s.flipX;
    r->flipY = s.flipY;
    r->sortingOrder = s.order;
    r->color = s.tint;
  }
  tw::GameObject* canvas = tw::ui::MakeCanvas("Canvas", 0);
  for (const TextSpec& t : stage.load.texts) {
    tw::GameObject* o = tw::ui::Make("Text", &canvas->transform(), {0, 0}, {t.x, t.y}, {160, 40});
    tw::ui::AddText(o, t.text, kTextSize, tw::TextAnchor::MiddleCenter);
  }
  tw::Engine::Frame();  // uploads the pages and caches the glyphs
  for (auto _ : state) tw::Engine::Frame();
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(stage.platform.drawer()->sdl(), &info) == 0) state.SetLabel(info.name);
  state.counters["batches"] = static_cast<double>(stage.platform.drawer()->lastBatches());
  state.counters["quads"] = static_cast<double>(stage.platform.drawer()->lastQuads());
  tw::Engine::Reset();
  tw::UISystem::Clear();
  tw::Engine::SetPlatform(nullptr);
}

void DrawBareSdl(benchmark::State& state) {
  Stage& stage = Stage::Get();
  if (!stage.ok) {
    state.SkipWithError("no window");
    return;
  }
  SDL_Renderer* r = stage.platform.drawer()->sdl();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(r, &w, &h);
  const float k = static_cast<float>(h) / 1080.0f;  // output pixels per canvas unit

  // The atlas page as one texture.
  const tw::Sprite* first = stage.load.sprites.front().sprite;
  const tw::TextureSource& page = tw::Sprites::Textures()[static_cast<size_t>(first->texture)];
  SDL_Surface* pageSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(page.rgba.data()), page.width,
                                                                page.height, 32, page.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* atlas = SDL_CreateTextureFromSurface(r, pageSurface);
  SDL_FreeSurface(pageSurface);
  SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(atlas, SDL_ScaleModeNearest);

  struct Blit {
    SDL_Rect src;
    SDL_FRect dst;
    SDL_RendererFlip flip;
    SDL_Color tint;
    int order;
  };
  std::vector<Blit> blits;
  for (const SpriteSpec& s : stage.load.sprites) {
    const tw::Sprite& sp = *s.sprite;
    const float sw = static_cast<float>(sp.w) / sp.pixelsPerUnit * kPixelsPerUnit * k;
    const float sh = static_cast<float>(sp.h) / sp.pixelsPerUnit * kPixelsPerUnit * k;
    const float px = s.flipX ? 1 - sp.pivotX : sp.pivotX, py = s.flipY ? 1 - sp.pivotY : sp.pivotY;
    const float cx = (s.x + 16) * kPixelsPerUnit * k, cy = (9 - s.y) * kPixelsPerUnit * k;
    Blit b;
    b.src = {sp.x, sp.y, sp.w, sp.h};
    b.dst = {cx - px * sw, cy - (1 - py) * sh, sw, sh};
    b.flip = static_cast<SDL_RendererFlip>((s.flipX ? SDL_FLIP_HORIZONTAL : 0) | (s.flipY ? SDL_FLIP_VERTICAL : 0));
    auto byte = [](float v) { return static_cast<Uint8>(v * 255); };
    b.tint = {byte(s.tint.r), byte(s.tint.g), byte(s.tint.b), 255};
    b.order = s.order;
    blits.push_back(b);
  }
  std::stable_sort(blits.begin(), blits.end(), [](const Blit& a, const Blit& b) { return a.order < b.order; });

  // Every text rendered once to its own texture.
  if (TTF_WasInit() == 0) TTF_Init();
  TTF_Font* font = TTF_OpenFont(kFont, static_cast<int>(kTextSize * k + 0.5f));
  struct Label {
    SDL_Texture* texture;
    SDL_FRect dst;
  };
  std::vector<Label> labels;
  for (const TextSpec& t : stage.load.texts) {
    if (font == nullptr) break;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, t.text.c_str(), {255, 255, 255, 255});
    if (s == nullptr) continue;
    Label l;
    l.texture = SDL_CreateTextureFromSurface(r, s);
    l.dst = {t.x * k - static_cast<float>(s->w) / 2, (1080 - t.y) * k - static_cast<float>(s->h) / 2,
             static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
    labels.push_back(l);
  }

  auto frame = [&] {
    SDL_SetRenderDrawColor(r, 20, 23, 31, 255);
    SDL_RenderClear(r);
    for (const Blit& b : blits) {
      SDL_SetTextureColorMod(atlas, b.tint.r, b.tint.g, b.tint.b);
      SDL_RenderCopyExF(r, atlas, &b.src, &b.dst, 0, nullptr, b.flip);
    }
    for (const Label& l : labels) SDL_RenderCopyF(r, l.texture, nullptr, &l.dst);
    SDL_RenderPresent(r);
  };
  frame();
  for (auto _ : state) frame();
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0) state.SetLabel(info.name);

  for (const Label& l : labels) SDL_DestroyTexture(l.texture);
  if (font != nullptr) TTF_CloseFont(font);
  SDL_DestroyTexture(atlas);
}

// "Time" is wall time, which is what counts here: a software GPU draws on threads of its own.
BENCHMARK(DrawEngine)->Name("DrawFrame/Engine")->Unit(benchmark::kMillisecond);
BENCHMARK(DrawBareSdl)->Name("DrawFrame/BareSDL")->Unit(benchmark::kMillisecond);

}  // namespace
