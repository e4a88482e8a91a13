// The browser build's peak page (peak.html): the benchmarks' run at its peak (bench/PeakRun.h:
// 600 enemies, 200 piercing shots, 500 gems) simulated and drawn in the page, as
// DrawFrame/GameScene draws it in a native window. After a warm-up the compute time of each
// frame (simulation and the drawing calls) is taken, and the time from one frame to the next
// (the page's pace: the browser drawing the canvas as well); the figures go to the console and to
// the page's `twPeak` for web/check.mjs.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/BenchWindow.h"
#include "bench/PeakRun.h"
#include "engine/core/DataFolders.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"

// The figures, to the page and its console.
EM_JS(void, Report, (int frames, int enemies, double p50, double p99, double max, double interval), {
  var peak = {frames: frames, enemies: enemies, p50: p50, p99: p99, max: max, intervalP50: interval};
  window.twPeak = peak;
  console.log('peak: ' + JSON.stringify(peak));
});

namespace {

constexpr int kWarmFrames = 300;
constexpr int kMeasuredFrames = 600;

tw::SdlPlatform platform;
std::unique_ptr<bench::PeakRun> peak;
std::vector<double> ms;
std::vector<double> intervals;  // from one frame's start to the next's: the page's own pace
double lastStart = 0;
int frames = 0;

double At(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5))];
}

void Frame() {
  const double start = emscripten_get_now();
  peak->Step();
  const double took = emscripten_get_now() - start;
  const double interval = start - lastStart;
  lastStart = start;
  if (++frames <= kWarmFrames) return;
  ms.push_back(took);
  intervals.push_back(interval);
  if (static_cast<int>(ms.size()) < kMeasuredFrames) return;
  emscripten_cancel_main_loop();
  std::sort(ms.begin(), ms.end());
  std::sort(intervals.begin(), intervals.end());
  const int enemies = static_cast<int>(peak->run().monsters.size());
  Report(static_cast<int>(ms.size()), enemies, At(ms, 0.5), At(ms, 0.99), ms.back(), At(intervals, 0.5));
}

}  // namespace

int main() {
  if (!platform.Open(bench::WindowOptions("Tarnwick peak"))) return 1;
  const tw::DataFolders data = tw::DataFolders::Find("/");
  tw::Localization::LoadFolder((data.assets / "localization").string());
  tw::DeploymentSettings::Load(tw::DeploymentSettings::Resolve("", data.deployment));
  peak = std::make_unique<bench::PeakRun>(platform, 0, data.assets.string(), data.generated.string());
  if (!peak->ok()) {
    tw::LogError("peak: the run did not start");
    return 1;
  }
  emscripten_set_main_loop(Frame, 0, 1);
  return 0;
}
