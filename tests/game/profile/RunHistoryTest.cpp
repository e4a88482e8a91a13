// The profile's run history: its own table in the profile database, read as outside data.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Notices.h"
#include "engine/runtime/Engine.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/RunHistory.h"
#include "tests/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using tw::PlayerPrefs;

RunRecord Sample(const std::string& character = "Priestess", float seconds = 312.5f, bool cleared = false) {
  RunRecord r;
  r.date = "2027-01-04T01:59:01Z";
  r.character = character;
  r.map = "Moor";
  r.hard = true;
  r.seconds = seconds;
  r.level = 23;
  r.kills = 1234;
  r.gold = 90;
  r.goldWithBonus = cleared ? 690 : 90;
  r.cleared = cleared;
  r.dead = !cleared;
  r.killedBy = cleared ? "" : "Cave612";
  r.replay = "20270104-015901-Priestess-Moor-hard.twr";
  r.weapons = {{0, false, 8, 5000.5f}, {9, true, 1, 200}};
  r.relics = {{4, 2}, {11, 1}};
  r.levelUps = {10.5f, 31, 65};
  r.killsPerMinute = {100, 400, 734};
  r.damage = {{0, false, {100, 2000, 2900.5f}}, {9, true, {0, 0, 200}}};
  return r;
}

class RunHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Engine::Reset();
    tw::Notices::Clear();
    dir_ = tw::test::FreshTestFolder("tw-history");
    PlayerPrefs::Open(dir_);
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    PlayerPrefs::SetInt("Gold", 4321);
    ASSERT_TRUE(PlayerPrefs::Save());
  }
  void TearDown() override {
    PlayerPrefs::Close();
    tw::Notices::Clear();
    fs::remove_all(dir_);
  }

  /// Runs SQL straight on the profile's file, as another program (or a hostile hand) would.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "profile.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "") << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  int Count(const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open((dir_ / "profile.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      n = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
  }

  fs::path dir_;
};

TEST_F(RunHistoryTest, ARunReadsBackWithEveryFieldAndNewestFirst) {
  ASSERT_TRUE(RunHistory::Add(Sample()));
  RunRecord second = Sample("Rogue", 1200.25f, true);
  second.daily = "2027-01-04";
  second.dailyCounts = true;
  ASSERT_TRUE(RunHistory::Add(second));

  const std::vector<RunRecord> runs = RunHistory::Recent(10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].character, "Rogue");
  EXPECT_TRUE(runs[0].cleared);
  EXPECT_EQ(runs[0].daily, "2027-01-04");
  EXPECT_TRUE(runs[0].dailyCounts);
  const RunRecord& r = runs[1];
  const RunRecord want = Sample();
  EXPECT_GT(r.id, 0);
  EXPECT_EQ(r.date, want.date);
  EXPECT_EQ(r.map, "Moor");
  EXPECT_TRUE(r.hard);
  EXPECT_FLOAT_EQ(r.seconds, want.seconds);
  EXPECT_EQ(r.level, 23);
  EXPECT_EQ(r.kills, 1234);
  EXPECT_EQ(r.gold, 90);
  EXPECT_EQ(r.goldWithBonus, 90);
  EXPECT_TRUE(r.dead);
  EXPECT_EQ(r.killedBy, "Cave612");
  EXPECT_EQ(r.replay, want.replay);
  ASSERT_EQ(r.weapons.size(), 2u);
  EXPECT_EQ(r.weapons[1].kind, 9);
  EXPECT_TRUE(r.weapons[1].ult);
  EXPECT_FLOAT_EQ(r.weapons[0].damage, 5000.5f);
  ASSERT_EQ(r.relics.size(), 2u);
  EXPECT_EQ(r.relics[0].level, 2);
  EXPECT_EQ(r.levelUps, want.levelUps);
  EXPECT_EQ(r.killsPerMinute, want.killsPerMinute);
  ASSERT_EQ(r.damage.size(), 2u);
  EXPECT_EQ(r.damage[0].perMinute, want.damage[0].perMinute);
  EXPECT_EQ(r.LevelAt(0), 1);
  EXPECT_EQ(r.LevelAt(31), 3);
  EXPECT_EQ(r.LevelAt(1000), 4);
  EXPECT_EQ(RunHistory::Recent(1).size(), 1u);
  EXPECT_EQ(RunHistory::Problem(), "");
  // The preferences are untouched, and the history is no preference key.
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 4321);
  EXPECT_EQ(Count("prefs"), 1);
}

