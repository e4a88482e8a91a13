// One frame of a run at its peak: the whole game scene with 600 enemies chasing the player and a
// full load of 200 piercing projectiles bouncing around it, plus the whip. Enemies are given
// endless health so the load stays at its peak however long the benchmark runs. Simulated
// headless, and simulated and drawn in a window with the game's own art.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "bench/BenchWindow.h"
#include "bench/PeakRun.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/runtime/Register.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/Game.h"
#include "game/enemies/Enemy.h"
#include "game/pickups/EXP.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/weapons/Weapon.h"

namespace {

// Resident and peak resident memory of the process in MB (Linux), 0 where unknown.
double StatusMB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
  }
  return 0;
}


void BM_PeakFrameSimulate(benchmark::State& state) {
  tw::HeadlessPlatform platform;
  bench::PeakRun peak(platform);
  if (!peak.ok()) {
    state.SkipWithError("the run did not start");
    return;
  }
  // Let the crowd close in and every buffer grow to its peak.
  for (int i = 0; i < 900; ++i) peak.Step();
  for (auto _ : state) peak.Step();
  state.counters["enemies"] = static_cast<double>(peak.run().monsters.size());
  state.counters["rssMB"] = StatusMB("VmRSS:");
  state.counters["pairs"] = static_cast<double>(tw::Physics::Get().PairCount());
}

// A whole headless frame at 1, 4 and 10 times today's peak at the same density: the frame's cost
// should grow no faster than the scene, and the tenfold frame stay inside one 60 Hz frame.
void BM_PeakFrameScaled(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  tw::HeadlessPlatform platform;
  bench::PeakRun peak(platform, scale);
  if (!peak.ok()) {
    state.SkipWithError("the run did not start");
    return;
  }
  for (int i = 0; i < 120; ++i) peak.Step();
  for (auto _ : state) peak.Step();
  const double enemies = static_cast<double>(peak.run().monsters.size());
  state.counters["enemies"] = enemies;
  state.counters["gems"] = static_cast<double>(peak.run().EXPs.size());
  state.counters["pairs"] = static_cast<double>(tw::Physics::Get().PairCount());
  state.counters["colliders"] = static_cast<double>(tw::Physics::Get().ColliderCount());
}

// The same peak in a 1920 x 1080 window with the game's real art: simulation and drawing of a
// whole frame, as a player's machine does it (vsync off, so the frame's own cost shows).
void BM_DrawFrameGameScene(benchmark::State& state) {
  const double before = StatusMB("VmRSS:");
  tw::SdlPlatform platform;
  const tw::SdlOptions o = bench::WindowOptions("Tarnwick peak draw bench");
  if (!platform.Open(o)) {
    state.SkipWithError("no window");
    return;
  }
  const double opened = StatusMB("VmRSS:");
  {
    bench::PeakRun peak(platform);
    const double built = StatusMB("VmRSS:");
    if (!peak.ok()) {
      state.SkipWithError("the run did not start");
      return;
    }
    if (tw::Sprites::Find("Devil709") == nullptr) {
      state.SkipWithError("the game's art was not generated");
      return;
    }
    for (int i = 0; i < 300; ++i) peak.Step();
    const double warm = StatusMB("VmRSS:");
    std::fprintf(stderr, "rss before %.1f opened %.1f built %.1f warm %.1f\n", before, opened, built, warm);
    for (auto _ : state) peak.Step();
    // What the window adds is the difference to the same run headless (PeakFrame/Simulate).
    state.counters["rssBeforeWindowMB"] = before;
    state.counters["rssMB"] = StatusMB("VmRSS:");
    state.counters["peakRssMB"] = StatusMB("VmHWM:");
    state.counters["enemies"] = static_cast<double>(peak.run().monsters.size());
    state.counters["quads"] = static_cast<double>(platform.drawer()->lastQuads());
    state.counters["batches"] = static_cast<double>(platform.drawer()->lastBatches());
  }
  platform.Close();
}

}  // namespace

BENCHMARK(BM_PeakFrameSimulate)->Name("PeakFrame/Simulate")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PeakFrameScaled)->Name("Scale/Frame")->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DrawFrameGameScene)->Name("DrawFrame/GameScene")->Unit(benchmark::kMillisecond)->MinTime(2.0);
