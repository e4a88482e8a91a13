#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

/// What `tarnwick balance` plays: every bot on every map (and in hard mode too when asked) with
/// every character, `runs` seeds each, starting at `firstSeed`.
struct BalanceOptions {
  int runs = 30;
  uint64_t firstSeed = 1;
  std::string out;
  std::vector<std::string> characters;
  std::vector<std::string> maps;
  std::vector<std::string> bots;
  /// Each map is played in hard mode as well as in normal mode.
  bool hard = false;
  /// A profile folder each run starts from a copy of; empty: a fresh profile.
  std::string profile;
  /// Simulations at once; 0: one a core.
  int jobs = 0;
  /// Game seconds a run may last at most (a clear ends it at twenty minutes).
  double seconds = 1300;
};

/// One run of the balance report.
struct BalanceRun {
  uint64_t seed = 1;
  std::string character;
  std::string map;
  bool hard = false;
  std::string bot;
};

/// The runs the options ask for, in the order of the report's rows.
std::vector<BalanceRun> BalanceRuns(const BalanceOptions& o);

/// The header of runs.csv.
std::string BalanceCsvHeader();
/// The runs.csv row of a run from the summary `sim --json` printed for it.
std::string BalanceCsvRow(const BalanceRun& run, const nlohmann::json& summary);

/// Plays the runs, each in a child process of `self` (the game's own binary) running
/// `sim --json`, `jobs` at once, writes out/runs.csv and then out/report.html through the report
/// script in `toolsDir`. Progress goes to standard error. Returns the exit code: 0 when every run
/// played, 1 when some failed or nothing could be written, 2 for options that name nothing.
int RunBalance(const BalanceOptions& o, const std::string& self, const std::string& toolsDir);

}  // namespace app
