/*
 * Checks the enemy schedules of three stages against fixed figures, then how a running stage hands
 * its entries out. The CSV files go through the game's own parser, and the resulting rows are
 * counted, summed by two-minute window and compared with the tables below. The component tests
 * then drive Stage2 with chosen clock times; its previousTime carries over from one query to the
 * next, so the order of those calls matters. A last test feeds the parser broken rows.
 */
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/enemies/EnemySpawner.h"
#include "game/enemies/Stage1.h"
#include "game/enemies/Stage2.h"
#include "game/enemies/Stage3.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace {

using Destination = SpawnData::Destination;

// The log capture has to exist before the parser runs, since a skipped row shows up just as a
// logged error. The check is an EXPECT because googletest's ASSERT macros can't be used in a
// function that returns a value. A file that can't be opened gives empty text, which the callers'
// row counts then catch.
std::vector<SpawnData> ReadStage(const std::string& name) {
  std::ifstream in(std::string(TW_ASSET_DIR) + "/data/" + name + ".csv");
  std::stringstream text;
  text << in.rdbuf();
  tw::LogCapture log;
  std::vector<SpawnData> rows = EnemySpawner::ParseSchedule(text.str(), name);
  EXPECT_EQ(log.Errors(), "") << name << " has rows the game skips";
  return rows;
}

// Splits on whitespace into a set, so neither the order nor a repeated name in the lists below
// matters.
std::set<std::string> Names(const std::string& spaced) {
  std::set<std::string> out;
  std::istringstream in(spaced);
  for (std::string n; in >> n;) out.insert(n);
  return out;
}

const std::string kStage1Names =
    "Cave604 Cave605 Cave606 Cave607 Cave610 Cave612 Devil702 Devil704 Devil705 Devil708 Devil709 Devil710 "
    "Devil711 Field409 Field507 Field509 Field511 Field512 Forest409 Jungle203 Jungle205 Jungle207 Jungle208 "
    "Jungle209 Jungle211 Jungle212 Undead101 Undead102 Undead103 Undead104 Undead106 Undead112";
// Differs from the first stage by four names: Cave605 and Field409 are gone, Undead107 and
// Undead110 are new.
const std::string kStage2Names =
    "Cave604 Cave606 Cave607 Cave610 Cave612 Devil702 Devil704 Devil705 Devil708 Devil709 Devil710 Devil711 "
    "Field507 Field509 Field511 Field512 Forest409 Jungle203 Jungle205 Jungle207 Jungle208 Jungle209 Jungle211 "
    "Jungle212 Undead101 Undead102 Undead103 Undead104 Undead106 Undead107 Undead110 Undead112";
// The third stage's additions are the fourteen kinds that open it, one row each, between 0 s and
// 65 s.
const std::string kStage3Extra =
    "Cave603 Devil706 Field504 Field505 Field506 Field508 Forest404 Ice802 Ice807 Ice808 Ice809 Ice810 Ice811 Sea305";

using Row = std::tuple<int, std::string, int>;

// What one stage's file must add up to. The ten perWindow sums together make total, so a changed
// row number has to be entered in both. The bosses and acrossRows lists must be written in sorted
// order, because the test sorts what it read but not these.
struct StageFigures {
  const char* stage;
  int rows;
  int total;
  int across;
  int bossRows;
  std::array<int, 10> perWindow;
  std::string names;
  std::vector<Row> bosses;
  std::vector<Row> acrossRows;
};

const std::vector<Row> kBosses1 = {{180, "Jungle209", 1}, {300, "Jungle209", 1}, {420, "Cave612", 1},
                                   {480, "Cave612", 1},   {600, "Devil711", 1},  {660, "Jungle211", 1},
                                   {720, "Devil711", 1},  {780, "Field511", 1},  {840, "Field512", 1},
                                   {900, "Jungle211", 1}, {960, "Field511", 1},  {1020, "Jungle212", 1},
                                   {1080, "Field512", 1}, {1140, "Undead112", 1}};
