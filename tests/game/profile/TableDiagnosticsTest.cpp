// Data tables edited by hand: a byte order mark changes nothing, and every table, column or cell
// the game cannot use is one log line naming the file, the row and the column.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/achievements/AchievementData.h"
#include "game/enemies/EnemySpawner.h"
#include "game/profile/CSVReader.h"

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

// A byte order mark left in place would stick to "Android Key", the first column. A table without
// that column is refused whole, so the count would be 0 instead of 2.
const std::string kAchievements =
    "Android Key,Text,Description,Hidden,Constant,Gold,Icon\n"
    "X1,One,Do one.,,achievement_one,120,UI/Coin\n"
    "X2,Two,Do two.,,achievement_two,30,UI/Coin\n";
// The header is row 1 and the two waves are rows 2 and 3, so a line that a case appends is row 4.
// The closing newline must stay, or the appended text would run into the Ghost row.
const std::string kSchedule =
    "Time,Name,Number,Kind,IsBoss\n"
    "0,Bat,5,Player,0\n"
    "5,Ghost,2,Across,1\n";

size_t Achievements(const std::string& text) {
  AchievementData data;
  data.Load(text);
  return data.data.size();
}

// "Stage9" is only the label that the log lines must repeat. The callback decides which enemies
// exist, and it knows just the two names in kSchedule, so "Dragon" is refused.
size_t ScheduleRows(const std::string& text) {
  return EnemySpawner::ParseSchedule(text, "Stage9", [](std::string_view name) {
           return name == "Bat" || name == "Ghost";
         }).size();
}

TEST(Tables, AByteOrderMarkIsNotPartOfTheFirstColumnName) {
  // The explicit std::string is needed here because two character pointers cannot be added; below,
  // the right-hand side already is a string.
  const CSVObject table = CSVReader::Read(std::string(kBom) + "Code,Name\nMoor,The Moor\n");
  ASSERT_FALSE(table.columns.empty());
  EXPECT_EQ(table.columns[0], "Code");
  EXPECT_NE(table.GetDictByCode("Code", "Moor"), nullptr);

  tw::LogCapture log;
  EXPECT_EQ(Achievements(kBom + kAchievements), 2u);
  EXPECT_EQ(ScheduleRows(kBom + kSchedule), 2u);
  EXPECT_EQ(log.Errors(), "");
}

struct TableCase {
  const char* name;
  std::function<size_t(const std::string&)> read;
  std::string text;
  // Tells a dropped row from a repaired one: the reward "lots" keeps both achievements, while a
  // bad schedule line leaves only the two good rows.
  size_t rowsKept;
  std::string says;  // the one log line names this
};

TEST(Tables, WhatCannotBeUsedIsOneLogLineWithFileRowAndColumn) {
  // In the blank line case the schedule fills rows 1 to 3 and the empty lines are 4 and 5, so the
  // bad Kind is reported in row 6, where an editor shows it.
  const std::vector<TableCase> cases = {
      {"empty achievements", Achievements, "", 0, "Achievement: the table has no rows"},
      {"achievements without rows", Achievements, "Android Key,Text,Constant,Gold\n", 0,
       "Achievement: the table has no rows"},
      {"achievements without identifiers", Achievements, "Key,Text,Constant\nX1,One,achievement_one\n", 0,
       "Achievement: no column \"Android Key\""},
      {"reward that is no number", Achievements,
       "Android Key,Text,Constant,Gold\nX1,One,achievement_one,lots\nX2,Two,achievement_two,5\n", 2,
       "Achievement: row 2, column \"Gold\": \"lots\" is not a number"},
      {"negative reward", Achievements, "Android Key,Text,Constant,Gold\nX1,One,achievement_one,-50\n", 1,
       "Achievement: row 2, column \"Gold\": a reward cannot be negative"},
      {"empty schedule", ScheduleRows, "", 0, "schedule Stage9: the table has no rows"},
      {"schedule without a column", ScheduleRows, "Time,Name,Kind,IsBoss\n0,Bat,Player,0\n", 0,
       "schedule Stage9: no column \"Number\""},
      {"unknown enemy", ScheduleRows, kSchedule + "9,Dragon,1,Player,0\n", 2,
       "schedule Stage9: row 4, column \"Name\": no enemy \"Dragon\""},
      {"time that is no number", ScheduleRows, kSchedule + "soon,Bat,1,Player,0\n", 2,
       "schedule Stage9: row 4, column \"Time\": \"soon\""},
      {"count beyond the pool", ScheduleRows, kSchedule + "9,Bat,2000000000,Player,0\n", 2,
       "schedule Stage9: row 4, column \"Number\""},
      {"negative count", ScheduleRows, kSchedule + "9,Bat,-3,Player,0\n", 2, "row 4, column \"Number\""},
      {"row numbers count blank lines", ScheduleRows, kSchedule + "\n\n9,Bat,1,Sideways,0\n", 2,
       "schedule Stage9: row 6, column \"Kind\""},
  };
  // The errors are provoked on purpose, so they are kept off the test output. The checks in the
  // loop are EXPECT, which do not return, so the switch back after it is reached even when a case
  // fails.
  tw::SetErrorLogToStderr(false);
  for (const TableCase& c : cases) {
    // A capture for each case keeps the count below from including the lines of earlier cases.
    tw::LogCapture log;
    EXPECT_EQ(c.read(c.text), c.rowsKept) << c.name << ": " << log.Errors();
    // Finding the text would still pass if further complaints came with it, so the newlines are
    // counted as well.
    EXPECT_TRUE(log.HasError(c.says)) << c.name << ": " << log.Errors();
    EXPECT_EQ(std::count(log.Errors().begin(), log.Errors().end(), '\n'), 1) << c.name << ": " << log.Errors();
  }
  tw::SetErrorLogToStderr(true);
}

}  // namespace
