// Command line: play in a window, jump into a run, simulate a run headless, render a scene to a
// PNG, or export every sound clip.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/SceneProblem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/synth/SoundBank.h"
#include "engine/core/DataFolders.h"
#include "engine/core/DeploymentSettings.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/Locales.h"
#include "engine/platform/sdl/SdlLocales.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/runtime/Register.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/runtime/DemoScene.h"
#include "game/Game.h"
#include "game/mods/ModLoader.h"
#include "game/settings/GameSettings.h"
#include "app/ScriptPlayer.h"
#include "game/ProfileReport.h"
#include "game/replays/ReplayViewer.h"
#include "game/replays/Replays.h"
#include "game/RunsReport.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace {

using app::Options;

// XDG data folders must be absolute; an empty or relative $XDG_DATA_HOME is to be ignored, and SDL
// would otherwise build the folder from it (an empty one puts the profile at the filesystem root).
bool AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/';
}

std::optional<std::filesystem::path> ProfileDir(const Options& o) {
  if (!o.profile.empty()) return std::filesystem::path(o.profile);
#ifdef __EMSCRIPTEN__
  // The page keeps this folder in the browser's storage (web/pre.js).
  return std::filesystem::path("/profile");
#endif
  if (std::getenv("XDG_DATA_HOME") != nullptr && !AbsoluteEnv("XDG_DATA_HOME")) unsetenv("XDG_DATA_HOME");
  if (!AbsoluteEnv("XDG_DATA_HOME") && !AbsoluteEnv("HOME")) return std::nullopt;
  // SDL's preference path for the game (on Linux $XDG_DATA_HOME/Tarnwick); it also makes the folder.
  char* pref = SDL_GetPrefPath("", "Tarnwick");
  if (pref == nullptr) return std::nullopt;
  std::filesystem::path dir(pref);
  SDL_free(pref);
  return dir;
}

// The game's data: an installed binary finds it from its own folder, a built one in the build.
const tw::DataFolders& Data() {
  static const tw::DataFolders folders = [] {
    std::filesystem::path binaryDir;
    if (char* base = SDL_GetBasePath(); base != nullptr) {
      binaryDir = base;
      SDL_free(base);
    }
    return tw::DataFolders::Find(binaryDir);
  }();
  return folders;
}

std::string FirstScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  if (o.command == "sim") return "GameScene";
  return game::StartScene();
}

