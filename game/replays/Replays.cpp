/*
 * Turns ended runs into replay files and plays such files back. When a recording tape ends, the
 * hook fills a header from the live game state, picks a file name and posts the write, which adds
 * the final summary and prunes the folder. Playback goes the other way: a replay is read, checked
 * against the current mods, version and content, and loaded onto the tape over a scratch profile.
 * All of it shares one State, so every successful BeginPlayback needs an EndPlayback before the
 * player's profile, services and selection are back.
 */
#include "game/replays/Replays.h"
#include "game/run/GameManager.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/services/GameServices.h"
#include "engine/storage/DurableFile.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/mods/Mods.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/RunTape.h"
#include "game/replays/ReplayViewer.h"
#include "game/run/RunCommandLine.h"
#include "game/settings/GameSettings.h"

#ifndef TW_VERSION
// Used when the build defines no version. Two such builds count as the same version in Refusal,
// which leaves the content hash and the mods to tell them apart.
#define TW_VERSION "0.0.0"
#endif

namespace {

// Holds two separate things: the replay between a run's end and its write, and what a playback has
// to put back. The "own" fields mean something only while playing is true.
struct State {
  std::string lastName;
  std::filesystem::path lastFile;
  /// The replay of the run that just ended, waiting to be written.
  bool pending = false;
  Replay replay;
  std::filesystem::path pendingFile;
  // A playback's throwaway profile and what it stands in for.
  bool playing = false;
  // Empty when no profile was open as the playback began; EndPlayback then closes the store
  // instead of reopening one.
  std::filesystem::path ownProfile;
  std::filesystem::path scratch;
  bool ownDebug = false;
  CommandLineBot ownBot;
  std::string ownCharacter;
  PlayerKind ownKind = PlayerKind::Dancer;
  std::string ownMap;
  bool ownHard = false;
  std::unique_ptr<tw::GameServices> ownServices;
};

// Built on the first call, so it is ready whenever a hook or a static method first needs it.
State& S() {
  static State s;
  return s;
}

std::string UtcStamp(const char* format) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The longest stamp asked for here, the ISO one, takes 20 characters and a terminator. A longer
  // format has to fit in 40, since strftime leaves the array's contents unspecified when it does
  // not.
  char text[40];
  std::strftime(text, sizeof text, format, &utc);
  return text;
}

