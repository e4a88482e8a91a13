/*
 * Runs a scene for a number of fixed steps and draws the state it ends in to a PNG through SDL's
 * software renderer, with no window of its own. RenderShot swaps in its own platform while the
 * frames run, then leaves the picture to SaveFramePng, which draws whatever the engine holds at
 * that moment. CheckFrameLayout runs no frames: it lays out the current UI for a given size, after
 * an optional picture, and returns the problems as a list.
 */
#include <algorithm>
#include <cmath>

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
  // A count of zero or less still asks for one frame. The loop below can end sooner when the
  // engine is asked to quit, and the picture is drawn all the same.
  frames = std::max(1, frames);
  ShotPlatform platform;
  if (!inputScript.empty() && !platform.LoadScript(inputScript)) {
    LogError("shot: the input script does not parse");
    return false;
  }
  Platform* previous = Engine::GetPlatform();
  // The engine now points at a local object, so the previous platform has to be back before this
  // function returns. The failing exits all lie above this line.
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

std::vector<LayoutProblem> CheckFrameLayout(int width, int height, const std::string& outPng, int shotWidth) {
  std::vector<LayoutProblem> problems;
  if (width <= 0 || height <= 0) return problems;
  if (!outPng.empty() && shotWidth > 0) {
    // Keeps the shape of the checked size: 1920 x 1080 at a shot width of 640 gives 1080 * 640 /
    // 1920 = 360 rows. The double keeps the product from overflowing an int, and a very flat shape
    // still gets one row.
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
    // Has to come before the rebuild, so that the UI is laid out for the requested size and not
    // for the 16 x 16 surface or the picture drawn above.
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
      // The inner block ends the drawer's life while the SDL renderer it was built on still
      // exists.
      SdlRenderer drawer(renderer);
      drawer.DrawFrame();
      // Carries out drawing commands SDL may still hold queued, so the surface has the whole
      // picture before it is saved.
      SDL_RenderPresent(renderer);
    }
    ok = IMG_SavePNG(surface, outPng.c_str()) == 0;
    if (!ok) LogError("shot: cannot write " + outPng + ": " + IMG_GetError());
    SDL_DestroyRenderer(renderer);
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace tw