TEST_F(RunHistoryTest, BestTimesLifetimeAndDailyDaysComeFromTheHistory) {
  RunRecord a = Sample("Priestess", 300), b = Sample("Priestess", 500), c = Sample("Priestess", 200, true);
  c.seconds = 1200;
  RunRecord other = Sample("Rogue", 100);
  other.hard = false;
  RunRecord practice = Sample("Rogue", 900), counted = Sample("Rogue", 400);
  counted.daily = practice.daily = "2027-01-05";
  counted.dailyCounts = true;
  for (const RunRecord& r : {a, b, other, counted, practice, c}) ASSERT_TRUE(RunHistory::Add(r));

  const std::vector<RunHistory::Best> best = RunHistory::BestTimes();
  ASSERT_EQ(best.size(), 3u);  // Priestess on the hard moor, Rogue on the hard moor and on the plain one
  const auto priestess = std::find_if(best.begin(), best.end(), [](auto& x) { return x.character == "Priestess"; });
  ASSERT_NE(priestess, best.end());
  EXPECT_TRUE(priestess->cleared);
  EXPECT_FLOAT_EQ(priestess->seconds, 1200);
  EXPECT_EQ(priestess->runs, 3);

  const RunHistory::Lifetime t = RunHistory::Totals();
  EXPECT_EQ(t.runs, 6);
  EXPECT_EQ(t.cleared, 1);
  EXPECT_EQ(t.kills, 6 * 1234);
  EXPECT_FLOAT_EQ(t.longest, 1200);
  EXPECT_DOUBLE_EQ(t.seconds, 300 + 500 + 100 + 400 + 900 + 1200);

  const std::vector<RunHistory::Day> days = RunHistory::DailyDays(10);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].attempts, 2);
  ASSERT_TRUE(days[0].counted.has_value());
  EXPECT_FLOAT_EQ(days[0].counted->seconds, 400);  // the first attempt counts...
  EXPECT_FLOAT_EQ(days[0].best.seconds, 900);      // ...and the best of the day is kept beside it
  EXPECT_TRUE(RunHistory::Better(c, b));
  EXPECT_TRUE(RunHistory::Better(b, a));
}

// Rows a hostile hand or a damaged disk left: each is left out and counted, the rest reads.
TEST_F(RunHistoryTest, DamagedRowsAreLeftOutAndCounted) {
  ASSERT_TRUE(RunHistory::Add(Sample()));
  const std::string good =
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', "
      "'{\"weapons\":[],\"relics\":[],\"levelUps\":[],\"killsPerMinute\":[],\"damage\":[]}'";
  const std::vector<std::string> bad = {
      // a date that is none, a character with a path in it, a replay that leaves the folder
      "'yesterday', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', '{}'",
      "'2027-01-04T01:59:01Z', '../../etc', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', '{}'",
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '../profile.db', "
      "'{\"weapons\":[],\"relics\":[],\"levelUps\":[],\"killsPerMinute\":[],\"damage\":[]}'",
      // numbers of the wrong kind or out of range
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 7, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', '{}'",
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 'long', 2, 5, 1, 1, 0, 1, '', '', 0, '', '{}'",
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, -5, 1, 1, 0, 1, '', '', 0, '', '{}'",
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 1e300, 2, 5, 1, 1, 0, 1, '', '', 0, '', '{}'",
      // details that do not read: not JSON, a weapon kind that does not exist, a NaN's stand-in
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', 'not json'",
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', "
      "'{\"weapons\":[{\"kind\":99,\"ult\":false,\"level\":1,\"damage\":1}],\"relics\":[],\"levelUps\":[],"
      "\"killsPerMinute\":[],\"damage\":[]}'",
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', "
      "'{\"weapons\":[],\"relics\":[],\"levelUps\":[\"x\"],\"killsPerMinute\":[],\"damage\":[]}'",
      // a text far longer than any this game writes
      "'2027-01-04T01:59:01Z', 'Priestess', 'Moor', 0, 10.0, 2, 5, 1, 1, 0, 1, '', '', 0, '', '{\"x\":\"' || "
      "hex(zeroblob(300000)) || '\"}'",
  };
  std::string sql;
  for (const std::string& row : bad) {
    sql += "INSERT INTO runs(date, character, map, hard, seconds, level, kills, gold, goldWithBonus, cleared, dead, "
           "killedBy, daily, dailyCounts, replay, detail) VALUES(" + row + ");";
  }
  sql += "INSERT INTO runs(date, character, map, hard, seconds, level, kills, gold, goldWithBonus, cleared, dead, "
         "killedBy, daily, dailyCounts, replay, detail) VALUES(" + good + ");";
  Sql(sql);

  const std::vector<RunRecord> runs = RunHistory::Recent(100);
  EXPECT_EQ(runs.size(), 2u);
  EXPECT_NE(RunHistory::Problem().find(std::to_string(bad.size())), std::string::npos) << RunHistory::Problem();
  EXPECT_EQ(RunHistory::Totals().runs, 2 + 4);  // the figures read no details: the four bad ones only spoil theirs
  EXPECT_EQ(Count("runs"), static_cast<int>(bad.size()) + 2);  // nothing is deleted
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 4321);
}

