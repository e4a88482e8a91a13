// The built game books its runs into a profile exactly once, in full, whatever else holds the
// profile's file at the time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/ProfileLock.h"
#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshProfile(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("tw-booking-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The profile's values, as `tarnwick profile --json` prints them.
nlohmann::json ProfileValues(const fs::path& profile) {
  const auto r = tw::test::RunGame({"profile", "--profile", profile.string(), "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_TRUE(j.is_object()) << r.out;
  return j.is_object() ? j : nlohmann::json::object();
}

int Value(const nlohmann::json& profile, const char* key) {
  const nlohmann::json& values = profile.contains("values") ? profile["values"] : profile;
  return values.contains(key) && values[key].is_number() ? values[key].get<int>() : -1;
}

nlohmann::json RunSim(const fs::path& profile, const std::vector<std::string>& extra = {}) {
  // The novice bot dies after some minutes of this run: a whole run, booked, in under a second.
  std::vector<std::string> args = {"sim", "--json", "--seed", "3", "--seconds", "1200", "--bot", "novice", "--profile",
                                   profile.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = tw::test::RunGame(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_TRUE(j.is_object()) << r.out;
  return j.is_object() ? j : nlohmann::json::object();
}

}  // namespace

// A profile held locked while the game starts used to start from defaults and then save the
// run's gold over the player's balance (100000 became the run's 9120).
TEST(ProfileBooking, AProfileLockedAtStartKeepsItsGoldAndTakesTheRun) {
  const fs::path profile = FreshProfile("locked");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((profile / "profile.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value);"
                           "INSERT INTO prefs VALUES('Gold', 1, 100000);"
                           "INSERT INTO prefs VALUES('TotalKilled', 1, 5);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const pid_t holder = tw::test::HoldLocked(profile / "profile.db", 3000);
  ASSERT_GT(holder, 0);
  const nlohmann::json run = RunSim(profile);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock was not held";
  // The same run on a fresh profile earns the same: its gold and the achievements' rewards.
  const fs::path fresh = FreshProfile("fresh");
  RunSim(fresh);
  const int earned = Value(ProfileValues(fresh), "Gold");
  ASSERT_GT(earned, 0);
  const nlohmann::json after = ProfileValues(profile);
  EXPECT_EQ(Value(after, "Gold"), 100000 + earned) << after.dump();
  EXPECT_EQ(Value(after, "TotalKilled"), 5 + run.value("enemyKilled", 0)) << after.dump();
  fs::remove_all(fresh);
  fs::remove_all(profile);
}

// The picture of the results of a simulated run used to book the run twice: once on the run's
// own results screen and again on the screen the picture is taken of.
TEST(ProfileBooking, APictureOfTheResultsBooksTheRunOnce) {
  const fs::path sim = FreshProfile("sim");
  const fs::path shot = FreshProfile("shot");
  const nlohmann::json run = RunSim(sim, {"--character", "Priestess", "--map", "Moor"});
  const auto r = tw::test::RunGame({"shot", "--scene", "ResultScene", "--character", "Priestess", "--map", "Moor",
                                    "--seed", "3", "--seconds", "1200", "--bot", "novice", "--profile", shot.string(),
                                    "--out", (shot / "results.png").string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json once = ProfileValues(sim);
  const nlohmann::json pictured = ProfileValues(shot);
  EXPECT_EQ(Value(pictured, "TotalKilled"), run.value("enemyKilled", -1)) << pictured.dump();
  EXPECT_EQ(Value(pictured, "TotalKilled"), Value(once, "TotalKilled"));
  EXPECT_EQ(Value(pictured, "TotalGold"), Value(once, "TotalGold"));
  EXPECT_EQ(Value(pictured, "Gold"), Value(once, "Gold") - run["booked"].value("gold", 0))
      << "the picture pays no gold: no button was pressed";
  fs::remove_all(sim);
  fs::remove_all(shot);
}
