#include "app/Balance.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Quoted.h"
#include "engine/core/Resources.h"
#include "engine/scene/Template.h"
#include "game/player/PlayerData.h"
#include "game/profile/GameKinds.h"
#include "game/run/RunCommandLine.h"
#include "game/screens/ResultManager.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A damage column for each weapon kind, in their numbering.
constexpr size_t kWeapons = static_cast<size_t>(WeaponKind::Last);
// The two kinds made by merging two weapons: holding one is an evolution.
constexpr int kMergedKinds[] = {static_cast<int>(WeaponKind::ButterflyBlade), static_cast<int>(WeaponKind::GoldenStar)};
// The minutes the report reads the level at.
constexpr double kLevelAt[] = {180, 600, 1200};

// Fixed(12.34, 1) gives "12.3"; exponents are not used, and text beyond 47 characters is cut.
std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// A file that cannot be opened gives an empty string, which RunBalance then treats as a missing
// summary.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Trailing line ends are dropped first, so "a\nb\n\n" gives "b" and not an empty line.
std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

// Rounds to the nearest second and stops at zero: 125.6 becomes 126 and prints as "2:06".
std::string Clock(double seconds) {
  const long s = std::max(0L, static_cast<long>(seconds + 0.5));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// The signals that stop a report: an interrupt at the terminal, a polite kill, a closed terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void ChildEnded(int) {}

// While the report runs, the signals that would end it are held and taken in turn beside the
// children's ends, so a stop is seen between two steps (never inside a copy or a write) and the
// runs can be ended with it. A signal the caller ignores (SIGHUP under nohup) stays ignored.
class HeldSignals {
 public:
  HeldSignals() {
    sigemptyset(&held_);
    sigaddset(&held_, SIGCHLD);
    for (const int s : kStopSignals) {
      struct sigaction now {};
      if (::sigaction(s, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&held_, s);
    }
    // A child's end is waited for, so it must be caught rather than left at its default.
    struct sigaction caught {};
    caught.sa_handler = ChildEnded;
    sigemptyset(&caught.sa_mask);
    ::sigaction(SIGCHLD, &caught, &oldChild_);
    ::sigprocmask(SIG_BLOCK, &held_, &oldMask_);
  }
  ~HeldSignals() {
    ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    ::sigaction(SIGCHLD, &oldChild_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  /// Waits at most `milliseconds` for a child to end or a stop signal; the stop signal, or 0.
  int Wait(long milliseconds) {
    timespec limit{milliseconds / 1000, milliseconds % 1000 * 1000000};
    siginfo_t info{};
    const int s = ::sigtimedwait(&held_, &info, &limit);
    if (s > 0 && s != SIGCHLD) stop_ = s;
    return stop_;
  }
  /// The stop signal taken so far (looking without waiting), or 0.
  int Stop() { return stop_ != 0 ? stop_ : Wait(0); }
  /// The mask a child starts with: the caller's own.
  const sigset_t& CallersMask() const { return oldMask_; }
  /// Ends the program by `signal`, as it would have ended had nothing held it.
  [[noreturn]] void EndBy(int signal) {
    ::signal(signal, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
  }

 private:
  sigset_t held_{};
  sigset_t oldMask_{};
  struct sigaction oldChild_ {};
  int stop_ = 0;
};

// Starts `args` with its output in `outFile` and its errors in `errFile`; 0 when it could not
// start. The child dies with this process even when this one is killed outright (kill -9), so no
// run outlives the report.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& outFile, const fs::path& errFile, bool searchPath,
            const sigset_t& childMask) {
  std::vector<std::string> text = args;
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string outName = outFile.string(), errName = errFile.string();
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid < 0 ? 0 : pid;
  // In the child: only calls that are safe between fork and exec.
#ifndef __EMSCRIPTEN__  // (the browser has no processes; its fork always fails)
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (::getppid() != parent) ::_exit(127);
  ::sigprocmask(SIG_SETMASK, &childMask, nullptr);
  auto redirect = [](const char* name, int flags, int to) {
    const int fd = ::open(name, flags, 0644);
    if (fd < 0) ::_exit(127);
    if (fd != to) {
      ::dup2(fd, to);
      ::close(fd);
    }
  };
  redirect("/dev/null", O_RDONLY, 0);
  if (!outName.empty()) redirect(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1);
  if (!errName.empty()) redirect(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2);
  if (searchPath) {
    ::execvp(argv[0], argv.data());
  } else {
    ::execv(argv[0], argv.data());
  }
  ::_exit(127);
}

// Ends the children that are still running: a polite signal first, then, for any that do not
// go within a few seconds, a kill. Each is reaped.
void EndChildren(std::vector<pid_t> children) {
  for (const pid_t pid : children) ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!children.empty() && std::chrono::steady_clock::now() < deadline) {
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                   children.end());
    if (!children.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const pid_t pid : children) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

// Moves a finished file into place in one step, so that a reader sees the old one, none, or the
// whole new one.
bool Publish(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

// Folds a wait status into one number in the shell's way: an ordinary exit keeps its code, and
// death by signal 9 becomes 128 + 9 = 137.
int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Goes through the whole list even after a miss, so each unknown name is reported in one go.
bool Known(const std::vector<std::string>& asked, const std::vector<std::string>& known, const char* what) {
  bool ok = true;
  for (const std::string& a : asked) {
    if (std::find(known.begin(), known.end(), a) == known.end()) {
      std::fprintf(stderr, "balance: no %s \"%s\" (see `tarnwick list`)\n", what, a.c_str());
      ok = false;
    }
  }
  return ok;
}

// Makes the profile a run starts from: a copy of the given one, or an empty folder.
bool PrepareProfile(const std::string& from, const fs::path& to) {
  std::error_code ec;
  // Clears what an earlier batch may have left under the same index, so that no old saves leak
  // into this run.
  fs::remove_all(to, ec);
  fs::create_directories(to.parent_path(), ec);
  // create_directories returns false when the folder is already there, hence the second test.
  if (from.empty()) return fs::create_directories(to, ec) || fs::is_directory(to);
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (ec) std::fprintf(stderr, "balance: cannot copy the profile %s: %s\n", from.c_str(), ec.message().c_str());
  return !ec;
}

// True when `inner` is `outer` or lies below it, both taken as the folders they really are (links
// followed, "." and ".." resolved), whether or not they exist yet.
bool Within(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(fs::absolute(inner, ec), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(outer, ec), ec);
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    // A trailing separator reads as an empty last part.
    if (bi->empty() && std::next(bi) == b.end()) break;
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// The weapon each character starts with, by character code: a weapon it holds was not picked.
std::string StartWeapon(const std::string& character) {
  for (int i = 0; i < static_cast<int>(PlayerKind::Last); ++i) {
    const tw::Template* t = tw::Templates::Find(PlayerData::KindName(static_cast<PlayerKind>(i)));
    if (t == nullptr) continue;
    const nlohmann::json& settings = PlayerData::PlayerSettings(*t);
    const auto name = settings.find("charName");
    const auto weapon = settings.find("startWeapon");
    if (name != settings.end() && *name == character && weapon != settings.end() && weapon->is_string()) {
      return *weapon;
    }
  }
  return {};
}

std::string Python() {
  // The system's interpreter carries the distribution's packages; another one first on the path
  // may not.
  return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

}  // namespace

std::vector<uint64_t> BalanceSeeds(const BalanceOptions& o) {
  if (!o.seeds.empty()) return o.seeds;
  std::vector<uint64_t> seeds;
  if (o.firstSeedGiven) {
    for (int i = 0; i < o.runs; ++i) seeds.push_back(o.firstSeed + static_cast<uint64_t>(i));
    return seeds;
  }
  // Seeds nobody tuned against: a fresh draw for every report, written into it.
  std::random_device device;
  std::mt19937_64 draw((static_cast<uint64_t>(device()) << 32) ^ device());
  std::uniform_int_distribution<uint64_t> seed(1, 999999999);
  while (seeds.size() < static_cast<size_t>(o.runs)) {
    const uint64_t s = seed(draw);
    if (std::find(seeds.begin(), seeds.end(), s) == seeds.end()) seeds.push_back(s);
  }
  return seeds;
}

std::vector<BalanceRun> BalanceRuns(const BalanceOptions& o) {
  std::vector<uint64_t> seeds = o.seeds;
  if (seeds.empty()) {
    for (int i = 0; i < o.runs; ++i) seeds.push_back(o.firstSeed + static_cast<uint64_t>(i));
  }
  std::vector<BalanceRun> runs;
  for (const std::string& bot : o.bots) {
    for (const std::string& map : o.maps) {
      for (int hard = 0; hard <= (o.hard ? 1 : 0); ++hard) {
        for (const std::string& character : o.characters) {
          for (const uint64_t seed : seeds) runs.push_back({seed, character, map, hard == 1, bot});
        }
      }
    }
  }
  return runs;
}

std::string BalanceCsvHeader() {
  std::string h =
      "seed,character,map,hard,bot,survived_seconds,cleared,dead,level,level_3min,level_10min,level_20min,kills,"
      "gold,gems_dropped,gems_collected,items_used,relics,evolutions,levelup_times,death_times,"
      "gold_with_clear_bonus,start_weapon,weapons,death_causes,killed_by";
  for (size_t k = 0; k < kWeapons; ++k) {
    h += ",damage_" + nlohmann::json(static_cast<WeaponKind>(k)).get<std::string>();  // the kind's name
  }
  return h;
}

std::string BalanceCsvRow(const BalanceRun& run, const nlohmann::json& s) {
  auto number = [&](const char* key) { return s.contains(key) && s[key].is_number() ? s[key].get<double>() : 0.0; };
  const double survived = number("timeElased");
  const bool cleared = s.value("cleared", false);
  // The run clock at each level-up, or at each fall to 0 health, as `;`-separated seconds.
  auto times = [&](const char* key) {
    std::vector<double> at;
    if (s.contains(key) && s[key].is_array()) {
      for (const auto& t : s[key]) {
        if (t.is_number()) at.push_back(t.get<double>());
      }
    }
    return at;
  };
  auto joined = [](const std::vector<double>& at) {
    std::string text;
    for (const double t : at) text += (text.empty() ? "" : ";") + Fixed(t, 1);
    return text;
  };
  const std::vector<double> levelUps = times("levelUpTimes");
  std::string row = std::to_string(run.seed) + "," + run.character + "," + run.map + "," + (run.hard ? "1" : "0") +
                    "," + run.bot + "," + Fixed(survived, 1) + "," + (cleared ? "1" : "0") + "," +
                    (s.value("playerDead", false) ? "1" : "0") + "," +
                    std::to_string(static_cast<int>(number("levelReached")));
  // The level at a minute mark, for runs that lived to it.
  for (const double at : kLevelAt) {
    row += ",";
    if (survived + 0.5 >= at) {
      const auto reached = std::count_if(levelUps.begin(), levelUps.end(), [at](double t) { return t <= at; });
      row += std::to_string(1 + reached);
    }
  }
  int items = 0;
  if (s.contains("itemsUsed") && s["itemsUsed"].is_object()) {
    for (const auto& [k, v] : s["itemsUsed"].items()) items += v.is_number_integer() ? v.get<int>() : 0;
  }
  int evolutions = 0;
  // The weapons held at the end, as KIND:LEVEL.
  std::string held;
  if (s.contains("weapons") && s["weapons"].is_array()) {
    for (const auto& w : s["weapons"]) {
      const int kind = w.value("kind", -1);
      const bool merged = std::find(std::begin(kMergedKinds), std::end(kMergedKinds), kind) != std::end(kMergedKinds);
      if (w.value("upgraded", false) || merged) ++evolutions;
      if (kind >= 0 && kind < static_cast<int>(kWeapons)) {
        held += (held.empty() ? "" : ";") + nlohmann::json(static_cast<WeaponKind>(kind)).get<std::string>() + ":" +
                std::to_string(w.value("level", 0));
      }
    }
  }
  const size_t relics = s.contains("relics") && s["relics"].is_array() ? s["relics"].size() : 0;
  row += "," + std::to_string(static_cast<long>(number("enemyKilled"))) + "," +
         std::to_string(static_cast<long>(number("goldEarned"))) + "," +
         std::to_string(static_cast<long>(number("gemsDropped"))) + "," +
         std::to_string(static_cast<long>(number("gemsCollected"))) + "," + std::to_string(items) + "," +
         std::to_string(relics) + "," + std::to_string(evolutions) + "," + joined(levelUps) + "," +
         joined(times("deathTimes"));
  // The results screen adds its bonus to a cleared run's gold; the run itself never sees it.
  row += "," + std::to_string(static_cast<long>(number("goldEarned")) + (cleared ? ResultManager::kClearBonus : 0)) +
         "," + StartWeapon(run.character) + "," + held;
  // The enemy kind whose touch brought each fall, and the one that ended a lost run.
  auto word = [](const nlohmann::json& v) {
    std::string w = v.is_string() ? v.get<std::string>() : std::string();
    w.erase(std::remove_if(w.begin(), w.end(), [](char c) { return c == ',' || c == ';' || c == '"' || c == '\n' || c == '\r'; }),
            w.end());
    return w;
  };
  std::string causes;
  if (s.contains("deathCauses") && s["deathCauses"].is_array()) {
    for (const auto& c : s["deathCauses"]) causes += (causes.empty() ? "" : ";") + word(c);
  }
  row += "," + causes + "," + (s.contains("killedBy") ? word(s["killedBy"]) : std::string());
  std::array<double, kWeapons> damage{};
  if (s.contains("deals") && s["deals"].is_array()) {
    for (const auto& d : s["deals"]) {
      const int kind = d.value("kind", -1);
      if (kind >= 0 && kind < static_cast<int>(damage.size()) && d.contains("deal") && d["deal"].is_number()) {
        damage[static_cast<size_t>(kind)] += d["deal"].get<double>();
      }
    }
  }
  for (const double d : damage) row += "," + Fixed(d, 0);
  return row;
}

namespace {

// The check script under signals already held: a stop ends it and then this program.
int CheckHeld(HeldSignals& signals, const std::string& targets, const std::string& csv, const std::string& toolsDir) {
  const fs::path script = fs::path(toolsDir) / "balance_check.py";
  const pid_t pid = Spawn({Python(), script.string(), targets, csv}, {}, {}, true, signals.CallersMask());
  if (pid == 0) {
    std::fprintf(stderr, "balance: cannot start the targets check %s\n", script.c_str());
    return 2;
  }
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0) {
    if (const int stop = signals.Wait(1000); stop != 0) {
      EndChildren({pid});
      signals.EndBy(stop);
    }
  }
  const int code = ended == pid ? ExitCode(status) : -1;
  if (code == 0 || code == 1 || code == 2) return code;
  std::fprintf(stderr, "balance: the targets check %s ended with %d (python3 is needed)\n", script.c_str(), code);
  return 2;
}

}  // namespace

int CheckBalance(const std::string& targets, const std::string& csv, const std::string& toolsDir) {
  HeldSignals signals;
  return CheckHeld(signals, targets, csv, toolsDir);
}

int RunBalance(const BalanceOptions& given, const std::string& self, const std::string& toolsDir) {
  BalanceOptions o = given;
  if (!o.from.empty()) return CheckBalance(o.check, o.from, toolsDir);
  if (!o.cluster.empty() && !o.mods.empty()) {
    std::fprintf(stderr, "balance: --mods folders are not sent to a cluster's workers: play modded runs here\n");
    return 2;
  }
  if (o.out.empty()) {
    std::fprintf(stderr, "balance: --out DIR is needed (or --from RUNS_CSV with --check TARGETS)\n");
    return 2;
  }
  const std::vector<std::string> characters = CharacterCodes();
  const std::vector<std::string> maps = MapCodes();
  if (o.characters.empty()) o.characters = characters;
  if (o.maps.empty()) o.maps = maps;
  if (o.bots.empty()) o.bots = {"novice", "kite"};
  if (!Known(o.characters, characters, "character") || !Known(o.maps, maps, "map")) return 2;
  if (!o.profile.empty() && !fs::is_directory(o.profile)) {
    std::fprintf(stderr, "balance: no profile folder %s\n", o.profile.c_str());
    return 2;
  }
  // The profile is only read and each run's copy of it is made in --out: an --out inside the
  // profile would copy the profile into itself, run after run, and a profile inside --out is
  // where the report writes.
  if (!o.profile.empty() && Within(o.out, o.profile)) {
    std::fprintf(stderr, "balance: --out %s lies inside the profile %s, which is only read: write the report elsewhere\n",
                 o.out.c_str(), o.profile.c_str());
    return 2;
  }
  if (!o.profile.empty() && Within(o.profile, o.out)) {
    std::fprintf(stderr, "balance: the profile %s lies inside --out %s, where the report is written: keep them apart\n",
                 o.profile.c_str(), o.out.c_str());
    return 2;
  }
  const fs::path out(o.out);
  // The runs' own profiles and outputs, and the report script's page while it draws it: neither
  // is a result until it is moved into place.
  const fs::path work = out / ".runs";
  const fs::path drawing = out / ".report";
  const fs::path csv = out / "runs.csv";
  const fs::path page = out / "report.html";
  std::error_code ec;
  // What an earlier call left is not this call's result: a runs.csv or report.html still there
  // when this one stops early would read as finished.
  for (const fs::path& stale : {work, drawing, csv, page, fs::path(csv.string() + ".part"), out / "provenance.json"}) {
    fs::remove_all(stale, ec);
  }
  fs::create_directories(work, ec);
  if (!fs::is_directory(work)) {
    std::fprintf(stderr, "balance: cannot make the folder %s\n", work.c_str());
    return 1;
  }
  o.seeds = BalanceSeeds(o);
  const std::vector<BalanceRun> runs = BalanceRuns(o);
  // What the page is made from, beside the runs: whoever reads it can make it again.
  const fs::path made = out / "provenance.json";
  const fs::path making = work / "provenance.json";
  nlohmann::json record = {{"seeds", o.seeds},
                           {"seedsDrawn", given.seeds.empty() && !o.firstSeedGiven},
                           {"bots", o.bots},
                           {"characters", o.characters},
                           {"maps", o.maps},
                           {"hard", o.hard},
                           {"seconds", o.seconds},
                           {"version", TW_VERSION},
                           {"contentHash", tw::Resources::ContentHash()},
                           {"profile", o.profile.empty() ? "a fresh profile" : o.profile},
                           // A fresh profile holds no files: the hash of none.
                           {"profileHash", tw::Resources::FilesHash(
                                               o.profile.empty() ? std::vector<std::string>{} : std::vector{o.profile}, {""})},
                           {"cluster", o.cluster.empty() ? "this machine" : o.cluster},
                           {"mods", o.mods},
                           {"commandLine", o.commandLine}};

  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  jobs = std::min<int>(jobs, static_cast<int>(std::max<size_t>(1, runs.size())));
  if (o.cluster.empty()) {
    std::fprintf(stderr, "balance: %zu runs, %d at a time, into %s\n", runs.size(), jobs, out.c_str());
  } else {
    std::fprintf(stderr, "balance: %zu runs on the cluster at %s, into %s\n", runs.size(), o.cluster.c_str(), out.c_str());
  }

  HeldSignals signals;
  std::map<pid_t, size_t> running;
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  // A stop signal ends every run still going and takes the working folders with it; nothing is
  // written, and the program ends by the signal it was sent.
  auto stopIfAsked = [&](pid_t alsoRunning = 0) {
    const int signal = signals.Stop();
    if (signal == 0) return;
    std::vector<pid_t> children;
    for (const auto& [pid, i] : running) children.push_back(pid);
    if (alsoRunning != 0) children.push_back(alsoRunning);
    EndChildren(children);
    fs::remove_all(work, ec);
    fs::remove_all(drawing, ec);
    fs::remove_all(csv.string() + ".part", ec);
    std::fprintf(stderr, "%sbalance: stopped by %s; the runs ended with it and nothing was written\n",
                 terminal ? "\n" : "", strsignal(signal));
    signals.EndBy(signal);
  };

  std::vector<std::string> rows(runs.size());
  std::set<std::string> modSets;
  std::vector<bool> played(runs.size(), false);
  size_t next = 0, done = 0, failed = 0, cleared = 0;
  const auto start = std::chrono::steady_clock::now();
  size_t lastShown = 0;
  auto showProgress = [&] {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double left = done > 0 ? elapsed / static_cast<double>(done) * static_cast<double>(runs.size() - done) : 0;
    // On a terminal one line is redrawn; in a log a line every tenth of the way.
    if (!terminal && done != runs.size() && done < lastShown + std::max<size_t>(1, runs.size() / 10)) return;
    lastShown = done;
    std::fprintf(stderr, "%sbalance: %zu/%zu runs, %zu cleared, %zu failed, %s gone, about %s left%s",
                 terminal ? "\r" : "", done, runs.size(), cleared, failed, Clock(elapsed).c_str(),
                 Clock(left).c_str(), terminal ? "   " : "\n");
    std::fflush(stderr);
  };
  // What a run plays after the profile: the same on this machine and on a cluster's worker.
  auto simArgs = [&](const BalanceRun& r) {
    std::vector<std::string> args = {"--character", r.character, "--map", r.map};
    if (r.hard) args.push_back("--hard");
    for (const char* a : {"sim", "--json", "--seed"}) args.emplace_back(a);
    args.push_back(std::to_string(r.seed));
    args.insert(args.end(), {"--bot", r.bot, "--seconds", Fixed(o.seconds, 3)});
    return args;
  };
  // A run's end, wherever it was played: its exit code, what it printed and its last error line.
  auto finish = [&](size_t i, int code, const std::string& printed, const std::string& lastError) {
    ++done;
    const nlohmann::json summary = nlohmann::json::parse(printed, nullptr, false);
    if (code != 0 || !summary.is_object()) {
      ++failed;
      std::fprintf(stderr, "%sbalance: run %zu (seed %llu, %s on %s) failed with exit %d: %s\n", terminal ? "\n" : "",
                   i, static_cast<unsigned long long>(runs[i].seed), runs[i].character.c_str(), runs[i].map.c_str(),
                   code, tw::Quoted(lastError).c_str());
      return false;
    }
    rows[i] = BalanceCsvRow(runs[i], summary);
    played[i] = true;
    // The players' content the runs played on, as they report it.
    if (summary.contains("mods") && summary["mods"].is_object() && summary["mods"].contains("set")) {
      modSets.insert(summary["mods"]["set"].is_string() ? summary["mods"]["set"].get<std::string>() : std::string());
    }
    if (summary.value("cleared", false)) ++cleared;
    return true;
  };
  auto start1 = [&](size_t i) {
    const fs::path dir = work / std::to_string(i);
    if (!PrepareProfile(o.profile, dir / "profile")) return false;
    std::vector<std::string> args = {self, "--profile", (dir / "profile").string()};
    for (const std::string& m : o.mods) args.insert(args.end(), {"--mods", m});
    const std::vector<std::string> sim = simArgs(runs[i]);
    args.insert(args.end(), sim.begin(), sim.end());
    const pid_t pid = Spawn(args, dir / "out.json", dir / "err.txt", false, signals.CallersMask());
    if (pid == 0) return false;
    running[pid] = i;
    return true;
  };
  if (!o.cluster.empty()) {
    // The cluster's client hands the runs to the workers and writes a line for each run as it
    // ends; the lines are taken in as they come, so progress reads as it does here.
    nlohmann::json asked = {{"game", o.workerGame.empty() ? "tarnwick" : o.workerGame},
                            {"profile", o.profile},
                            {"runs", nlohmann::json::array()}};
    for (size_t i = 0; i < runs.size(); ++i) asked["runs"].push_back({{"index", i}, {"args", simArgs(runs[i])}});
    const fs::path askedFile = work / "cluster-runs.json", endedFile = work / "cluster-ended.jsonl";
    std::ofstream(askedFile, std::ios::trunc) << asked.dump() << "\n";
    const fs::path script = fs::path(toolsDir) / "balance_cluster.py";
    const pid_t client = Spawn({Python(), script.string(), o.cluster, askedFile.string(), endedFile.string()}, {}, {},
                               true, signals.CallersMask());
    if (client == 0) {
      std::fprintf(stderr, "balance: cannot start the cluster's client %s\n", script.c_str());
      return 1;
    }
    std::vector<bool> ended(runs.size(), false);
    size_t readTo = 0;
    // Takes the whole lines written since the last look.
    auto takeLines = [&] {
      const std::string text = ReadAll(endedFile);
      size_t nl = 0;
      while ((nl = text.find('\n', readTo)) != std::string::npos) {
        const nlohmann::json line = nlohmann::json::parse(text.substr(readTo, nl - readTo), nullptr, false);
        readTo = nl + 1;
        const size_t i = line.is_object() ? line.value("index", runs.size()) : runs.size();
        if (i >= runs.size() || ended[i]) continue;
        ended[i] = true;
        finish(i, line.value("exit", -1), line.value("out", std::string()), line.value("err", std::string()));
        showProgress();
      }
    };
    int status = 0;
    pid_t gone = 0;
    while ((gone = ::waitpid(client, &status, WNOHANG)) == 0) {
      stopIfAsked(client);
      signals.Wait(1000);
      takeLines();
    }
    stopIfAsked();
    takeLines();
    const int code = gone == client ? ExitCode(status) : -1;
    size_t missing = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      if (!ended[i]) {
        ++missing;
        ++failed;
        ++done;
      }
    }
    if (code != 0 || missing != 0) {
      std::fprintf(stderr, "%sbalance: the cluster at %s ended with exit %d, %zu runs without a result\n",
                   terminal ? "\n" : "", o.cluster.c_str(), code, missing);
    }
    // The client could not reach the cluster at all: nothing to write.
    if (code == 2 && done == missing) {
      fs::remove_all(work, ec);
      return 1;
    }
  }
  while (o.cluster.empty() && done < runs.size()) {
    while (running.size() < static_cast<size_t>(jobs) && next < runs.size()) {
      stopIfAsked();
      const size_t i = next++;
      if (!start1(i)) {
        std::fprintf(stderr, "\nbalance: cannot start run %zu (%s)\n", i, self.c_str());
        ++failed;
        ++done;
      }
    }
    if (running.empty()) break;
    stopIfAsked();
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid == 0) {
      // Nothing has ended yet: wait for a child's end or a stop (the limit only bounds the wait).
      signals.Wait(1000);
      continue;
    }
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const size_t i = it->second;
    running.erase(it);
    const fs::path dir = work / std::to_string(i);
    if (finish(i, ExitCode(status), ReadAll(dir / "out.json"), LastLine(ReadAll(dir / "err.txt")))) {
      fs::remove_all(dir, ec);
    }
    showProgress();
  }
  if (terminal) std::fputc('\n', stderr);
  stopIfAsked();

  {
    const fs::path part = csv.string() + ".part";
    std::ofstream file(part, std::ios::trunc);
    file << BalanceCsvHeader() << "\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      if (played[i]) file << rows[i] << "\n";
    }
    file.close();
    record["modSets"] = std::vector<std::string>(modSets.begin(), modSets.end());
    bool recorded = false;
    {
      std::ofstream book(making, std::ios::trunc);
      book << record.dump(1) << "\n";
      recorded = static_cast<bool>(book);
    }
    if (!file || !recorded || !Publish(making, made) || !Publish(part, csv)) {
      std::fprintf(stderr, "balance: cannot write %s\n", csv.c_str());
      fs::remove_all(part, ec);
      return 1;
    }
  }
  if (failed == 0) fs::remove_all(work, ec);
  std::fprintf(stderr, "balance: wrote %s\n", csv.c_str());

  // The page and its plots come from the report script, drawn aside and moved in when whole.
  const fs::path script = fs::path(toolsDir) / "balance_report.py";
  fs::create_directories(drawing, ec);
  const pid_t report = Spawn({Python(), script.string(), csv.string(), drawing.string(), made.string()}, {}, {}, true,
                             signals.CallersMask());
  int status = 0;
  bool drawn = false;
  if (report != 0) {
    pid_t ended = 0;
    while ((ended = ::waitpid(report, &status, WNOHANG)) == 0) {
      stopIfAsked(report);
      signals.Wait(1000);
    }
    stopIfAsked();
    drawn = ended == report && ExitCode(status) == 0 && fs::exists(drawing / "report.html");
  }
  if (drawn) {
    // The plots first, the page that shows them last.
    for (const auto& entry : fs::directory_iterator(drawing, ec)) {
      if (entry.path().filename() != "report.html") drawn = Publish(entry.path(), out / entry.path().filename()) && drawn;
    }
    drawn = drawn && Publish(drawing / "report.html", page);
  }
  fs::remove_all(drawing, ec);
  if (!drawn) {
    std::fprintf(stderr, "balance: %s not written (python3 with matplotlib is needed: apt-get install "
                 "python3-matplotlib); runs.csv is complete\n", page.c_str());
  } else {
    std::fprintf(stderr, "balance: wrote %s\n", page.c_str());
  }
  if (failed != 0) return 1;
  return o.check.empty() ? 0 : CheckHeld(signals, o.check, csv.string(), toolsDir);
}

}  // namespace app