// A code as it may stand in a file name.
std::string Safe(const std::string& code) {
  // "ice cave" becomes "ice_cave". Different codes can end up alike, so the header's character and
  // map identify a run, not its file name. The cast matters because isalnum is undefined for
  // negative char values.
  std::string out;
  for (char c : code) out.push_back(std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_');
  return out.empty() ? "none" : out;
}

// The run's header as the run ends, while DataManager still holds its selection and summary.
void NoteRun(RunTape& tape) {
  State& s = S();
  const DataManager& dm = DataManager::Instance();
  Replay& r = s.replay;
  // Starts from an empty replay so that nothing of the previous run, its summary included, carries
  // over.
  r = Replay{};
  r.version = TW_VERSION;
  r.content = tw::Resources::ContentHash();
  r.mods = mods::Mods::Active();
  r.modSet = mods::Mods::ActiveSetHash();
  r.seed = tw::Random::InitialSeed();
  r.character = dm.selectedCharacter;
  r.map = dm.selectedMap;
  r.hard = dm.mapIsHard;
  r.choiceDelay = GameSettings::Current().choiceDelay;
  r.debug = dm.debugOn;
  r.developer = DeveloperMode();
  r.bot = BotOfRun();
  r.invincible = CommandLineBotSettings().configured && CommandLineBotSettings().invincible;
  // The levels the run played with (the daily run takes none of the shop's).
  for (int i = 1; i < Replay::kUpgrades; ++i) {
    // Slot 0 is left at its default here, and BeginPlayback starts at 1 as well; both loops have
    // to cover the same range.
    r.upgrades[static_cast<size_t>(i)] = GameManager::UpgradeLevel(static_cast<DataManager::UpgradeName>(i));
  }
  const tw::Platform* platform = tw::Engine::GetPlatform();
  r.windowed = platform != nullptr && !platform->IsHeadless();
  r.recorded = UtcStamp("%Y-%m-%dT%H:%M:%SZ");
  r.steps = tape.PlaySteps();
  r.origin = tape.origin();
  r.events = tape.events();
  r.moves = tape.moves();
  std::string name = UtcStamp("%Y%m%d-%H%M%S") + "-" + Safe(r.character) + "-" + Safe(r.map) + (r.hard ? "-hard" : "");
  const std::filesystem::path folder = Replays::Folder();
  // Cleared before the folder check, so a run that cannot be kept does not leave the name of an
  // earlier one behind.
  s.lastName.clear();
  s.lastFile.clear();
  if (folder.empty()) return;
  // Two runs ending in one second (the simulator's) get names of their own.
  std::filesystem::path file = folder / (name + std::string(Replays::kExtension));
  std::error_code ec;
  // The bare name is tried first, then "-2", "-3" and so on. A name already promised to a pending
  // replay counts as taken although its file is not on disk yet.
  for (int n = 2; std::filesystem::exists(file, ec) || file == s.pendingFile; ++n) {
    file = folder / (name + "-" + std::to_string(n) + std::string(Replays::kExtension));
  }
  s.pending = true;
  s.pendingFile = file;
  s.lastName = file.filename().string();
  s.lastFile = file;
}

void WritePending() {
  State& s = S();
  if (!s.pending) return;
  // Lowered before the work, because both the posted callback and FinishRun come here: whichever
  // is first writes the file and the other returns at once.
  s.pending = false;
  // The profile the run played in has been closed since (a test, a playback): its replay goes
  // with it rather than into a folder that may be gone.
  if (Replays::Folder() != s.pendingFile.parent_path()) {
    s.lastName.clear();
    s.lastFile.clear();
    s.pendingFile.clear();
    return;
  }
  // The one part of the replay NoteRun leaves open; it has to be in place before Encode.
  s.replay.summary = Replays::Summary();
  std::string error;
  if (!tw::WriteFileDurably(s.pendingFile, s.replay.Encode(), error)) {
    tw::LogError("cannot keep the run's replay " + s.pendingFile.string() + ": " + error);
    s.lastName.clear();
    s.lastFile.clear();
  } else {
    tw::LogDebug("replay " + s.pendingFile.string());
    // Runs after the write so that the new file is counted among those kept.
    Replays::Prune(s.pendingFile.parent_path());
  }
  s.pendingFile.clear();
}

void OnRunEnd(RunTape& tape) {
  // A tape that ends while playing back leaves no new replay; only recordings pass.
  if (tape.mode() != RunTape::Mode::Record) return;
  NoteRun(tape);
  // Written a frame later, when the run's scene is gone and its summary settled.
  if (S().pending) tw::Engine::Post([] { WritePending(); });
}

// A finished run's worth, for keeping the best of each character and map.
struct Worth {
  bool cleared = false;
  double time = 0;
  int level = 0;
  int kills = 0;
  // Tuples compare field by field from the left, so a clear at 300 beats a fall at 900, and time
  // decides only between two clears or two falls.
  auto Key() const { return std::tuple(cleared, time, level, kills); }
};

// Checks the size before allocating, so an oversized file costs no memory. An empty file passes
// here with empty bytes and is left for the decoder to judge.
bool ReadBytes(const std::filesystem::path& file, std::string& bytes, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    error = "cannot read " + file.string() + ": " + ec.message();
    return false;
  }
  if (size > Replay::kMaxFileBytes) {
    error = file.string() + ": the replay file is larger than any run records";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(static_cast<size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
    error = "cannot read " + file.string();
    return false;
  }
  return true;
}

}  // namespace

void Replays::Register() {
  RunTape::Get().SetEndHook(&OnRunEnd);
  // A window closed in the middle of a run keeps that run's replay, up to the step it closed on.
  tw::Engine::OnQuit([] { Replays::FinishRun(); });
}

const std::string& Replays::LastFileName() { return S().lastName; }
std::filesystem::path Replays::LastFile() { return S().lastFile; }

std::filesystem::path Replays::Folder() {
  if (!tw::PlayerPrefs::IsOpen()) return {};
  // A playback's throwaway profile keeps no replays.
  if (S().playing) return {};
  return tw::PlayerPrefs::Store().Path().parent_path() / "replays";
}

bool Replays::Watching() { return S().playing; }