// A table from before the history named mods is brought up to date in place: every row is kept
// and reads as a run without mods, nothing is moved aside, and modded runs follow.
TEST_F(RunHistoryTest, AnOlderTableOfOursGainsTheModsWithEveryRowKept) {
  Sql("CREATE TABLE runs(id INTEGER PRIMARY KEY, date TEXT NOT NULL, character TEXT NOT NULL, map TEXT NOT NULL, "
      "hard INTEGER NOT NULL, seconds REAL NOT NULL, level INTEGER NOT NULL, kills INTEGER NOT NULL, "
      "gold INTEGER NOT NULL, goldWithBonus INTEGER NOT NULL, cleared INTEGER NOT NULL, dead INTEGER NOT NULL, "
      "killedBy TEXT NOT NULL, daily TEXT NOT NULL, dailyCounts INTEGER NOT NULL, replay TEXT NOT NULL, detail TEXT NOT NULL);"
      "INSERT INTO runs(date, character, map, hard, seconds, level, kills, gold, goldWithBonus, cleared, dead, killedBy, "
      "daily, dailyCounts, replay, detail) VALUES('2027-01-03T10:00:00Z', 'Rogue', 'Lava', 0, 75.5, 6, 80, 12, 12, 0, 1, "
      "'Cave612', '', 0, '', '{\"weapons\":[],\"relics\":[],\"levelUps\":[],\"killsPerMinute\":[],\"damage\":[]}');");
  Sql("INSERT INTO runs SELECT NULL, date, 'Priestess', map, hard, seconds, level, kills, gold, goldWithBonus, cleared, "
      "dead, killedBy, daily, dailyCounts, replay, detail FROM runs;");
  RunRecord modded = Sample();
  modded.mods = "Fen 1.0.0, Moss 2.1";
  modded.modSet = "0123456789abcdef0123456789abcdef01234567";
  ASSERT_TRUE(RunHistory::Add(modded));

  const std::vector<RunRecord> runs = RunHistory::Recent(10);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].mods, "Fen 1.0.0, Moss 2.1");
  EXPECT_EQ(runs[0].modSet, modded.modSet);
  EXPECT_EQ(runs[2].character, "Rogue");
  EXPECT_FLOAT_EQ(runs[2].seconds, 75.5f);
  EXPECT_EQ(runs[2].mods, "");
  EXPECT_EQ(runs[1].modSet, "");
  EXPECT_EQ(RunHistory::Problem(), "");
  EXPECT_TRUE(tw::Notices::Pending().empty());
  EXPECT_EQ(Count("sqlite_master WHERE name LIKE 'runs_aside_%'"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 4321);
  // The next session finds the table as this game makes it today.
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_);
  EXPECT_EQ(RunHistory::Recent(10).size(), 3u);
  EXPECT_EQ(Count("sqlite_master WHERE name LIKE 'runs_aside_%'"), 0);
  // A mod set with control characters in it is not the kind this game writes: left out, counted.
  Sql("UPDATE runs SET mods = 'Fen' || char(10) || '1.0' WHERE character = 'Rogue';");
  EXPECT_EQ(RunHistory::Recent(10).size(), 2u);
  EXPECT_NE(RunHistory::Problem(), "");
}