const std::vector<Row> kBosses23 = {{180, "Jungle209", 1},  {240, "Cave612", 1},    {300, "Jungle209", 1},
                                    {360, "Jungle209", 1},  {420, "Cave612", 1},    {480, "Jungle211", 1},
                                    {600, "Field511", 1},   {660, "Jungle211", 1},  {720, "Devil711", 1},
                                    {780, "Field512", 1},   {840, "Field512", 1},   {900, "Jungle212", 1},
                                    {960, "Jungle212", 1},  {1020, "Undead112", 1}, {1080, "Undead110", 1},
                                    {1140, "Undead110", 1}};
const std::vector<Row> kAcross1 = {{56, "Undead101", 15},  {116, "Undead101", 15}, {165, "Undead101", 15},
                                   {200, "Undead101", 25}, {425, "Undead101", 20}, {615, "Jungle208", 20}};
// The row at 850 s stands twice on purpose: the file has two identical entries, and a list, unlike
// a set, keeps both.
const std::vector<Row> kAcross3 = {
    {116, "Jungle203", 30}, {165, "Undead101", 25}, {185, "Undead101", 20}, {200, "Jungle208", 35},
    {370, "Jungle208", 20}, {380, "Jungle208", 20}, {425, "Jungle208", 20}, {465, "Devil710", 15},
    {575, "Jungle203", 30}, {585, "Jungle208", 30}, {615, "Jungle208", 20}, {850, "Devil710", 35},
    {850, "Devil710", 35},  {975, "Devil710", 35},  {1027, "Devil710", 35}, {1070, "Devil710", 35},
    {1150, "Devil710", 35}, {1180, "Devil710", 35}};

// Puts the row in front without sorting, so it must come before the rest: 56 s ahead of 116 s in
// its one use. The list is taken by value, which leaves kAcross3 as it was for the third stage.
std::vector<Row> WithFirst(Row first, std::vector<Row> rest) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

// Has to stay below the names and row lists it copies, as globals of one file are initialised from
// top to bottom. The second and third stages differ in their first window alone, 503 against 403,
// which is the whole gap between 7959 and 7859.
const StageFigures kFigures[] = {
    {"Stage1", 341, 6543, 6, 14, {209, 309, 351, 461, 589, 559, 602, 705, 1008, 1750}, kStage1Names, kBosses1, kAcross1},
    {"Stage2", 361, 7959, 19, 16, {503, 490, 502, 687, 709, 540, 627, 918, 1088, 1895}, kStage2Names, kBosses23,
     WithFirst({56, "Cave604", 15}, kAcross3)},
    {"Stage3", 355, 7859, 18, 16, {403, 490, 502, 687, 709, 540, 627, 918, 1088, 1895},
     kStage2Names + " " + kStage3Extra, kBosses23, kAcross3},
};

class StageSchedule : public ::testing::TestWithParam<StageFigures> {};

TEST_P(StageSchedule, HasTheStagesFigures) {
  const StageFigures& f = GetParam();
  const std::vector<SpawnData> rows = ReadStage(f.stage);
  EXPECT_EQ(static_cast<int>(rows.size()), f.rows);
  EXPECT_EQ(EnemySpawner::Total(rows), f.total);

  std::array<int, 10> perWindow{};
  std::vector<Row> bosses, across;
  std::set<std::string> names;
  for (const SpawnData& d : rows) {
    // The two time bounds also keep the window index inside the array: 1198 / 120 is cut to 9, the
    // last of ten slots, while 1200 would give 10. They are ASSERTs so that a bad row ends the
    // test before it is used as an index.
    ASSERT_GE(d.time, 0) << f.stage;
    ASSERT_LT(d.time, 1200) << f.stage << ": everything falls due before the clear";
    ASSERT_GT(d.number, 0);
    // Windows are [0, 120), [120, 240), ...: an entry at 240 s counts for 240-360.
    perWindow[static_cast<size_t>(d.time / 120)] += d.number;
    names.insert(d.name);
    const Row r{static_cast<int>(d.time), d.name, d.number};
    if (d.isBoss) {
      EXPECT_EQ(d.kind, Destination::Player) << "boss rows spawn around the player";
      bosses.push_back(r);
    }
    if (d.kind == Destination::Across) across.push_back(r);
  }
  EXPECT_EQ(static_cast<int>(across.size()), f.across);
  EXPECT_EQ(static_cast<int>(bosses.size()), f.bossRows);
  EXPECT_EQ(perWindow, f.perWindow);
  EXPECT_EQ(names, Names(f.names));
  // Sorted by time, then name, then number, so the order of rows within the file doesn't affect
  // the comparison.
  std::sort(bosses.begin(), bosses.end());
  std::sort(across.begin(), across.end());
  EXPECT_EQ(bosses, f.bosses);
  EXPECT_EQ(across, f.acrossRows);
  EXPECT_EQ(rows.back().time, 1198);
}

