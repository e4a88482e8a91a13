#include "engine/scene/SceneManager.h"

#include <map>

#include "engine/core/LoopRequests.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace tw {
namespace {
struct Entry {
  SceneManager::Builder build;
  std::vector<SceneManager::Builder> prepare;
};
struct Loading {
  std::string name;
  std::shared_ptr<AsyncOperation> op;
  size_t step = 0;
  bool swapQueued = false;
};
struct State {
  std::map<std::string, Entry, std::less<>> scenes;
  std::string active;
  std::string previous;
  std::vector<Loading> loads;
  bool swapQueued = false;
  /// Set while a preparation step runs; FailLoad writes the reason here.
  std::string* failure = nullptr;
};
State& S() {
  static State s;
  return s;
}

void Swap(const std::string& name) {
  auto it = S().scenes.find(name);
  if (it == S().scenes.end()) return;
  World& w = World::Get();
  for (const auto& o : w.objects()) {
    if (o->transform().parent() == nullptr && !o->surviveSceneChange()) w.Destroy(o.get());
  }
  // The new scene is built after the old one's objects are gone, in the same flush.
  w.AtFlush([name, build = it->second.build] {
    if (S().active != name) S().previous = S().active;
    S().active = name;
    S().swapQueued = false;
    build();
  });
}
}  // namespace

void SceneManager::Register(const std::string& name, Builder build, std::vector<Builder> prepare) {
  S().scenes[name] = Entry{std::move(build), std::move(prepare)};
}

bool SceneManager::Exists(std::string_view name) { return S().scenes.count(name) > 0; }

void SceneManager::LoadScene(std::string_view name) {
  if (!Exists(name)) {
    LogError("scene not found: " + std::string(name));
    return;
  }
  if (S().swapQueued) return;  // the first load asked for in a frame wins
  S().swapQueued = true;
  const std::string n(name);
  // Queue the swap for the end of the frame: objects are destroyed there, then the scene built.
  World::Get().AtFlush([n] { Swap(n); });
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!Exists(name)) {
    LogError("scene not found: " + std::string(name));
    op->isDone = true;
    return op;
  }
  S().loads.push_back({std::string(name), op, 0, false});
  return op;
}

void SceneManager::FailLoad(std::string reason) {
  if (S().failure == nullptr) return;
  *S().failure = reason.empty() ? "unknown reason" : std::move(reason);
}

const std::string& SceneManager::ActiveScene() { return S().active; }

const std::string& SceneManager::PreviousScene() { return S().previous; }

void SceneManager::LeaveScene() {
  if (!S().previous.empty() && Exists(S().previous)) {
    LoadScene(S().previous);
  } else {
    LoopRequests::Quit();
  }
}

void SceneManager::Update() {
  auto& loads = S().loads;
  for (size_t i = 0; i < loads.size();) {
    // A preparation step may itself start a load, which can move `loads`: index, don't hold on.
    const Entry& e = S().scenes.find(loads[i].name)->second;
    if (loads[i].step < e.prepare.size()) {
      const size_t step = loads[i].step++;
      std::string failure;
      std::shared_ptr<AsyncOperation> op = loads[i].op;
      S().failure = &failure;
      e.prepare[step]();
      S().failure = nullptr;
      if (!failure.empty()) {
        LogError("loading " + loads[i].name + " failed: " + failure);
        op->error = std::move(failure);
        op->isDone = true;
        loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
    }
    Loading& l = loads[i];
    const float total = static_cast<float>(e.prepare.size());
    l.op->progress = total > 0 ? 0.9f * static_cast<float>(l.step) / total : 0.9f;
    // A swap already asked for this frame goes first; this one activates on a later frame, so
    // that two scenes are never built over each other.
    if (l.step >= e.prepare.size() && l.op->allowSceneActivation && !S().swapQueued) {
      std::shared_ptr<AsyncOperation> op = l.op;
      const std::string name = l.name;
      loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(i));
      S().swapQueued = true;
      World::Get().AtFlush([name, op] {
        Swap(name);
        World::Get().AtFlush([op] {
          op->progress = 1;
          op->isDone = true;
        });
      });
      continue;
    }
    ++i;
  }
}

void SceneManager::Clear() {
  S().loads.clear();
  S().active.clear();
  S().previous.clear();
  S().swapQueued = false;
}

}  // namespace tw