// A table under the history's name that this game did not make: it is kept aside whole in the
// same file, the history starts afresh, the player is told, and the preferences are untouched.
struct Foreign {
  const char* name;
  const char* sql;
  const char* aside;  ///< the table that must still hold its rows afterwards, or null
};
class ForeignRunsTable : public RunHistoryTest, public ::testing::WithParamInterface<Foreign> {};

TEST_P(ForeignRunsTable, IsMovedAsideAndNothingElseIsLost) {
  Sql(GetParam().sql);
  ASSERT_TRUE(RunHistory::Add(Sample()));
  ASSERT_EQ(RunHistory::Recent(10).size(), 1u);
  EXPECT_NE(RunHistory::Problem(), "");
  EXPECT_FALSE(tw::Notices::Pending().empty());
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 4321);
  EXPECT_EQ(Count("prefs"), 1);
  if (GetParam().aside != nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open((dir_ / "profile.db").c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE name LIKE 'runs_aside_%'", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const std::string aside = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    EXPECT_EQ(Count("\"" + aside + "\""), 1);  // the rows it held are all there
  }
  // A second session finds this game's table and says nothing more.
  tw::Notices::Clear();
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_);
  EXPECT_EQ(RunHistory::Recent(10).size(), 1u);
  EXPECT_TRUE(tw::Notices::Pending().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ForeignRunsTable,
    ::testing::Values(
        Foreign{"OtherColumns", "CREATE TABLE runs(a, b); INSERT INTO runs VALUES(1, 2);", "runs_aside"},
        // A trigger that would empty the preferences at the first run written.
        Foreign{"HostileTrigger",
                "CREATE TABLE runs(id INTEGER PRIMARY KEY, date TEXT NOT NULL, character TEXT NOT NULL, map TEXT NOT NULL, "
                "hard INTEGER NOT NULL, seconds REAL NOT NULL, level INTEGER NOT NULL, kills INTEGER NOT NULL, "
                "gold INTEGER NOT NULL, goldWithBonus INTEGER NOT NULL, cleared INTEGER NOT NULL, dead INTEGER NOT NULL, "
                "killedBy TEXT NOT NULL, daily TEXT NOT NULL, dailyCounts INTEGER NOT NULL, replay TEXT NOT NULL, detail TEXT NOT NULL);"
                "CREATE TRIGGER wipe AFTER INSERT ON runs BEGIN DELETE FROM prefs; END;",
                nullptr},
        Foreign{"AView", "CREATE VIEW runs AS SELECT * FROM prefs;", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunHistoryTest, WithoutADatabaseTheHistorySaysSoAndWritesNothing) {
  PlayerPrefs::Close();
  EXPECT_FALSE(RunHistory::Add(Sample()));
  EXPECT_TRUE(RunHistory::Recent(10).empty());
  EXPECT_NE(RunHistory::Problem(), "");
}

// The record joins the booking's transaction: a booking given up takes its record with it, so a
// run booked again later is recorded once.
TEST_F(RunHistoryTest, ARecordInAnUpdateThatGivesUpIsNotKept) {
  EXPECT_FALSE(PlayerPrefs::Update([] {
    RunHistory::Add(Sample());
    PlayerPrefs::SetInt("Gold", 1);
    return false;
  }));
  EXPECT_TRUE(RunHistory::Recent(10).empty());
  EXPECT_TRUE(PlayerPrefs::Update([] {
    PlayerPrefs::SetInt("Gold", 5000);
    return RunHistory::Add(Sample());
  }));
  EXPECT_EQ(RunHistory::Recent(10).size(), 1u);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 5000);
}

}  // namespace