// Loads the game's data and opens the profile; false (with the reason on standard error) when the
// command asks for a character, map or scene the game does not have.
bool Boot(const Options& o) {
  tw::SetDebugLogToStderr(o.debugLog);
  // A window follows the system's language; headless commands (shots, simulations, scripts) are
  // the same on every machine: English unless the profile or --language says otherwise.
  if (o.command == "play") tw::SetLocaleSource(tw::SdlPreferredLocales);
  const std::optional<std::filesystem::path> profile = ProfileDir(o);
  if (!profile) {
    std::fputs("no folder for the profile: neither XDG_DATA_HOME nor HOME names an absolute folder; "
               "pass --profile DIR\n", stderr);
    return false;
  }
  const tw::DataFolders& data = Data();
  tw::LogDebug("data: assets " + data.assets.string() + ", generated " + data.generated.string());
  tw::Resources::AddRoot(data.assets.string());
  tw::Resources::AddRoot(data.generated.string());
  tw::Templates::AddFolder((data.assets / "templates").string());
  tw::Localization::LoadFolder((data.assets / "localization").string());
  tw::PlayerPrefs::Open(*profile);
  tw::DeploymentSettings::Load(tw::DeploymentSettings::Resolve(o.deployment, data.deployment));
  if (!o.savesFolder.empty()) game::SetSavedGamesFolder(o.savesFolder);
  // A daily run's numbers come from its day alone, from the first draw on.
  tw::Random::InitState(!o.run.daily.empty() ? game::DailySeed(o.run.daily)
                        : o.seedGiven        ? o.seed
                                             : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  tw::RegisterEngineComponents();
  tw::RegisterDemoScene();
  game::Register();
  // Players' mods come after all of ours: the profile's mods folder, then each --mods folder.
  std::vector<std::filesystem::path> modFolders{*profile / "mods"};
  for (const std::string& dir : o.modFolders) modFolders.emplace_back(dir);
  mods::ModLoader::Load(modFolders, true);
  if (!o.language.empty()) {
    const std::optional<std::string> language = GameSettings::LanguageByName(o.language);
    if (!language) {
      std::fprintf(stderr, "no language \"%s\": the texts come in %s\n", o.language.c_str(), GameSettings::LanguageList().c_str());
      return false;
    }
    tw::Localization::SetLanguage(*language);
  }
  const std::string scene = FirstScene(o);
  if (!tw::SceneManager::Exists(scene)) {
    std::fprintf(stderr, "no scene \"%s\"\n", scene.c_str());
    return false;
  }
  // Only the commands that build the scene need it; `list`, `profile` and `runs` do without.
  if (o.command == "play" || o.command == "sim" || o.command == "shot" || o.command == "script") {
    if (const std::string problem = app::SceneProblem(scene); !problem.empty()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return false;
    }
  }
  // A run needs its character and map: a command that goes straight into one takes the defaults
  // for what it leaves out.
  game::RunOptions run = o.run;
  run.intoRun = scene == "GameScene";
  if (!game::ConfigureRun(run)) {
    std::fputs("cannot start the run: see the error above\n", stderr);
    return false;
  }
  return true;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[k];
}

// The input script's text ("" without one), every line checked; false, with the faulty lines in
// the error log, when it cannot be read or a line is not an event.
bool ReadInputScript(const Options& o, std::string& text) {
  if (o.inputScript.empty()) return true;
  std::optional<std::string> read = tw::Resources::ReadFile(o.inputScript);
  tw::HeadlessPlatform check;
  if (!read || !check.LoadScript(*read)) {
    std::fprintf(stderr, "cannot read input script %s\n", o.inputScript.c_str());
    return false;
  }
  text = std::move(*read);
  return true;
}

// Plays the run the options describe on `platform` and fills `report` with the summary and the
// performance figures. The engine keeps the run's end state (the results scene, DataManager).
int SimulateRun(const Options& o, tw::HeadlessPlatform& platform, nlohmann::json& report) {
  std::string script;
  if (!ReadInputScript(o, script)) return 2;
  if (!script.empty()) platform.LoadScript(script);
  const std::string scene = FirstScene(o);
  if (const std::string problem = app::SceneProblem(scene); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  tw::Engine::SetPlatform(&platform);
  tw::SceneManager::LoadScene(scene);
  if (o.frameRate > 0) platform.SetFrameSeconds(static_cast<float>(1.0 / o.frameRate));
  const auto frames = static_cast<uint64_t>(o.seconds * (o.frameRate > 0 ? o.frameRate : 60.0) + 0.5);
  const uint64_t warmup = std::min<uint64_t>(frames / 10, 600);
  std::vector<double> ms;
  ms.reserve(frames);
  // The frames that build the run (the scene swap, then the first step with the run's scene,
  // which starts its objects: pools, panels, sounds) are timed apart from play.
  double loadMs = 0;
  bool loading = true;
  game::LiveCounts peak;
  // The allocation figures cover the same frames: the frames of play after the first `warmup` of
  // them, up to the last frame played (the frame that leaves the run for the results or the menu
  // builds that scene: it is not play). `allocatingFrames` counts those that allocated at all,
  // which tells a steady trickle from a few heavy frames.
  uint64_t playFrames = 0;
  uint64_t measuredFrames = 0;
  uint64_t allocationsAfterWarmup = 0;
  uint64_t allocatingFrames = 0;
  const auto wallStart = std::chrono::steady_clock::now();
  // A panel that stops the clock and that neither the bot nor the input script answers would
  // leave the rest of the frames stepping a frozen run: after a while of that the run is over.
  constexpr uint64_t kStallFrames = 600;
  uint64_t frozenFrames = 0;
  double lastGameTime = tw::Time::time;
  std::string stalledPanel;
  for (uint64_t f = 0; f < frames && !tw::Engine::QuitRequested(); ++f) {
    const bool sceneBuilt = tw::SceneManager::ActiveScene() == scene;
    [[maybe_unused]] const bool measured = !loading && playFrames >= warmup;
#ifdef TW_COUNT_ALLOCATIONS
    if (measured && measuredFrames == 0 && std::getenv("TW_TRACE_ALLOCATIONS") != nullptr) tw::TraceAllocations(true);
    const uint64_t before = tw::AllocationCount();
#endif
    const auto t0 = std::chrono::steady_clock::now();
    tw::Engine::Frame();
    const double frameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
#ifdef TW_COUNT_ALLOCATIONS
    const uint64_t made = tw::AllocationCount() - before;
#endif
    if (loading) {
      loadMs += frameMs;
      loading = !sceneBuilt;
    } else {
      ms.push_back(frameMs);
      ++playFrames;
    }
    // The run ends when one of its panels leaves its scene (the results, or the menu).
    // (A frame that came too soon for a step has not loaded the scene yet.)
    if (tw::Time::frameCount > 0 && tw::SceneManager::ActiveScene() != scene) break;
#ifdef TW_COUNT_ALLOCATIONS
    if (measured) {
      ++measuredFrames;
      allocationsAfterWarmup += made;
      if (made > 0) {
        ++allocatingFrames;
        if (std::getenv("TW_TRACE_ALLOCATIONS") != nullptr) {
          std::fprintf(stderr, "frame %llu (game time %.2f s) made %llu allocations\n", static_cast<unsigned long long>(f),
                       tw::Time::time, static_cast<unsigned long long>(made));
        }
      }
    }
#endif
    frozenFrames = tw::Time::time == lastGameTime ? frozenFrames + 1 : 0;
    lastGameTime = tw::Time::time;
    if (frozenFrames >= kStallFrames && !platform.HasPendingEvents()) {
      stalledPanel = game::FrozenPanel();
      if (stalledPanel.empty()) stalledPanel = "none";
      break;
    }
    const game::LiveCounts c = game::CountLive();
    peak.enemies = std::max(peak.enemies, c.enemies);
    peak.gems = std::max(peak.gems, c.gems);
    peak.projectiles = std::max(peak.projectiles, c.projectiles);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
#ifdef TW_COUNT_ALLOCATIONS
  tw::TraceAllocations(false);
#endif
  const double allocPerFrame =
      measuredFrames > 0 ? static_cast<double>(allocationsAfterWarmup) / static_cast<double>(measuredFrames) : 0.0;
  report = nlohmann::json::object();
  game::WriteSummary(report);
  // The run's replay, with the summary just reported.
  Replays::FinishRun();
  report["replay"] = Replays::LastFile().string();
  report["stalled"] = nullptr;
  if (!stalledPanel.empty()) report["stalled"] = {{"panel", stalledPanel}, {"time", report.value("timeElased", 0.0)}};
  report["perf"] = {{"frames", ms.size()},
                    {"loadMs", loadMs},
                    {"frameMsP50", Percentile(ms, 0.5)},
                    {"frameMsP99", Percentile(ms, 0.99)},
                    {"frameMsMax", ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end())},
                    {"wallSeconds", wall},
                    {"peakEnemies", peak.enemies},
                    {"peakGems", peak.gems},
                    {"peakProjectiles", peak.projectiles},
                    {"allocationsPerFrameAfterWarmup", allocPerFrame},
                    {"framesAllocatingAfterWarmup", allocatingFrames}};
  return 0;
}

int Sim(const Options& o) {
  tw::HeadlessPlatform platform;
  nlohmann::json report;
  if (const int rc = SimulateRun(o, platform, report); rc != 0) return rc;
  // A profile named on the command line takes the run as the results screen would book it.
  if (!o.profile.empty()) report["booked"] = {{"gold", game::BookRun()}};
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

// The results of a simulated run, drawn: the run is played headless first.
int ShotOfResults(const Options& o) {
  tw::HeadlessPlatform platform;
  nlohmann::json report;
  Options run = o;
  run.scene = "GameScene";
  if (const int rc = SimulateRun(run, platform, report); rc != 0) return rc;
  tw::Engine::SetPlatform(nullptr);
  return tw::RenderShot("ResultScene", std::max(1, o.frames), o.width, o.height, o.out) ? 0 : 1;
}

// A report of the profile as JSON (--json) or as its text.
int PrintReport(const Options& o, const nlohmann::json& report, std::string (*text)(const nlohmann::json&)) {
  if (o.json) {
    std::cout << report.dump() << "\n";
  } else {
    std::cout << text(report);
  }
  return 0;
}

int PrintProfile(const Options& o) { return PrintReport(o, ProfileReport(), &ProfileReportText); }
int PrintRuns(const Options& o) { return PrintReport(o, RunsReport(), &RunsReportText); }

int RunScript(const Options& o) {
  const auto text = tw::Resources::ReadFile(o.scriptFile);
  if (!text) {
    std::fprintf(stderr, "cannot read script %s\n", o.scriptFile.c_str());
    return 2;
  }
  ScriptPlayer player;
  std::string error;
  if (!player.Load(*text, error)) {
    std::fprintf(stderr, "%s: %s\n", o.scriptFile.c_str(), error.c_str());
    return 2;
  }
  player.SetShot([](const std::string& file, int w, int h) { return tw::SaveFramePng(file, w, h); });
  tw::HeadlessPlatform platform;
  tw::Engine::SetPlatform(&platform);
  tw::SceneManager::LoadScene(FirstScene(o));
  tw::Engine::Frame();
  const bool ok = player.Run(platform, std::cout, error);
  if (!ok) std::fprintf(stderr, "%s: %s\n", o.scriptFile.c_str(), error.c_str());
  tw::Engine::Reset();
  tw::Engine::SetPlatform(nullptr);
  return ok ? 0 : 1;
}

// `mods check DIR`: the game's own data, then every mod of DIR loaded as a start would, without
// a profile; the report on standard output.
// The game's own data and every mod of `folders`, loaded as a start would but without a profile
// (every mod found, none turned off); the report of what was loaded. With `quiet` the game's
// notes on its missing profile and deployment settings stay off standard error.
const mods::ModReport& LoadWithoutProfile(const std::vector<std::filesystem::path>& folders, bool quiet) {
  const tw::DataFolders& data = Data();
  tw::Resources::AddRoot(data.assets.string());
  tw::Resources::AddRoot(data.generated.string());
  tw::Templates::AddFolder((data.assets / "templates").string());
  tw::Localization::LoadFolder((data.assets / "localization").string());
  if (quiet) tw::SetErrorLogToStderr(false);
  tw::RegisterEngineComponents();
  game::Register();
  const mods::ModReport& report = mods::ModLoader::Load(folders, false);
  tw::SetErrorLogToStderr(true);
  return report;
}

int CheckMods(const Options& o) {
  tw::SetDebugLogToStderr(o.debugLog);
  // The report says it all: its lines stay off standard error.
  const mods::ModReport& report = LoadWithoutProfile({o.modsCheck}, true);
  std::cout << report.Text();
  return report.Clean() ? 0 : 1;
}

// The replay's file: as given, or a name in the profile's replays folder.
std::filesystem::path ReplayPath(const Options& o) {
  std::filesystem::path file(o.replayFile);
  std::error_code ec;
  if (!std::filesystem::exists(file, ec) && file.is_relative() && !Replays::Folder().empty()) file = Replays::Folder() / file;
  return file;
}

// Plays a replay headless as `sim` plays a run, and prints its summary (--json) or checks it.
int PlayReplay(const Options& o) {
  Replay r;
  std::string error;
  const std::filesystem::path file = ReplayPath(o);
  if (!Replays::Read(file, r, error)) {
    std::fprintf(stderr, "cannot read the replay: %s\n", error.c_str());
    return 2;
  }
  if (!o.json && !o.check) {
    // In the window: the run's own HUD under the replay's controls; the window closes at the end.
    if (!Replays::BeginPlayback(r, error)) {
      std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.c_str());
      return 2;
    }
    const GameSettings& settings = GameSettings::Current();
    tw::SdlOptions window;
    window.width = settings.windowWidth;
    window.height = settings.windowHeight;
    window.display = settings.Display();
    window.fixedStep = true;
    ReplayViewer::Open(r.steps, "", false);
    const int code = tw::RunWindowed("GameScene", window);
    Replays::EndPlayback();
    return code;
  }
  tw::HeadlessPlatform platform;
  tw::Engine::SetPlatform(&platform);
  std::vector<double> ms;
  const auto wallStart = std::chrono::steady_clock::now();
  const std::optional<nlohmann::json> result = Replays::PlayToEnd(r, error, &ms);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  tw::Engine::Reset();
  tw::Engine::SetPlatform(nullptr);
  if (!result) {
    std::fprintf(stderr, "%s: %s\n", file.string().c_str(), error.c_str());
    return error.rfind("cannot play", 0) == 0 ? 2 : 1;
  }
  const nlohmann::json& played = *result;
  const std::string differences = Replays::Differences(r.summary, played);
  nlohmann::json report = played;
  report["perf"] = {{"frames", ms.size()},
                    {"frameMsP50", Percentile(ms, 0.5)},
                    {"frameMsP99", Percentile(ms, 0.99)},
                    {"frameMsMax", ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end())},
                    {"wallSeconds", wall}};
  if (o.json) {
    std::cout << report.dump() << "\n";
  } else {
    std::cout << "replay " << file.string() << ": " << r.character << " on " << r.map << (r.hard ? " (hard)" : "") << ", "
              << r.steps << " steps, played in " << wall << " s\n";
  }
  if (o.check) {
    if (!differences.empty()) {
      std::fprintf(stderr, "the replay played differently from its run:\n%s", differences.c_str());
      return 1;
    }
    if (!o.json) std::cout << "the replay plays its run again exactly\n";
  }
  return 0;
}

int ExportAudio(const Options& o) {
  tw::SoundBank bank;
  if (!bank.LoadFolder((Data().assets / "sound").string())) {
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
  if (const std::optional<int> done = app::Parse(argc, argv, o)) return *done;
  if (o.command == "audio") {
    tw::SetDebugLogToStderr(o.debugLog);
    return ExportAudio(o);
  }
  if (o.command == "balance") {
    // The runs are played by child processes, each on its own profile: this one opens none. It
    // reads the game's data and the --mods folders the runs load, for the codes they offer and
    // the content hash.
    if (o.modFolders.empty()) {
      tw::Resources::AddRoot(TW_ASSET_DIR);
      tw::Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
    } else {
      LoadWithoutProfile({o.modFolders.begin(), o.modFolders.end()}, false);
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return app::RunBalance(o.balance, ec ? std::string(argv[0]) : self.string(), TW_TOOLS_DIR);
  }
  if (o.command == "mods") return CheckMods(o);
  if (!Boot(o)) return 2;
  if (o.command == "list") {
    std::cout << game::CodeList();
    return 0;
  }
  if (o.command == "sim") return Sim(o);
  if (o.command == "replay") return PlayReplay(o);
  if (o.command == "profile") return PrintProfile(o);
  if (o.command == "runs") return PrintRuns(o);
  if (o.command == "script") return RunScript(o);
  if (o.command == "layout") {
    // The results screen is checked after a short run played as `sim` would.
    auto playRun = [&o] {
      Options run = o;
      run.scene = "GameScene";
      run.seconds = 20;
      run.secondsGiven = true;
      tw::HeadlessPlatform platform;
      nlohmann::json report;
      game::RunOptions into = o.run;
      into.intoRun = true;
      if (!game::ConfigureRun(into)) return false;
      const bool ok = SimulateRun(run, platform, report) == 0;
      tw::Engine::SetPlatform(nullptr);
      return ok;
    };
    return app::CheckEveryLayout(o.layout, playRun, std::cout);
  }
  if (o.command == "shot" && FirstScene(o) == "ResultScene" && (!o.run.character.empty() || !o.run.map.empty())) {
    return ShotOfResults(o);
  }
  if (o.command == "shot") {
    const std::string scene = FirstScene(o);
    if (!tw::SceneManager::Exists(scene)) {
      std::fprintf(stderr, "scene not found: %s\n", scene.c_str());
      return 2;
    }
    std::string script;
    if (!ReadInputScript(o, script)) return 2;
    if (o.open.empty()) {
      // --seconds plays that long before the picture, as --frames does in frames.
      const int frames = o.secondsGiven ? std::max(1, static_cast<int>(o.seconds * 60.0 + 0.5)) : std::max(1, o.frames);
      return tw::RenderShot(scene, frames, o.width, o.height, o.out, script) ? 0 : 1;
    }
    // Play S seconds (or --frames), open the panel, and let it settle for a moment before the picture.
    constexpr int kSettleFrames = 40;
    const int openAt = o.secondsGiven ? static_cast<int>(o.seconds * 60.0 + 0.5) : std::max(1, o.frames);
    bool opened = true;
    const bool drawn = tw::RenderShot(scene, openAt + kSettleFrames, o.width, o.height, o.out, script, [&](int frame) {
      if (frame == openAt) opened = game::OpenRunPanel(o.open);
    });
    return drawn && opened ? 0 : 1;
  }
  // The music takes a moment to synthesise; the title track is made first, the rest meanwhile.
  tw::AudioClip::PrepareInBackground({"titlescreen", "Click"});
  const GameSettings& settings = GameSettings::Current();
  tw::SdlOptions window;
  window.width = settings.windowWidth;
  window.height = settings.windowHeight;
  window.placed = settings.windowPlaced;
  window.x = settings.windowX;
  window.y = settings.windowY;
  window.display = settings.Display();
  window.fixedStep = true;
  return tw::RunWindowed(FirstScene(o), window);
}
