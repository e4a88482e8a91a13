// Start-up cost of the game's sounds: every effect together, and each music track alone.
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

}  // namespace
