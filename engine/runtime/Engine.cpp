#include "engine/runtime/Engine.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/Browser.h"
#include "engine/core/LoopRequests.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"
#include "engine/ui/UISystem.h"
#include "engine/schedule/Scheduler.h"

namespace tw {
namespace {
Platform* platform = nullptr;
std::vector<std::function<void(bool)>> focusHandlers;
std::vector<std::function<void()>> backgroundHandlers;
std::vector<std::function<void()>> quitHandlers;
// Real time not yet stepped, for a fixed-step platform.
double unstepped = 0;
// A frame that covers more than this many steps (a stall, a dragged window) drops the rest, so
// the game never races to catch up.
constexpr int kMaxStepsPerFrame = 8;
float speed = 1;
void (*heldFrame)() = nullptr;

// One step of the game: the clock, input (when `poll`), calls, updates, physics, destruction.
void Step(float seconds, bool poll) {
  Time::Advance(seconds);
  Input::State().BeginFrame();
  if (poll && platform != nullptr) platform->PollEvents();
  LoopRequests::RunPosted();
  Scheduler::Get().RunDueCalls();
  Scheduler::Get().ResumeRoutines();
  SceneManager::Update();
  // The UI's input pass runs at one place in the step, before every update, whichever canvas
  // would have run it first: a press then lands at the same point of the step in every session,
  // which a replay needs to press what the run's player pressed with the same effect.
  UISystem::ProcessInputOnce();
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
  if (speed <= 0) {
    // Held: the frame reads input for whoever holds the game and draws what stands.
    (void)platform->FrameSeconds();
    Input::State().BeginFrame();
    platform->PollEvents();
    if (heldFrame != nullptr) heldFrame();
    platform->Present();
    platform->Wait(kFixedStep);
    unstepped = 0;
    return;
  }
  unstepped += platform->FrameSeconds() * speed;
  int steps = 0;
  // A hair of slack keeps sums of frame times that make exactly one step (4 x 1/240 s) from
  // missing it by rounding.
  constexpr double kSlack = 1e-6;
  while (unstepped + kSlack >= kFixedStep && steps < kMaxStepsPerFrame && !LoopRequests::QuitRequested()) {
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

#ifdef __EMSCRIPTEN__
namespace {
// The browser calls this each time it draws the page, at the display's rate; a frame with no
// step due draws nothing new.
constexpr size_t kKeptFrameTimes = 600;
std::vector<double> frameMs;  // a ring of the last frames' times
size_t nextFrameMs = 0;

void BrowserFrame() {
  if (LoopRequests::QuitRequested() || (platform != nullptr && platform->QuitRequested())) {
    emscripten_cancel_main_loop();
    Engine::RaiseQuit();
    Browser::Stopped();
    return;
  }
  const double start = emscripten_get_now();
  Engine::Frame();
  const double ms = emscripten_get_now() - start;
  if (frameMs.size() < kKeptFrameTimes) {
    frameMs.push_back(ms);
  } else {
    frameMs[nextFrameMs] = ms;
    nextFrameMs = (nextFrameMs + 1) % kKeptFrameTimes;
  }
}
}  // namespace

std::vector<double> Engine::RecentFrameMs() {
  std::vector<double> out(frameMs.begin() + static_cast<std::ptrdiff_t>(nextFrameMs), frameMs.end());
  out.insert(out.end(), frameMs.begin(), frameMs.begin() + static_cast<std::ptrdiff_t>(nextFrameMs));
  return out;
}
#endif

int Engine::Run() {
  LoopRequests::ClearQuit();
#ifdef __EMSCRIPTEN__
  // The page's own loop runs the frames; this returns to the browser and never comes back, so
  // what must happen when the game stops goes through OnQuit.
  emscripten_set_main_loop(BrowserFrame, 0, 1);
#endif
  while (!LoopRequests::QuitRequested() && !(platform != nullptr && platform->QuitRequested())) Frame();
  RaiseQuit();
  return LoopRequests::ExitCode();
}

void Engine::SetSpeed(float s) { speed = s > 0 ? s : 0; }
float Engine::Speed() { return speed; }
void Engine::SetHeldFrame(void (*held)()) { heldFrame = held; }

void Engine::Quit(int code) { LoopRequests::Quit(code); }

bool Engine::QuitRequested() { return LoopRequests::QuitRequested(); }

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

void Engine::Post(std::function<void()> fn) { LoopRequests::Post(std::move(fn)); }

void Engine::Reset() {
  LoopRequests::ClearPosted();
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
  LoopRequests::ClearQuit();
  unstepped = 0;
  speed = 1;
  heldFrame = nullptr;
}

}  // namespace tw
