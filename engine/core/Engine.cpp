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
// Real time not yet stepped, for a fixed-step platform.
double unstepped = 0;
// A frame that covers more than this many steps (a stall, a dragged window) drops the rest, so
// the game never races to catch up.
constexpr int kMaxStepsPerFrame = 8;

void RunPosted() {
  if (!posted.empty()) {
    running.swap(posted);
    for (auto& fn : running) fn();
    running.clear();
  }
}

// One step of the game: the clock, input (when `poll`), calls, updates, physics, destruction.
void Step(float seconds, bool poll) {
  Time::Advance(seconds);
  Input::State().BeginFrame();
  if (poll && platform != nullptr) platform->PollEvents();
  RunPosted();
  Scheduler::Get().RunDueCalls();
  Scheduler::Get().ResumeRoutines();
  SceneManager::Update();
  World& world = World::Get();
  world.UpdatePass();
  Tweens::Update();
  world.LateUpdatePass();
  Physics::Get().Step();
  world.Flush();
}
}  // namespace

void Engine::SetPlatform(Platform* p) { platform = p; }
Platform* Engine::GetPlatform() { return platform; }

void Engine::Frame() {
  if (platform == nullptr || !platform->FixedStep()) {
    Step(platform != nullptr ? platform->FrameSeconds() : kFixedStep, true);
    if (platform != nullptr) platform->Present();
    return;
  }
  unstepped += platform->FrameSeconds();
  int steps = 0;
  // A hair of slack keeps sums of frame times that make exactly one step (4 x 1/240 s) from
  // missing it by rounding.
  constexpr double kSlack = 1e-6;
  while (unstepped + kSlack >= kFixedStep && steps < kMaxStepsPerFrame && !quit) {
    Step(kFixedStep, steps == 0);
    unstepped -= kFixedStep;
    ++steps;
  }
  if (steps == kMaxStepsPerFrame) unstepped = 0;
  if (unstepped < 0) unstepped = 0;
  if (steps > 0) {
    platform->Present();
  } else {
    platform->Wait(kFixedStep - unstepped);
  }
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
  unstepped = 0;
}

}  // namespace tw