bool Replays::Read(const std::filesystem::path& file, Replay& out, std::string& error) {
  std::string bytes;
  if (!ReadBytes(file, bytes, error)) return false;
  std::string why;
  if (!Replay::Decode(bytes, out, why)) {
    // ReadBytes already names the file in its errors; the decoder's reason does not, so it is
    // added here.
    error = file.string() + ": " + why;
    return false;
  }
  return true;
}

Replays::ModDifference Replays::CompareMods(const std::vector<mods::ActiveMod>& then, const std::vector<mods::ActiveMod>& now) {
  ModDifference d;
  d.then = mods::Mods::Describe(then);
  d.now = mods::Mods::Describe(now);
  // Kind starts as Same, so equal sets return with both descriptions filled and nothing changed.
  // Two empty sets leave here too, which is why the checks below can each test one side.
  if (then == now) return d;
  if (then.empty()) {
    d.kind = ModDifference::Kind::MadeWithout;
    return d;
  }
  if (now.empty()) {
    d.kind = ModDifference::Kind::NoneNow;
    return d;
  }
  // The same mods in the same order, one or more of them changed since.
  bool sameIds = then.size() == now.size();
  // Compares position by position: A, B against B, A is another set, because load order counts.
  // The size test comes first and keeps now[i] in range.
  for (size_t i = 0; sameIds && i < then.size(); ++i) sameIds = then[i].id == now[i].id;
  d.kind = sameIds ? ModDifference::Kind::Changed : ModDifference::Kind::OtherSet;
  for (size_t i = 0; sameIds && i < then.size(); ++i) {
    if (!(then[i] == now[i])) d.changed += (d.changed.empty() ? "" : ", ") + then[i].id;
  }
  return d;
}

std::string Replays::ModRefusal(const std::vector<mods::ActiveMod>& then, const std::vector<mods::ActiveMod>& now) {
  const ModDifference d = CompareMods(then, now);
  switch (d.kind) {
    case ModDifference::Kind::Same: return {};
    case ModDifference::Kind::MadeWithout: return "made without mods; now: " + d.now;
    case ModDifference::Kind::NoneNow: return "made with the mods " + d.then + "; now: no mods";
    case ModDifference::Kind::Changed: return "made with " + d.changed + " at another version or content (then: " + d.then + "; now: " + d.now + ")";
    // Leaves the switch for the return below, which also gives the function a value on every path.
    case ModDifference::Kind::OtherSet: break;
  }
  return "made with the mods " + d.then + "; now: " + d.now;
}

std::string Replays::Refusal(const Replay& r) {
  // The mods first: with another set the content differs too, and the set says what to change.
  if (std::string why = ModRefusal(r.mods, mods::Mods::Active()); !why.empty()) return why;
  const bool otherVersion = r.version != TW_VERSION;
  const bool otherContent = r.content != tw::Resources::ContentHash();
  if (!otherVersion && !otherContent) return {};
  // With only the data differing this reads "made with this version on other data (this is 1.2.0
  // with other data)"; with only the version differing, "made with 1.1.0 (this is 1.2.0)".
  std::string why = "made with " + (otherVersion ? r.version : std::string("this version"));
  if (otherContent) why += " on other data";
  why += std::string(" (this is ") + TW_VERSION + (otherContent && !otherVersion ? " with other data" : "") + ")";
  return why;
}

