// Command line: play in a window, jump into a run, simulate a run headless, render a scene to a
// PNG, or export every sound clip.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Register.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/DemoScene.h"
#include "game/Game.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace {

struct Options {
  std::string command = "play";
  std::string scene;
  game::RunOptions run;
  bool seedGiven = false;
  uint64_t seed = 1;
  double seconds = 1200;
  bool json = false;
  int frames = 30;
  int width = 1920, height = 1080;
  std::string out;
  std::string profile;
  std::string inputScript;
  bool debugLog = false;
};

void Usage() {
  std::fputs(
      "usage:\n"
      "  tarnwick [--scene NAME] [--character CODE --map CODE [--hard]]\n"
      "  tarnwick sim --character CODE --map CODE [--hard] [--seed N] [--seconds S] [--bot NAME]\n"
      "               [--invincible] [--json] [--input SCRIPT]\n"
      "  tarnwick shot --scene NAME [sim options] [--input SCRIPT] [--frames N] [--size WxH] --out FILE.png\n"
      "  tarnwick audio --out DIR\n"
      "  tarnwick list                     (the character and map codes)\n"
      "every command: [--log debug] [--profile DIR] [--debug (developer mode: the run's debug button)]\n",
      stderr);
}

bool Parse(int argc, char** argv, Options& o) {
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  if (i < args.size() && !args[i].starts_with("--")) o.command = args[i++];
  if (o.command != "play" && o.command != "sim" && o.command != "shot" && o.command != "audio" && o.command != "list") {
    std::fprintf(stderr, "unknown command: %s\n", o.command.c_str());
    return false;
  }
  auto value = [&](std::string& out) {
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "%s needs a value\n", args[i].c_str());
      return false;
    }
    out = args[++i];
    return true;
  };
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    try {
      if (a == "--scene") {
        if (!value(o.scene)) return false;
      } else if (a == "--character") {
        if (!value(o.run.character)) return false;
      } else if (a == "--map") {
        if (!value(o.run.map)) return false;
      } else if (a == "--hard") {
        o.run.hard = true;
      } else if (a == "--debug") {
        o.run.debug = true;
      } else if (a == "--invincible") {
        o.run.invincible = true;
      } else if (a == "--bot") {
        if (!value(o.run.bot)) return false;
      } else if (a == "--json") {
        o.json = true;
      } else if (a == "--seed") {
        if (!value(v)) return false;
        o.seed = std::stoull(v);
        o.seedGiven = true;
      } else if (a == "--seconds") {
        if (!value(v)) return false;
        o.seconds = std::stod(v);
      } else if (a == "--frames") {
        if (!value(v)) return false;
        o.frames = std::stoi(v);
      } else if (a == "--size") {
        if (!value(v)) return false;
        const size_t x = v.find('x');
        if (x == std::string::npos) throw std::invalid_argument("size");
        o.width = std::stoi(v.substr(0, x));
        o.height = std::stoi(v.substr(x + 1));
      } else if (a == "--out") {
        if (!value(o.out)) return false;
      } else if (a == "--profile") {
        if (!value(o.profile)) return false;
      } else if (a == "--input") {
        if (!value(o.inputScript)) return false;
      } else if (a == "--log") {
        if (!value(v)) return false;
        if (v != "debug" && v != "error") throw std::invalid_argument("log");
        o.debugLog = v == "debug";
      } else {
        std::fprintf(stderr, "unknown option: %s\n", a.c_str());
        return false;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "bad value for %s\n", a.c_str());
      return false;
    }
  }
  if (o.seconds < 0 || o.frames < 0 || o.width <= 0 || o.height <= 0) {
    std::fputs("numbers must not be negative\n", stderr);
    return false;
  }
  if ((o.command == "shot" || o.command == "audio") && o.out.empty()) {
    std::fprintf(stderr, "%s needs --out\n", o.command.c_str());
    return false;
  }
  return true;
}

std::filesystem::path ProfileDir(const Options& o) {
  if (!o.profile.empty()) return o.profile;
  // SDL's preference path for the game (on Linux $XDG_DATA_HOME/Tarnwick); it also makes the folder.
  if (char* pref = SDL_GetPrefPath("", "Tarnwick"); pref != nullptr) {
    std::filesystem::path dir(pref);
    SDL_free(pref);
    return dir;
  }
  tw::LogError(std::string("no preference folder: ") + SDL_GetError() + "; the profile lives in the temporary folder");
  return std::filesystem::temp_directory_path() / "Tarnwick";
}

void Boot(const Options& o) {
  tw::SetDebugLogToStderr(o.debugLog);
  tw::Resources::AddRoot(TW_ASSET_DIR);
  tw::Resources::AddRoot(TW_GENERATED_DIR);
  tw::Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  tw::PlayerPrefs::Open(ProfileDir(o));
  tw::Random::InitState(o.seedGiven ? o.seed : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  tw::RegisterEngineComponents();
  tw::RegisterDemoScene();
  game::Register();
  game::ConfigureRun(o.run);
}

std::string FirstScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  if (o.command == "sim") return "GameScene";
  return game::StartScene();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[k];
}