// The prefix makes this suite Stages/StageSchedule, which keeps it apart from the plain TESTs
// named StageSchedule; googletest rejects one suite with two fixture classes.
INSTANTIATE_TEST_SUITE_P(Stages, StageSchedule, ::testing::ValuesIn(kFigures),
                         [](const auto& info) { return std::string(info.param.stage); });

// Stops at the end of the schedule, so one that is too short gives a shorter list and a failed
// comparison, not a read past the end.
std::vector<Row> Rows(const std::vector<SpawnData>& rows, size_t from, size_t count) {
  std::vector<Row> out;
  for (size_t i = from; i < from + count && i < rows.size(); ++i) {
    out.emplace_back(static_cast<int>(rows[i].time), rows[i].name, rows[i].number);
  }
  return out;
}

TEST(StageSchedule, OpeningAndClosingRows) {
  const std::vector<SpawnData> s1 = ReadStage("Stage1");
  const std::vector<SpawnData> s2 = ReadStage("Stage2");
  const std::vector<SpawnData> s3 = ReadStage("Stage3");
  const std::vector<Row> open1 = {{0, "Undead102", 5},  {5, "Undead102", 5},  {10, "Undead102", 5},
                                  {15, "Undead102", 5}, {20, "Undead102", 5}, {25, "Undead102", 5},
                                  {30, "Undead102", 5}, {41, "Undead102", 10}, {42, "Undead103", 5},
                                  {45, "Cave604", 8}};
  EXPECT_EQ(Rows(s1, 0, open1.size()), open1);
  const std::vector<Row> open2 = {{0, "Undead102", 15},  {5, "Undead102", 15},  {10, "Undead102", 15},
                                  {15, "Undead102", 15}, {20, "Undead102", 15}, {25, "Undead102", 15},
                                  {30, "Cave604", 15}};
  EXPECT_EQ(Rows(s2, 0, open2.size()), open2);
  const std::vector<Row> open3 = {{0, "Cave603", 15},  {5, "Devil706", 15},  {10, "Field504", 15},
                                  {15, "Field505", 15}, {20, "Field506", 15}, {25, "Field508", 15},
                                  {30, "Forest404", 15}, {41, "Ice802", 15},  {42, "Ice807", 15},
                                  {45, "Ice808", 18},   {50, "Ice809", 10},   {56, "Ice810", 15},
                                  {60, "Ice811", 15},   {65, "Sea305", 15}};
  EXPECT_EQ(Rows(s3, 0, open3.size()), open3);

  const std::vector<Row> close1 = {{1190, "Field511", 54}, {1192, "Field511", 40}, {1195, "Field511", 35},
                                   {1197, "Field511", 40}, {1198, "Devil711", 30}};
  EXPECT_EQ(Rows(s1, s1.size() - 5, 5), close1);
  std::vector<Row> close2 = close1;
  close2.back() = {1198, "Undead112", 30};
  EXPECT_EQ(Rows(s2, s2.size() - 5, 5), close2);
  EXPECT_EQ(Rows(s3, s3.size() - 5, 5), close2);
  // Field511 and Devil711 do appear as bosses earlier in the stage, so the flag is checked here
  // and not the name.
  for (size_t i = s1.size() - 5; i < s1.size(); ++i) EXPECT_FALSE(s1[i].isBoss) << "the last swarm is no boss";
}

// Compares five fields of each row, in file order, so a change to one stage after 80 s must be
// made in the other too.
TEST(StageSchedule, ThirdStageIsTheSecondFromEightySecondsOn) {
  const std::vector<SpawnData> s2 = ReadStage("Stage2");
  const std::vector<SpawnData> s3 = ReadStage("Stage3");
  auto from80 = [](const std::vector<SpawnData>& rows) {
    std::vector<std::tuple<float, std::string, int, Destination, bool>> out;
    for (const SpawnData& d : rows) {
      if (d.time >= 80) out.emplace_back(d.time, d.name, d.number, d.kind, d.isBoss);
    }
    return out;
  };
  EXPECT_EQ(from80(s2), from80(s3));
}

