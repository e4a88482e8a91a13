// The trigger pass at peak load against Box2D stepping the same circles as sensors, side by
// side in one run. Both replay the same recorded frames of the peak-load crowd.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cstddef>
#include <vector>

#include "engine/physics/TriggerPass.h"
#include "engine/physics/TriggerScene.h"

namespace {

using tw::PeakTriggerScene;
using tw::TriggerPair;
using tw::TriggerProxy;

// Recording the frames keeps the crowd's own motion out of the timings. Playing them forwards
// then backwards makes an endless smooth motion: a jump back to the first frame would make
// every pair new at once, which no game frame does.
class RecordedCrowd {
 public:
  static const RecordedCrowd& Get() {
    static const RecordedCrowd crowd;
    return crowd;
  }
  std::size_t FrameCount() const { return frames_.size(); }
  const std::vector<TriggerProxy>& Frame(std::size_t tick) const {
    const std::size_t period = 2 * frames_.size() - 2;
    const std::size_t t = tick % period;
    return frames_[t < frames_.size() ? t : period - t];
  }

 private:
  static constexpr int kFrames = 600;
  RecordedCrowd() {
    PeakTriggerScene scene;
    frames_.reserve(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      scene.Advance();
      frames_.emplace_back(scene.Proxies().begin(), scene.Proxies().end());
    }
  }
  std::vector<std::vector<TriggerProxy>> frames_;
};

void BM_TriggerPassGrid(benchmark::State& state) {
  const RecordedCrowd& crowd = RecordedCrowd::Get();
  tw::TriggerPass pass;
  std::vector<TriggerPair> fresh;
  std::size_t tick = 0;
  // One sweep through the recording grows every buffer to its peak.
  for (; tick < crowd.FrameCount(); ++tick) {
    fresh.clear();
    pass.Step(crowd.Frame(tick), fresh);
  }
  double pairs = 0, started = 0;
  for (auto _ : state) {
    fresh.clear();
    pass.Step(crowd.Frame(tick++), fresh);
    pairs += static_cast<double>(pass.Pairs().size());
    started += static_cast<double>(fresh.size());
  }
  state.counters["pairs"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
  state.counters["newPairs"] = benchmark::Counter(started, benchmark::Counter::kAvgIterations);
}

// The pass over 1, 4 and 10 times the peak crowd at the same density (the field's area grows with
// it): the broad phase should keep the cost per collider flat. The crowd moves between steps
// outside the timing.
void BM_TriggerPassScaled(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  PeakTriggerScene scene(1302u, scale);
  tw::TriggerPass pass;
  tw::LayerMatrix layers;
  layers.Ignore(PeakTriggerScene::kEnemyLayer, PeakTriggerScene::kEnemyLayer);
  pass.SetLayers(layers);
  std::vector<TriggerPair> fresh;
  for (int f = 0; f < 120; ++f) {
    scene.Advance();
    fresh.clear();
    pass.Step(scene.Proxies(), fresh);
  }
  double pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Advance();
    fresh.clear();
    state.ResumeTiming();
    pass.Step(scene.Proxies(), fresh);
    pairs += static_cast<double>(pass.Pairs().size());
  }
  const double colliders = static_cast<double>(scene.Proxies().size());
  state.counters["colliders"] = colliders;
  state.counters["pairs"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
  // Time per collider: flat from 1x to 10x is linear growth.
  state.counters["perCollider"] = benchmark::Counter(colliders * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class ContactCounter : public b2ContactListener {
 public:
  void BeginContact(b2Contact*) override {
    ++begun;
    ++touching;
  }
  void EndContact(b2Contact*) override { --touching; }
  long begun = 0;
  long touching = 0;
};

void BM_TriggerPassBox2D(benchmark::State& state) {
  const RecordedCrowd& crowd = RecordedCrowd::Get();
  b2World world(b2Vec2(0.0f, 0.0f));
  world.SetAllowSleeping(false);
  ContactCounter counter;
  world.SetContactListener(&counter);

  // One body per collider slot; a slot coming back as a new collider is a jump of its body.
  const std::vector<TriggerProxy>& first = crowd.Frame(0);
  std::vector<b2Body*> bodies;
  bodies.reserve(first.size());
  for (const TriggerProxy& p : first) {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.allowSleep = false;
    bodyDef.position.Set(p.x, p.y);
    b2Body* body = world.CreateBody(&bodyDef);
    b2CircleShape circle;
    circle.m_radius = p.radius;
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &circle;
    fixtureDef.isSensor = true;
    body->CreateFixture(&fixtureDef);
    bodies.push_back(body);
  }
  auto stepFrame = [&](std::size_t tick) {
    const std::vector<TriggerProxy>& frame = crowd.Frame(tick);
    for (std::size_t i = 0; i < frame.size(); ++i) {
      bodies[i]->SetTransform(b2Vec2(frame[i].x, frame[i].y), 0.0f);
    }
    world.Step(1.0f / 60.0f, 8, 3);
  };
  std::size_t tick = 0;
  for (; tick < crowd.FrameCount(); ++tick) stepFrame(tick);

  double pairs = 0;
  const long begunBefore = counter.begun;
  for (auto _ : state) {
    stepFrame(tick++);
    pairs += static_cast<double>(counter.touching);
  }
  state.counters["pairs"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
  state.counters["newPairs"] = benchmark::Counter(static_cast<double>(counter.begun - begunBefore),
                                                  benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_TriggerPassGrid)->Name("TriggerPass/Grid")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerPassScaled)->Name("Scale/TriggerPass")->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggerPassBox2D)->Name("TriggerPass/Box2D")->Unit(benchmark::kMicrosecond);