bool Replays::BeginPlayback(const Replay& r, std::string& error) {
  if (const std::string refusal = Refusal(r); !refusal.empty()) {
    error = "cannot play this replay: " + refusal;
    return false;
  }
  State& s = S();
  // Has to come before the fields below are filled: otherwise the running playback's scratch
  // profile and selection would be remembered as the player's own.
  if (s.playing) EndPlayback();
  DataManager& dm = DataManager::Instance();
  s.ownDebug = dm.debugOn;
  s.ownBot = CommandLineBotSettings();
  s.ownCharacter = dm.selectedCharacter;
  s.ownKind = dm.selectedCharacterKind;
  s.ownMap = dm.selectedMap;
  s.ownHard = dm.mapIsHard;
  s.ownProfile.clear();
  if (tw::PlayerPrefs::IsOpen()) {
    // Flushes the player's unsaved values before the store is pointed at another folder.
    tw::PlayerPrefs::Save();
    s.ownProfile = tw::PlayerPrefs::Store().Path().parent_path();
  }
  std::error_code ec;
  static int playbacks = 0;
  // The process id separates games running side by side, the counter separates playbacks within
  // one process.
  s.scratch = std::filesystem::temp_directory_path(ec) /
              ("tarnwick-replay-" + std::to_string(getpid()) + "-" + std::to_string(++playbacks));
  // Clears a leftover of the same name first, since create_directories returns false for a folder
  // that already exists.
  std::filesystem::remove_all(s.scratch, ec);
  if (!std::filesystem::create_directories(s.scratch, ec)) {
    error = "cannot make a folder to play the replay in: " + ec.message();
    return false;
  }
  // Set once the scratch folder exists. From here on EndPlayback has something to undo, and
  // Folder() is empty so the replayed run cannot add files to the player's replays.
  s.playing = true;
  tw::PlayerPrefs::Open(s.scratch);
  // Achievements the replayed run unlocks are reported to a stand-in of its own, not the player's.
  s.ownServices = tw::GameServices::Exchange(std::make_unique<tw::LocalGameServices>(s.scratch / "services"));
  // Order matters: the upgrades and settings are written after Open so they land in the scratch
  // profile, and GameSettings::Load follows them so the run sees the recorded values.
  for (int i = 1; i < Replay::kUpgrades; ++i) dm.SetUpgrade(i, r.upgrades[static_cast<size_t>(i)]);
  tw::PlayerPrefs::SetFloat(GameSettings::Keys::choiceDelay, r.choiceDelay);
  tw::PlayerPrefs::SetInt(ProfileKeys::DeveloperMode, r.developer ? 1 : 0);
  tw::PlayerPrefs::Save();
  GameSettings::Load();
  dm.debugOn = r.debug;
  if (!ConfigureRunFromCommandLine(r.character, r.map, r.hard, r.invincible, r.bot.empty() ? "none" : r.bot, true)) {
    error = "cannot play this replay: its character \"" + r.character + "\" or map \"" + r.map + "\" is not in this game";
    // The profile has already been swapped by now, so this failure has to undo the playback and
    // not merely return.
    EndPlayback();
    return false;
  }
  RunTape::Get().LoadForPlay(r.events, r.moves, r.steps, r.origin);
  return true;
}

void Replays::EndPlayback() {
  State& s = S();
  // Makes a second call harmless, so callers may end a playback without knowing whether one is
  // running.
  if (!s.playing) return;
  RunTape::Get().Unload();
  s.playing = false;
  tw::GameServices::Exchange(std::move(s.ownServices));
  if (!s.ownProfile.empty()) {
    tw::PlayerPrefs::Open(s.ownProfile);
  } else {
    tw::PlayerPrefs::Close();
  }
  std::error_code ec;
  // Removed only after the store and the services have moved off this folder.
  std::filesystem::remove_all(s.scratch, ec);
  // Reads the settings again now that the player's store is back; before the reopening it would
  // load the replay's values.
  GameSettings::Load();
  DataManager& dm = DataManager::Instance();
  dm.debugOn = s.ownDebug;
  RestoreCommandLineBot(s.ownBot);
  if (!s.ownCharacter.empty()) dm.SelectCharacter(s.ownCharacter, s.ownKind);
  if (!s.ownMap.empty()) dm.SelectMap(s.ownMap, s.ownHard);
}

