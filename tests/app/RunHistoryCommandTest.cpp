// The run history and the daily run as the built game keeps and prints them.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshProfile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tw-history-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

nlohmann::json Json(const tw::test::ProgramResult& r) {
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_TRUE(j.is_object()) << r.out;
  return j.is_object() ? j : nlohmann::json::object();
}

nlohmann::json Runs(const fs::path& profile) { return Json(tw::test::RunGame({"runs", "--profile", profile.string(), "--json"})); }

// The summary without the figures that change from one machine (or one moment) to the next, and
// the name of the replay the run wrote.
nlohmann::json Played(nlohmann::json summary) {
  summary.erase("perf");
  summary.erase("replay");
  return summary;
}

}  // namespace

// A run played to its end is in the history with what it was, how it ended and its minutes.
TEST(RunHistoryCommand, AFinishedRunIsKeptWithItsDetails) {
  const fs::path profile = FreshProfile("kept");
  const nlohmann::json sim = Json(tw::test::RunGame(
      {"sim", "--json", "--seed", "3", "--seconds", "1200", "--bot", "novice", "--profile", profile.string()}));
  ASSERT_TRUE(sim.value("playerDead", false)) << "the novice falls in this run";
  const nlohmann::json history = Runs(profile);
  ASSERT_EQ(history["runs"].size(), 1u) << history.dump();
  const nlohmann::json& run = history["runs"][0];
  EXPECT_EQ(run["character"], "Priestess");
  EXPECT_EQ(run["map"], "Moor");
  EXPECT_FALSE(run["cleared"].get<bool>());
  EXPECT_TRUE(run["dead"].get<bool>());
  EXPECT_EQ(run["killedBy"], sim["killedBy"]);
  EXPECT_FALSE(run["killedBy"].get<std::string>().empty());
  EXPECT_EQ(run["level"], sim["levelReached"]);
  EXPECT_EQ(run["kills"], sim["enemyKilled"]);
  EXPECT_NEAR(run["seconds"].get<double>(), sim["timeElased"].get<double>(), 1e-3);
  EXPECT_EQ(run["levelUpTimes"].size(), sim["levelUpTimes"].size());
  const std::vector<int> perMinute = run["killsPerMinute"].get<std::vector<int>>();
  // A minute a bar, the last second of a run (or less) counted with the minute before it.
  const double seconds = sim["timeElased"].get<double>();
  EXPECT_EQ(perMinute.size(), std::max<size_t>(1, static_cast<size_t>(std::ceil((seconds - 1) / 60))));
  EXPECT_EQ(std::accumulate(perMinute.begin(), perMinute.end(), 0), sim["enemyKilled"].get<int>());
  double damage = 0, dealt = 0;
  for (const auto& d : run["damagePerMinute"]) {
    for (double v : d["perMinute"]) damage += v;
  }
  for (const auto& d : sim["deals"]) dealt += d["deal"].get<double>();
  EXPECT_NEAR(damage, dealt, dealt * 1e-4);
  EXPECT_EQ(history["lifetime"]["runs"], 1);
  ASSERT_EQ(history["best"].size(), 1u);
  // The text form names the run too.
  const auto text = tw::test::RunGame({"runs", "--profile", profile.string()});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_NE(text.out.find("Priestess"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("killed by"), std::string::npos) << text.out;
  fs::remove_all(profile);
}

// A history table someone else made is kept aside, the command says so, and the profile's own
// values are all still there.
TEST(RunHistoryCommand, AForeignHistoryTableIsToldAndCostsNothing) {
  const fs::path profile = FreshProfile("foreign");
  ASSERT_EQ(tw::test::RunGame({"sim", "--seconds", "30", "--profile", profile.string()}).exitCode, 0);
  const nlohmann::json before = Json(tw::test::RunGame({"profile", "--profile", profile.string(), "--json"}));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((profile / "profile.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE runs RENAME TO kept; CREATE TABLE runs(x); INSERT INTO runs VALUES('?');", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const nlohmann::json history = Runs(profile);
  EXPECT_TRUE(history["runs"].empty());
  EXPECT_NE(history["problem"].get<std::string>(), "");
  EXPECT_EQ(Json(tw::test::RunGame({"profile", "--profile", profile.string(), "--json"})), before);
  fs::remove_all(profile);
}

// The daily run is the day's alone: the same run every time it is asked for (its numbers come
// from the day, not from the process), and another day's is another run.
TEST(RunHistoryCommand, ADayPlaysTheSameDailyRunEveryTime) {
  const fs::path profile = FreshProfile("daily");
  const fs::path scratch = FreshProfile("daily-scratch");
  auto daily = [&](const char* day) {
    return Played(Json(tw::test::RunGame({"sim", "--json", "--daily", day, "--seconds", "240", "--profile", scratch.string()})));
  };
  const nlohmann::json first = daily("2027-01-04");
  EXPECT_EQ(first, daily("2027-01-04"));
  EXPECT_NE(first, daily("2027-01-05"));
  // Booked into a profile, it is listed as that day's daily run (practice: the day's attempt is
  // the player's own, taken on the map screen).
  ASSERT_EQ(tw::test::RunGame({"sim", "--daily", "2027-01-04", "--seconds", "60", "--profile", profile.string()}).exitCode, 0);
  const nlohmann::json history = Runs(profile);
  ASSERT_EQ(history["runs"].size(), 1u);
  EXPECT_EQ(history["runs"][0]["daily"], "2027-01-04");
  EXPECT_FALSE(history["runs"][0]["dailyCounts"].get<bool>());
  ASSERT_EQ(history["daily"].size(), 1u);
  EXPECT_TRUE(history["daily"][0]["counted"].is_null());
  fs::remove_all(profile);
  fs::remove_all(scratch);
}

TEST(RunHistoryCommand, TheDailyRunRefusesWhatTheDayChooses) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sim", "--daily", "2027-02-30"}, {"sim", "--daily", "tomorrow"},
        {"sim", "--daily", "2027-01-04", "--seed", "5"}, {"sim", "--daily", "2027-01-04", "--character", "Rogue"},
        {"sim", "--daily", "2027-01-04", "--map", "Lava"}, {"sim", "--daily", "2027-01-04", "--hard"}}) {
    const auto r = tw::test::RunGame(args);
    EXPECT_EQ(r.exitCode, 2) << args.back() << ": " << r.err;
    EXPECT_NE(r.err, "") << args.back();
  }
}
