#include "engine/core/Engine.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/schedule/Scheduler.h"

namespace tw {
namespace {
Platform* platform = nullptr;
bool quit = false;
int exitCode = 0;
std::vector<std::function<void(bool)>> focusHandlers;
std::vector<std::function<void()>> backgroundHandlers;
std::vector<std::function<void()>> quitHandlers;
std::vector<std::function<void()>> posted;
std::vector<std::function<void()>> running;
}  // namespace

void Engine::SetPlatform(Platform* p) { platform = p; }
Platform* Engine::GetPlatform() { return platform; }

void Engine::Frame() {
  Time::Advance(platform != nullptr ? platform->FrameSeconds() : 1.0f / 60.0f);
  Input::State().BeginFrame();
  if (platform != nullptr) platform->PollEvents();
  if (!posted.empty()) {
    running.swap(posted);
    for (auto& fn : running) fn();
    running.clear();
  }
  Scheduler::Get().RunDueCalls();
  Scheduler::Get().ResumeRoutines();
  SceneManager::Update();
  World& world = World::Get();
  world.UpdatePass();
  Tweens::Update();
  world.LateUpdatePass();
  Physics::Get().Step();
  world.Flush();
  if (platform != nullptr) platform->Present();
}

int Engine::Run() {
  quit = false;
  while (!quit && !(platform != nullptr && platform->QuitRequested())) Frame();
  RaiseQuit();
  return exitCode;
}

void Engine::Quit(int code) {
  quit = true;
  exitCode = code;
}

bool Engine::QuitRequested() { return quit; }

void Engine::OnFocusChanged(std::function<void(bool)> fn) { focusHandlers.push_back(std::move(fn)); }
void Engine::OnBackground(std::function<void()> fn) { backgroundHandlers.push_back(std::move(fn)); }
void Engine::OnQuit(std::function<void()> fn) { quitHandlers.push_back(std::move(fn)); }
void Engine::RaiseQuit() {
  for (auto& fn : quitHandlers) fn();
}
void Engine::RaiseFocusChanged(bool focused) {
  for (auto& fn : focusHandlers) fn(focused);
}
void Engine::RaiseBackground() {
  for (auto& fn : backgroundHandlers) fn();
}

void Engine::Post(std::function<void()> fn) { posted.push_back(std::move(fn)); }

void Engine::Reset() {
  posted.clear();
  World::Get().Clear();
  Scheduler::Get().Clear();
  Tweens::Clear();
  Physics::Get().Clear();
  SceneManager::Clear();
  Time::Reset();
  Input::State() = InputState{};
  focusHandlers.clear();
  backgroundHandlers.clear();
  quitHandlers.clear();
  quit = false;
  exitCode = 0;
}

}  // namespace tw