// Drives the engine frame by frame until the replay is over, then takes the summary while the
// playback's profile and selection are still in place. EndPlayback runs whether or not the run
// started.
std::optional<nlohmann::json> Replays::PlayToEnd(const Replay& r, std::string& error, std::vector<double>* frameMs) {
  if (!BeginPlayback(r, error)) return std::nullopt;
  tw::SceneManager::LoadScene("GameScene");
  const RunTape& tape = RunTape::Get();
  if (frameMs != nullptr) frameMs->reserve(r.steps + 8);
  bool started = false;
  // Loading takes a few frames; a replay whose run never starts is given up after a while.
  constexpr uint64_t kLoadFrames = 600;
  // Caps the loop even if the run never ends: a replay of 1000 steps gets at most 1600 frames,
  // loading included.
  for (uint64_t f = 0; f < r.steps + kLoadFrames && !tw::Engine::QuitRequested(); ++f) {
    const auto t0 = std::chrono::steady_clock::now();
    tw::Engine::Frame();
    // Tests started before it is updated below, so the frame in which the run first shows as
    // playing, with its loading cost, is left out of the timings.
    if (started && frameMs != nullptr) {
      frameMs->push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (tape.Playing()) started = true;
    // Over at its last step, or when its run ended on its own (the results, the menu).
    if (started && (!tape.Playing() || tape.Step() + 1 >= r.steps || tw::SceneManager::ActiveScene() != "GameScene")) break;
  }
  std::optional<nlohmann::json> played;
  if (started) {
    played = FinishRun();
  } else {
    error = "the replay's run did not start";
  }
  EndPlayback();
  return played;
}

// Ending a recording tape fires the hook, which posts the write; calling WritePending directly
// keeps the replay even when no further frame runs, as on quit.
nlohmann::json Replays::FinishRun() {
  RunTape& tape = RunTape::Get();
  if (tape.mode() != RunTape::Mode::Off) tape.End();
  WritePending();
  return Summary();
}

nlohmann::json Replays::Summary() {
  nlohmann::json s = nlohmann::json::object();
  WriteRunSummary(s);
  return s;
}

// Two passes: the first reports fields that changed or are gone from the played summary, the
// second those only the played one has. A changed field gives a line such as "kills: recorded 10,
// played 12".
std::string Replays::Differences(const nlohmann::json& recorded, const nlohmann::json& played) {
  std::string out;
  for (auto it = recorded.begin(); it != recorded.end(); ++it) {
    const auto other = played.find(it.key());
    if (other == played.end()) {
      out += "  " + it.key() + ": recorded " + it.value().dump() + ", played nothing\n";
    } else if (*other != it.value()) {
      out += "  " + it.key() + ": recorded " + it.value().dump() + ", played " + other->dump() + "\n";
    }
  }
  for (auto it = played.begin(); it != played.end(); ++it) {
    if (!recorded.contains(it.key())) out += "  " + it.key() + ": recorded nothing, played " + it.value().dump() + "\n";
  }
  return out;
}

void Replays::Prune(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec) && entry.path().extension() == kExtension) files.push_back(entry.path());
  }
  // Also protects the subtraction below, which is unsigned and would wrap with fewer files than
  // kKeepLast.
  if (files.size() <= kKeepLast) return;
  // The names start with the time the run ended: the newest sort last.
  std::sort(files.begin(), files.end());
  std::vector<bool> keep(files.size(), false);
  // With 53 files, indices 3 to 52 are kept by age; 0 to 2 stay only if one is a best run.
  for (size_t i = files.size() - kKeepLast; i < files.size(); ++i) keep[i] = true;
  std::map<std::string, std::pair<Worth, size_t>> best;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string bytes, error;
    nlohmann::json h;
    // A file that cannot be read is never anyone's best; it goes with age as the others do.
    if (!ReadBytes(files[i], bytes, error) || !Replay::DecodeHeader(bytes, h, error)) continue;
    Replay r;
    if (!r.ReadHeader(h, error)) continue;
    Worth w;
    w.cleared = r.summary.value("cleared", false);
    w.time = r.summary.value("timeElased", 0.0);
    w.level = r.summary.value("levelReached", 0);
    w.kills = r.summary.value("enemyKilled", 0);
    // The line breaks keep the parts apart, so "ab" with "c" and "a" with "bc" do not share a key.
    const std::string key = r.character + "\n" + r.map + "\n" + (r.hard ? "hard" : "");
    auto [it, fresh] = best.try_emplace(key, w, i);
    // Strictly greater, so of two equal runs the one sorted earlier keeps its place.
    if (!fresh && w.Key() > it->second.first.Key()) it->second = {w, i};
  }
  // A best run may already be among the newest, so the folder can hold anywhere from kKeepLast
  // files up to kKeepLast plus one for each key.
  for (const auto& [key, entry] : best) keep[entry.second] = true;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!keep[i]) std::filesystem::remove(files[i], ec);
  }
}

bool Replays::Watch(const std::filesystem::path& file, std::string& error, const std::string& back) {
  std::filesystem::path path = file;
  // A relative path is tried from the working directory first, then in the replay folder. This has
  // to happen before BeginPlayback, after which Folder() is empty.
  if (path.is_relative() && !std::filesystem::exists(path) && !Folder().empty()) path = Folder() / file;
  Replay r;
  if (!Read(path, r, error)) return false;
  if (!BeginPlayback(r, error)) return false;
  ReplayViewer::Open(r.steps, back);
  return true;
}
