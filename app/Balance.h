#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

/// What `tarnwick balance` plays: every bot on every map (and in hard mode too when asked) with
/// every character, `runs` seeds each, starting at `firstSeed`.
struct BalanceOptions {
  int runs = 30;
  /// The seeds each character, map and bot plays. Empty: `runs` seeds, `firstSeed` and the ones
  /// after it when `firstSeedGiven`, otherwise drawn at random for this report.
  std::vector<uint64_t> seeds;
  uint64_t firstSeed = 1;
  bool firstSeedGiven = false;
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
  /// A targets file the runs are held against once played (or, with `from`, read).
  std::string check;
  /// A runs.csv to check instead of playing runs.
  std::string from;
  /// A Dask scheduler (tcp://HOST:PORT) whose workers play the runs instead of this machine.
  std::string cluster;
  /// The game each worker runs (default: `tarnwick`, the installed package's, on its path).
  std::string workerGame;
  /// Players' mod folders every run loads (the --mods of the command).
  std::vector<std::string> mods;
  /// The command line as given, for the page's record of what made it.
  std::string commandLine;
};

/// One run of the balance report.
struct BalanceRun {
  uint64_t seed = 1;
  std::string character;
  std::string map;
  bool hard = false;
  std::string bot;
};

/// The seeds the options ask for: the given ones, `runs` from `firstSeed` on, or `runs` distinct
/// seeds drawn at random.
std::vector<uint64_t> BalanceSeeds(const BalanceOptions& o);

/// The runs the options ask for, in the order of the report's rows (`o.seeds`, when set, or
/// `runs` seeds from `firstSeed` on).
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

/// Holds the runs of `csv` against the targets file `targets` through the check script in
/// `toolsDir`, which prints each target held or missed. Returns 0 when all held, 1 when some
/// missed, 2 when the file or the table cannot be read.
int CheckBalance(const std::string& targets, const std::string& csv, const std::string& toolsDir);

}  // namespace app