// ---- the stage component ----

class StageComponent : public core_test::RunTest {};

// Adding the component loads nothing; its first update reads the 361 rows and logs their sum, the
// same figures as in the Stage2 entry above.
TEST_F(StageComponent, WritesItsTotalWhenFirstUpdated) {
  tw::LogCapture log;
  tw::GameObject* o = tw::World::Get().Create("Stage");
  Stage2* s = o->AddComponent<Stage2>();
  EXPECT_TRUE(s->spawnData.empty());
  Frames(1);
  EXPECT_EQ(s->spawnData.size(), 361u);
  EXPECT_TRUE(log.HasDebug("monsters 7959\n"));
}

// An entry is due when previousTime < time < now. The start value of -1 lets the 0 s entry pass
// the lower bound. No frame is run here, so the clock values passed in are the only ones the stage
// sees.
TEST_F(StageComponent, EntriesFallDueStrictlyBetweenTwoQueriesOnce) {
  Stage2* s = tw::World::Get().Create("Stage")->AddComponent<Stage2>();
  EXPECT_EQ(s->previousTime, -1);
  // The first frame's clock is above 0, so the 0 s entries are due at once.
  const std::vector<SpawnData> first = s->GetSpawns(1.0f / 60);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].time, 0);
  EXPECT_EQ(s->previousTime, 1.0f / 60);
  EXPECT_TRUE(s->GetSpawns(849.9f).size() > 100);
  // At exactly 850 s the upper bound shuts the two rows out, and this empty query must leave them
  // pending, or the next one at 850.02 s would miss them.
  EXPECT_TRUE(s->GetSpawns(850.0f).empty()) << "not yet at exactly 850 s";
  const std::vector<SpawnData> at850 = s->GetSpawns(850.02f);
  ASSERT_EQ(at850.size(), 2u) << "the two identical sweeping rows";
  for (const SpawnData& d : at850) {
    EXPECT_EQ(d.name, "Devil710");
    EXPECT_EQ(d.kind, Destination::Across);
  }
  EXPECT_TRUE(s->GetSpawns(850.04f).empty()) << "once";
  // A clock that lands exactly on an entry's time does not lose it: it is due at the next one.
  s->previousTime = 974;
  EXPECT_TRUE(s->GetSpawns(975.0f).empty());
  const std::vector<SpawnData> at975 = s->GetSpawns(975.02f);
  ASSERT_EQ(at975.size(), 1u);
  EXPECT_EQ(at975[0].time, 975);
  // Set back by hand from 975 s, which makes entries due again that were passed over: the stage's
  // place in the list follows previousTime.
  s->previousTime = 850.04f;
  // A clock that jumps over several entries gets all of them in list order.
  const std::vector<SpawnData> jump = s->GetSpawns(870.0f);
  EXPECT_GT(jump.size(), 2u);
  for (const SpawnData& d : jump) {
    EXPECT_GT(d.time, 850.04f);
    EXPECT_LT(d.time, 870.0f);
  }
}

// Rows are numbered with the header as row 1, so B with its number "x" is row 3 and C with the
// unknown kind is row 4. A bad row is dropped alone: D after them is still read, with its fraction
// of a second kept.
TEST(StageScheduleReader, SkipsIncompleteRowsWithAnError) {
  tw::LogCapture log;
  const std::vector<SpawnData> rows = EnemySpawner::ParseSchedule(
      "Time,Name,Number,Kind,IsBoss\n1,A,5,Player,0\n2,B,x,Player,0\n3,C,4,Sideways,0\n4.5,D,1,Across,1\n", "Test");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].time, 4.5f);
  EXPECT_EQ(rows[1].kind, Destination::Across);
  EXPECT_TRUE(rows[1].isBoss);
  EXPECT_TRUE(log.HasError("schedule Test: row 3"));
  EXPECT_TRUE(log.HasError("schedule Test: row 4"));
}

}  // namespace