int Sim(const Options& o) {
  tw::HeadlessPlatform platform;
  if (!o.inputScript.empty()) {
    auto text = tw::Resources::ReadFile(o.inputScript);
    if (!text || !platform.LoadScript(*text)) {
      std::fprintf(stderr, "cannot read input script %s\n", o.inputScript.c_str());
      return 2;
    }
  }
  tw::Engine::SetPlatform(&platform);
  const std::string scene = FirstScene(o);
  if (!tw::SceneManager::Exists(scene)) {
    std::fprintf(stderr, "scene not found: %s\n", scene.c_str());
    return 2;
  }
  tw::SceneManager::LoadScene(scene);
  const auto frames = static_cast<uint64_t>(o.seconds * 60.0 + 0.5);
  [[maybe_unused]] const uint64_t warmup = std::min<uint64_t>(frames / 10, 600);
  std::vector<double> ms;
  ms.reserve(frames);
  game::LiveCounts peak;
  [[maybe_unused]] uint64_t allocStart = 0;
  // Frames after warm-up that allocated at all: tells a steady trickle from a few heavy frames
  // (a panel opening is made from its template).
  uint64_t allocatingFrames = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  for (uint64_t f = 0; f < frames && !tw::Engine::QuitRequested(); ++f) {
#ifdef TW_COUNT_ALLOCATIONS
    if (f == warmup) allocStart = tw::AllocationCount();
#endif
#ifdef TW_COUNT_ALLOCATIONS
    const uint64_t before = tw::AllocationCount();
#endif
    const auto t0 = std::chrono::steady_clock::now();
    tw::Engine::Frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    // The run ends when one of its panels leaves its scene (the results, or the menu).
    if (tw::SceneManager::ActiveScene() != scene) break;
#ifdef TW_COUNT_ALLOCATIONS
    if (f >= warmup && tw::AllocationCount() != before) ++allocatingFrames;
#endif
    const game::LiveCounts c = game::CountLive();
    peak.enemies = std::max(peak.enemies, c.enemies);
    peak.gems = std::max(peak.gems, c.gems);
    peak.projectiles = std::max(peak.projectiles, c.projectiles);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  double allocPerFrame = 0;
#ifdef TW_COUNT_ALLOCATIONS
  const uint64_t measured = ms.size() > warmup ? ms.size() - warmup : 0;
  if (measured > 0) allocPerFrame = static_cast<double>(tw::AllocationCount() - allocStart) / static_cast<double>(measured);
#endif
  nlohmann::json report = nlohmann::json::object();
  game::WriteSummary(report);
  report["perf"] = {{"frames", ms.size()},
                    {"frameMsP50", Percentile(ms, 0.5)},
                    {"frameMsP99", Percentile(ms, 0.99)},
                    {"frameMsMax", ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end())},
                    {"wallSeconds", wall},
                    {"peakEnemies", peak.enemies},
                    {"peakGems", peak.gems},
                    {"peakProjectiles", peak.projectiles},
                    {"allocationsPerFrameAfterWarmup", allocPerFrame},
                    {"framesAllocatingAfterWarmup", allocatingFrames}};
  if (o.json) {
    std::cout << report.dump() << "\n";
  } else {
    for (auto it = report.begin(); it != report.end(); ++it) {
      if (it.key() == "perf") continue;
      std::cout << it.key() << ": " << it.value().dump() << "\n";
    }
    for (auto it = report["perf"].begin(); it != report["perf"].end(); ++it) {
      std::cout << it.key() << ": " << it.value().dump() << "\n";
    }
  }
  tw::Engine::Reset();
  return 0;
}

int ExportAudio(const Options& o) {
  tw::SoundBank bank;
  if (!bank.LoadFolder(std::string(TW_ASSET_DIR) + "/sound")) {
    std::fputs("cannot read the sound definitions\n", stderr);
    return 1;
  }
  if (!bank.ExportAll(o.out)) {
    std::fprintf(stderr, "cannot write every clip to %s\n", o.out.c_str());
    return 1;
  }
  std::printf("wrote %zu clips to %s\n", bank.Names().size(), o.out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    Usage();
    return 2;
  }
  if (o.command == "audio") {
    tw::SetDebugLogToStderr(o.debugLog);
    return ExportAudio(o);
  }
  Boot(o);
  if (o.command == "list") {
    std::cout << game::CodeList();
    return 0;
  }
  if (o.command == "sim") return Sim(o);
  if (o.command == "shot") {
    const std::string scene = FirstScene(o);
    if (!tw::SceneManager::Exists(scene)) {
      std::fprintf(stderr, "scene not found: %s\n", scene.c_str());
      return 2;
    }
    std::string script;
    if (!o.inputScript.empty()) {
      auto text = tw::Resources::ReadFile(o.inputScript);
      if (!text) {
        std::fprintf(stderr, "cannot read input script %s\n", o.inputScript.c_str());
        return 2;
      }
      script = *text;
    }
    return tw::RenderShot(scene, std::max(1, o.frames), o.width, o.height, o.out, script) ? 0 : 1;
  }
  // The music takes a moment to synthesise; the title track is made first, the rest meanwhile.
  tw::AudioClip::PrepareInBackground({"titlescreen", "Click"});
  return tw::RunWindowed(FirstScene(o));
}
