// The engine's own frame in steady play, with a counting allocator: once the pools are built and
// every buffer has grown to its peak, a frame must not reach the heap. The scene uses everything
// a run leans on each frame: pooled objects switched on and off, a crowd walking after a moving
// hub, shots flying and expiring on scheduled calls, pick-ups, trigger contacts with hit flashes
// (scheduled calls), dissolving (timed routines on game time), a spawner routine and scale tweens.
// The rising variant lets only a tenth of the crowd, the gems and the volleys in while it warms
// up and then the rest while it is measured, as a run's load creeps up to new highs long after
// its pools were made: the buffers must already be big enough for the pools.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"

#if TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace {

using tw::CircleCollider;
using tw::Component;
using tw::GameObject;
using tw::Routine;
using tw::Vector3;
using tw::World;

uint64_t Allocations() {
#if TW_COUNT_ALLOCATIONS
  return tw::AllocationCount();
#else
  return 0;
#endif
}

constexpr int kWalkers = 600;
constexpr int kShots = 200;
constexpr int kGems = 500;

Vector3 hubAt;

class Walker : public Component {
 public:
  float speed = 1.5f;
  float hold = 0;  // stops this far from the hub (0: walks into it)
  int hp = 3;
  CircleCollider* body = nullptr;

  void Spawn(Vector3 at) {
    hp = 3;
    transform().SetPosition(at);
    transform().SetLocalScale({1, 1, 1});
    gameObject().SetActive(true);
    body->SetEnabled(true);
  }

 protected:
  void Update() override {
    if (hp <= 0) return;
    const Vector3 p = transform().position();
    const float dx = hubAt.x - p.x, dy = hubAt.y - p.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 30.0f) {
      gameObject().SetActive(false);
      return;
    }
    if (d > std::max(hold, 1e-5f)) transform().SetPosition({p.x + dx / d * speed * tw::Time::deltaTime,
                                            p.y + dy / d * speed * tw::Time::deltaTime, 0});
  }
  void OnTriggerEnter(CircleCollider& other) override {
    if (!other.CompareTag("Shot") || hp <= 0) return;
    Invoke(&Walker::Unflash, 0.2f);
    tw::Tweens::Scale(transform(), {1.2f, 1.2f, 1}, 0.1f);
    if (--hp <= 0) StartCoroutine(Dissolve());
  }

 private:
  void Unflash() { transform().SetLocalScale({1, 1, 1}); }
  Routine Dissolve() {
    body->SetEnabled(false);
    for (int i = 0; i < 6; ++i) co_await tw::WaitForSeconds{0.1f};
    CancelInvoke();
    gameObject().SetActive(false);
  }
};

class Shot : public Component {
 public:
  float dx = 0, dy = 0;

  void Fire(Vector3 from, float angle) {
    dx = 9.0f * std::cos(angle);
    dy = 9.0f * std::sin(angle);
    transform().SetPosition(from);
    gameObject().SetActive(true);
  }

 protected:
  void OnEnable() override { Invoke(&Shot::Expire, 1.4f); }
  void Update() override {
    transform().Translate({dx * tw::Time::deltaTime, dy * tw::Time::deltaTime, 0});
  }

 private:
  void Expire() { gameObject().SetActive(false); }
};

class Gem : public Component {
 protected:
  void OnTriggerEnter(CircleCollider& other) override {
    if (other.CompareTag("Pickup")) gameObject().SetActive(false);
  }
};

// Keeps the crowd, the shots and the gems topped up from their pools, and walks the hub round.
class Spawner : public Component {
 public:
  std::vector<Walker*> walkers;
  std::vector<Shot*> shots;
  std::vector<GameObject*> gems;
  int share = 10;  // tenths of the walkers, gems and volleys let in

 protected:
  void Start() override { StartCoroutine(Volleys()); }
  void Update() override {
    const float t = static_cast<float>(tw::Time::time);
    hubAt = {6.0f * std::cos(0.3f * t), 4.0f * std::sin(0.5f * t), 0};
    transform().SetPosition(hubAt);
    for (size_t i = 0; i < walkers.size() * share / 10; ++i) {
      Walker* w = walkers[i];
      if (!w->gameObject().activeSelf()) {
        const float a = tw::Random::Range(0.0f, 6.2831853f);
        const float r = tw::Random::Range(12.0f, 20.0f);
        w->Spawn({hubAt.x + r * std::cos(a), hubAt.y + r * std::sin(a), 0});
      }
    }
    for (size_t i = 0; i < gems.size() * share / 10; ++i) {
      GameObject* g = gems[i];
      if (!g->activeSelf()) {
        g->transform().SetPosition({hubAt.x + tw::Random::Range(-20.0f, 20.0f),
                                    hubAt.y + tw::Random::Range(-12.0f, 12.0f), 0});
        g->SetActive(true);
      }
    }
  }

