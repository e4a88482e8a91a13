#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/scene/SceneManager.h"

namespace tw {
namespace {

// Fixed 1/60 s steps with no input, drawing only the frame that is kept.
class ShotPlatform : public Platform {
 public:
  ShotPlatform(SdlRenderer& drawer, int frames) : drawer_(drawer), frames_(frames) {}
  bool LoadScript(const std::string& text) { return input_.LoadScript(text); }
  float FrameSeconds() override { return 1.0f / 60.0f; }
  void PollEvents() override { input_.PollEvents(); }
  void Present() override {
    if (++presented_ == frames_) drawer_.DrawFrame();
  }
  bool QuitRequested() const override { return false; }
  bool IsHeadless() const override { return true; }

 private:
  SdlRenderer& drawer_;
  HeadlessPlatform input_;  ///< only its input script is used
  int frames_;
  int presented_ = 0;
};

}  // namespace

bool RenderShot(const std::string& scene, int frames, int width, int height, const std::string& outPng,
                const std::string& inputScript) {
  if (!SceneManager::Exists(scene)) {
    LogError("shot: scene not found: " + scene);
    return false;
  }
  if (width <= 0 || height <= 0) return false;
  frames = std::max(1, frames);
  IMG_Init(IMG_INIT_PNG);
  if (TTF_WasInit() == 0) TTF_Init();
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    LogError(std::string("shot: no surface: ") + SDL_GetError());
    return false;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    LogError(std::string("shot: no software renderer: ") + SDL_GetError());
    SDL_FreeSurface(surface);
    return false;
  }
  bool ok = false;
  {
    SdlRenderer drawer(renderer);
    ShotPlatform platform(drawer, frames);
    if (!inputScript.empty() && !platform.LoadScript(inputScript)) {
      LogError("shot: the input script does not parse");
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
      return false;
    }
    Platform* previous = Engine::GetPlatform();
    Engine::SetPlatform(&platform);
    SceneManager::LoadScene(scene);
    for (int i = 0; i < frames && !Engine::QuitRequested(); ++i) Engine::Frame();
    SDL_RenderPresent(renderer);
    Engine::SetPlatform(previous);
    ok = IMG_SavePNG(surface, outPng.c_str()) == 0;
    if (!ok) LogError("shot: cannot write " + outPng + ": " + IMG_GetError());
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace tw
