// Start-up cost of the game's sounds: every effect together, each music track alone, and what
// the main thread pays when the clips are rendered on the background worker instead.
#include <benchmark/benchmark.h>

#include "engine/audio/synth/SoundBank.h"

namespace {

void SoundBankEffects(benchmark::State& state) {
  for (auto _ : state) {
    tw::SoundBank bank;
    bank.LoadFolder(std::string(TW_ASSET_DIR) + "/sound");
    for (const std::string& name : bank.Names()) {
      if (!bank.IsMusic(name)) benchmark::DoNotOptimize(bank.Get(name));
    }
  }
}
BENCHMARK(SoundBankEffects)->Unit(benchmark::kMillisecond);

void SoundBankMusic(benchmark::State& state, const char* track) {
  for (auto _ : state) {
    tw::SoundBank bank;
    bank.LoadFolder(std::string(TW_ASSET_DIR) + "/sound");
    benchmark::DoNotOptimize(bank.Get(track));
  }
}
BENCHMARK_CAPTURE(SoundBankMusic, titlescreen, "titlescreen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundBankMusic, stage1, "stage1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundBankMusic, stage2, "stage2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SoundBankMusic, stage3, "stage3")->Unit(benchmark::kMillisecond);

// Reading the definitions: all the main thread does at start-up before handing rendering over.
void SoundBankLoad(benchmark::State& state) {
  for (auto _ : state) {
    tw::SoundBank bank;
    bank.LoadFolder(std::string(TW_ASSET_DIR) + "/sound");
    benchmark::DoNotOptimize(bank.Names());
  }
}
BENCHMARK(SoundBankLoad)->Unit(benchmark::kMillisecond);

// From loading to the title music being playable, with the worker taking the title track first
// and the main thread fetching the menu click meanwhile.
void SoundBankBackground(benchmark::State& state) {
  for (auto _ : state) {
    tw::SoundBank bank;
    bank.LoadFolder(std::string(TW_ASSET_DIR) + "/sound");
    bank.RenderInBackground({"titlescreen"});
    benchmark::DoNotOptimize(bank.Get("Click"));
    benchmark::DoNotOptimize(bank.Get("titlescreen"));
    state.PauseTiming();
    bank.WaitForBackground();
    state.ResumeTiming();
  }
}
BENCHMARK(SoundBankBackground)->Name("SoundBankBackground/TitleReady")->Unit(benchmark::kMillisecond);

}  // namespace