 private:
  Routine Volleys() {
    for (;;) {
      co_await tw::WaitForSeconds{0.05f};
      int fired = 0;
      for (Shot* s : shots) {
        if (s->gameObject().activeSelf()) continue;
        s->Fire(hubAt, tw::Random::Range(0.0f, 6.2831853f));
        if (++fired == (3 * share + 9) / 10) break;
      }
      co_await tw::NextFrame{};
    }
  }
};

GameObject* Body(const char* name, const char* tag, float radius) {
  GameObject* o = World::Get().Create(name);
  o->SetTag(tag);
  o->AddComponent<CircleCollider>()->radius = radius;
  return o;
}

void EngineFrameAllocations(benchmark::State& state, bool rising) {
  tw::HeadlessPlatform platform;
  tw::Engine::Reset();
  tw::Engine::SetPlatform(&platform);
  tw::Random::InitState(2024);
  tw::Tweens::SetCapacity(1024);

  GameObject* hub = World::Get().Create("Hub");
  auto* spawner = hub->AddComponent<Spawner>();
  GameObject* contact = Body("Contact", "Player", 0.5f);
  contact->transform().SetParent(&hub->transform(), false);
  GameObject* pickup = Body("Pickup", "Pickup", 2.5f);
  pickup->transform().SetParent(&hub->transform(), false);
  for (int i = 0; i < kWalkers; ++i) {
    GameObject* o = Body("Walker", "Enemy", 0.45f);
    auto* w = o->AddComponent<Walker>();
    w->body = o->GetComponent<CircleCollider>();
    o->SetActive(false);
    spawner->walkers.push_back(w);
  }
  for (int i = 0; i < kShots; ++i) {
    GameObject* o = Body("Shot", "Shot", 0.3f);
    spawner->shots.push_back(o->AddComponent<Shot>());
    o->SetActive(false);
  }
  for (int i = 0; i < kGems; ++i) {
    GameObject* o = Body("Gem", "Item", 0.2f);
    o->AddComponent<Gem>();
    o->SetActive(false);
    spawner->gems.push_back(o);
  }

  // Twenty seconds of play grow every pool and buffer to the scene's peak (or, rising, to the
  // peak of a tenth of the load).
  if (rising) {
    // Each walker keeps its own distance, so the crowd's pairs grow with its size instead of
    // piling into one heap whatever its size.
    spawner->share = 1;
    for (Walker* w : spawner->walkers) w->hold = tw::Random::Range(1.0f, 12.0f);
  }
  for (int f = 0; f < 1200; ++f) tw::Engine::Frame();

  uint64_t total = 0, worst = 0, framesAllocating = 0;
  uint64_t frame = 0;
  for (auto _ : state) {
    // Another tenth every 250 frames: the whole load is in well before the end.
    if (rising && ++frame % 250 == 0) spawner->share = std::min(10, spawner->share + 1);
    const uint64_t before = Allocations();
    tw::Engine::Frame();
    const uint64_t made = Allocations() - before;
    total += made;
    worst = std::max(worst, made);
    framesAllocating += made > 0 ? 1 : 0;
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["allocsPerFrame"] = static_cast<double>(total) / frames;
  state.counters["maxAllocsInAFrame"] = static_cast<double>(worst);
  state.counters["framesAllocating"] = static_cast<double>(framesAllocating);
  state.counters["colliders"] = static_cast<double>(tw::Physics::Get().ColliderCount());
  state.counters["pairs"] = static_cast<double>(tw::Physics::Get().PairCount());
#if !TW_COUNT_ALLOCATIONS
  state.SetLabel("allocations not counted in this build");
#endif

  tw::Engine::Reset();
  tw::Engine::SetPlatform(nullptr);
}

}  // namespace

void BM_EngineFrameAllocations(benchmark::State& state) { EngineFrameAllocations(state, false); }
void BM_EngineFrameAllocationsRising(benchmark::State& state) { EngineFrameAllocations(state, true); }

// The engine's buffers outlive a scene, so the rising run goes first: after the steady one they
// would already be grown to the full load.
BENCHMARK(BM_EngineFrameAllocationsRising)
    ->Name("EngineFrame/AllocationsRising")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
BENCHMARK(BM_EngineFrameAllocations)
    ->Name("EngineFrame/Allocations")
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
