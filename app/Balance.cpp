#include "app/Balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "game/run/RunCommandLine.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

// The weapon kinds in their numbering, for the damage columns.
constexpr std::array<const char*, 18> kWeapons = {
    "Whip",   "CircleLightning", "Dagger",     "Sickle",  "Scythe",  "ButterflyBlade",
    "MusicNote", "Bomb",         "WoodenCross", "XCross", "GoldenStar", "Lightning",
    "Tornado", "Eyes",           "FireBoomerang", "ReflectingSpear", "ShotGun", "FairyExplosion"};
// The two kinds made by merging two weapons: holding one is an evolution.
constexpr int kMergedKinds[] = {5, 10};
// The minutes the report reads the level at.
constexpr double kLevelAt[] = {180, 600, 1200};

std::string Fixed(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string LastLine(const std::string& text) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  const size_t nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

std::string Clock(double seconds) {
  const long s = std::max(0L, static_cast<long>(seconds + 0.5));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

// Starts `argv` with its output in `outFile` and its errors in `errFile`; 0 when it could not start.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& outFile, const fs::path& errFile,
            bool searchPath) {
  std::vector<std::string> text = args;
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!outFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (!errFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = 0;
  const int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : 0;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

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
  fs::remove_all(to, ec);
  fs::create_directories(to.parent_path(), ec);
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

}  // namespace

std::vector<BalanceRun> BalanceRuns(const BalanceOptions& o) {
  std::vector<BalanceRun> runs;
  for (const std::string& bot : o.bots) {
    for (const std::string& map : o.maps) {
      for (int hard = 0; hard <= (o.hard ? 1 : 0); ++hard) {
        for (const std::string& character : o.characters) {
          for (int i = 0; i < o.runs; ++i) {
            runs.push_back({o.firstSeed + static_cast<uint64_t>(i), character, map, hard == 1, bot});
          }
        }
      }
    }
  }
  return runs;
}

std::string BalanceCsvHeader() {
  std::string h =
      "seed,character,map,hard,bot,survived_seconds,cleared,dead,level,level_3min,level_10min,level_20min,kills,"
      "gold,gems_dropped,gems_collected,items_used,relics,evolutions,levelup_times";
  for (const char* w : kWeapons) h += std::string(",damage_") + w;
  return h;
}

std::string BalanceCsvRow(const BalanceRun& run, const nlohmann::json& s) {
  auto number = [&](const char* key) { return s.contains(key) && s[key].is_number() ? s[key].get<double>() : 0.0; };
  const double survived = number("timeElased");
  const bool cleared = s.value("cleared", false);
  std::vector<double> levelUps;
  if (s.contains("levelUpTimes") && s["levelUpTimes"].is_array()) {
    for (const auto& t : s["levelUpTimes"]) {
      if (t.is_number()) levelUps.push_back(t.get<double>());
    }
  }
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
  if (s.contains("weapons") && s["weapons"].is_array()) {
    for (const auto& w : s["weapons"]) {
      const int kind = w.value("kind", -1);
      const bool merged = std::find(std::begin(kMergedKinds), std::end(kMergedKinds), kind) != std::end(kMergedKinds);
      if (w.value("upgraded", false) || merged) ++evolutions;
    }
  }
  const size_t relics = s.contains("relics") && s["relics"].is_array() ? s["relics"].size() : 0;
  std::string times;
  for (const double t : levelUps) times += (times.empty() ? "" : ";") + Fixed(t, 1);
  row += "," + std::to_string(static_cast<long>(number("enemyKilled"))) + "," +
         std::to_string(static_cast<long>(number("goldEarned"))) + "," +
         std::to_string(static_cast<long>(number("gemsDropped"))) + "," +
         std::to_string(static_cast<long>(number("gemsCollected"))) + "," + std::to_string(items) + "," +
         std::to_string(relics) + "," + std::to_string(evolutions) + "," + times;
  std::array<double, kWeapons.size()> damage{};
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

int RunBalance(const BalanceOptions& given, const std::string& self, const std::string& toolsDir) {
  BalanceOptions o = given;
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
  const fs::path work = out / ".runs";
  std::error_code ec;
  fs::create_directories(work, ec);
  if (!fs::is_directory(work)) {
    std::fprintf(stderr, "balance: cannot make the folder %s\n", work.c_str());
    return 1;
  }
  const std::vector<BalanceRun> runs = BalanceRuns(o);
  int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  jobs = std::min<int>(jobs, static_cast<int>(std::max<size_t>(1, runs.size())));
  std::fprintf(stderr, "balance: %zu runs, %d at a time, into %s\n", runs.size(), jobs, out.c_str());

  std::vector<std::string> rows(runs.size());
  std::vector<bool> played(runs.size(), false);
  std::map<pid_t, size_t> running;
  size_t next = 0, done = 0, failed = 0, cleared = 0;
  const auto start = std::chrono::steady_clock::now();
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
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
  auto start1 = [&](size_t i) {
    const BalanceRun& r = runs[i];
    const fs::path dir = work / std::to_string(i);
    if (!PrepareProfile(o.profile, dir / "profile")) return false;
    std::vector<std::string> args = {self, "--profile", (dir / "profile").string(), "--character", r.character,
                                     "--map", r.map};
    if (r.hard) args.push_back("--hard");
    for (const char* a : {"sim", "--json", "--seed"}) args.emplace_back(a);
    args.push_back(std::to_string(r.seed));
    args.insert(args.end(), {"--bot", r.bot, "--seconds", Fixed(o.seconds, 3)});
    const pid_t pid = Spawn(args, dir / "out.json", dir / "err.txt", false);
    if (pid == 0) return false;
    running[pid] = i;
    return true;
  };
  while (done < runs.size()) {
    while (running.size() < static_cast<size_t>(jobs) && next < runs.size()) {
      const size_t i = next++;
      if (!start1(i)) {
        std::fprintf(stderr, "\nbalance: cannot start run %zu (%s)\n", i, self.c_str());
        ++failed;
        ++done;
      }
    }
    if (running.empty()) break;
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    const size_t i = it->second;
    running.erase(it);
    ++done;
    const fs::path dir = work / std::to_string(i);
    const nlohmann::json summary = nlohmann::json::parse(ReadAll(dir / "out.json"), nullptr, false);
    const int code = ExitCode(status);
    if (code != 0 || !summary.is_object()) {
      ++failed;
      std::fprintf(stderr, "%sbalance: run %zu (seed %llu, %s on %s) failed with exit %d: %s\n", terminal ? "\n" : "",
                   i, static_cast<unsigned long long>(runs[i].seed), runs[i].character.c_str(), runs[i].map.c_str(),
                   code, LastLine(ReadAll(dir / "err.txt")).c_str());
    } else {
      rows[i] = BalanceCsvRow(runs[i], summary);
      played[i] = true;
      if (summary.value("cleared", false)) ++cleared;
      fs::remove_all(dir, ec);
    }
    showProgress();
  }
  if (terminal) std::fputc('\n', stderr);

  const fs::path csv = out / "runs.csv";
  {
    std::ofstream file(csv, std::ios::trunc);
    file << BalanceCsvHeader() << "\n";
    for (size_t i = 0; i < rows.size(); ++i) {
      if (played[i]) file << rows[i] << "\n";
    }
    if (!file) {
      std::fprintf(stderr, "balance: cannot write %s\n", csv.c_str());
      return 1;
    }
  }
  if (failed == 0) fs::remove_all(work, ec);
  std::fprintf(stderr, "balance: wrote %s\n", csv.c_str());

  // The page and its plots come from the report script.
  const fs::path script = fs::path(toolsDir) / "balance_report.py";
  // The system's interpreter carries the distribution's plotting package; another one first on
  // the path may not.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const pid_t report = Spawn({python, script.string(), csv.string(), out.string()}, {}, {}, true);
  int status = 0;
  if (report == 0 || ::waitpid(report, &status, 0) != report || ExitCode(status) != 0) {
    std::fprintf(stderr, "balance: %s not written (python3 with matplotlib is needed: apt-get install "
                 "python3-matplotlib); runs.csv is complete\n", (out / "report.html").c_str());
  } else {
    std::fprintf(stderr, "balance: wrote %s\n", (out / "report.html").c_str());
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace app
