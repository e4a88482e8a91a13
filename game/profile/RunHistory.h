#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/profile/RunRecord.h"

/// The profile's record of every finished run: a table of its own ("runs") in the profile
/// database, beside the preferences and never among them. The cloud save does not carry it.
///
/// The table is outside data like the rest of the file: every row is checked as it is read, and a
/// row that is damaged (a value of the wrong type or out of range, text too long, details that do
/// not read) is left out of what is shown and counted in `Problem()`. A table not in the shape
/// this game writes (other columns, triggers of its own, something else under its name) is
/// renamed aside in the same file ("runs_aside_<seconds>") with a player notice, and a fresh one
/// is made: nothing of it and nothing else of the profile is lost.
class RunHistory {
 public:
  /// Adds a finished run. Inside a profile update (the run's booking) it joins the update's
  /// transaction; a record that cannot be written is given up on its own (a savepoint), with an
  /// error logged and a notice, and never costs the rest of the update. False when it was not
  /// written.
  static bool Add(const RunRecord& record);
  /// The last `limit` runs, newest first (damaged rows left out).
  static std::vector<RunRecord> Recent(size_t limit);
  /// The run with this id, if it is there and reads.
  static std::optional<RunRecord> Find(int64_t id);

  /// The best run per character and map (and hard mode): the longest time survived, a clear over
  /// anything else, more kills between equals.
  struct Best {
    std::string character;
    std::string map;
    bool hard = false;
    float seconds = 0;
    bool cleared = false;
    int kills = 0;
    int level = 0;
    int runs = 0;
  };
  static std::vector<Best> BestTimes();

  /// Figures over every run in the history.
  struct Lifetime {
    int runs = 0;
    int cleared = 0;
    double seconds = 0;
    int64_t kills = 0;
    int64_t gold = 0;
    int bestLevel = 0;
    float longest = 0;
  };
  static Lifetime Totals();

  /// A daily run's day: the attempt that counts and the best of all attempts (practice too).
  struct Day {
    std::string date;
    std::optional<RunRecord> counted;
    RunRecord best;
    int attempts = 0;
  };
  /// The days of daily runs, newest first, at most `limit`.
  static std::vector<Day> DailyDays(size_t limit);

  /// True when `a` is a better result than `b`: a clear, then a longer time, then more kills.
  static bool Better(const RunRecord& a, const RunRecord& b);
  static bool Better(bool clearedA, float secondsA, int killsA, bool clearedB, float secondsB, int killsB);

  /// The time now as a record's date: UTC, "2027-01-04T01:59:01Z".
  static std::string Now();

  /// Why the history is not whole just now, for the Runs screen and the `runs` command (a table
  /// that was moved aside, rows left out, the profile held in memory); empty when nothing is wrong.
  static std::string Problem();

  /// The longest text a row may hold in a name column, and in its details.
  static constexpr size_t kMaxName = 64;
  static constexpr size_t kMaxDetail = 256 * 1024;
  /// The longest series (minutes, level-ups) a row's details may hold.
  static constexpr size_t kMaxSeries = 2000;
};
