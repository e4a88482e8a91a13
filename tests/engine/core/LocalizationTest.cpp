/*
 * Feeds small CSV texts and folders of files to the localization store and checks what lookups
 * return, then checks the log capture these tests rely on. The store is shared by the whole
 * process, so the fixture empties it and selects English before and after each test. Tests that
 * provoke errors turn off logging to stderr, capture the messages, and turn it on again before
 * checking them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"

namespace tw {
namespace {

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Localization::Clear();
    Localization::SetLanguage("English");
  }
  void TearDown() override {
    Localization::Clear();
    Localization::SetLanguage("English");
  }
};

TEST_F(LocalizationTest, MissingTextShowsTheEnglishAndMissingTermShowsTheTerm) {
  Localization::LoadText("Term,English,German\nStart,Start,Los\nOnlyEnglish,Hello,\n");
  EXPECT_EQ(Localization::Get("Start"), "Start");
  EXPECT_EQ(Localization::Get("Nope"), "Nope");
  EXPECT_FALSE(Localization::Has("Nope"));
  Localization::SetLanguage("German");
  EXPECT_EQ(Localization::Get("Start"), "Los");
  EXPECT_EQ(Localization::Get("OnlyEnglish"), "Hello");
  // No table has a column of this name, so every lookup falls back to the English text.
  Localization::SetLanguage("Klingon");
  EXPECT_EQ(Localization::Get("Start"), "Start");
}

TEST_F(LocalizationTest, ReadsQuotedCellsLineBreaksAndByteOrderMark) {
  // The byte order mark must be dropped, or the first header cell would not read as Term. Inside
  // quotes, a comma and a line break belong to the cell and a doubled quote stands for one. The
  // blank row is passed over, and the last row counts without a line end.
  Localization::LoadText(
      "\xEF\xBB\xBFTerm,English\r\n"
      "Comma,\"One, two\"\r\n"
      "Quote,\"Say \"\"hi\"\"\"\r\n"
      "Lines,\"first\nsecond\"\r\n"
      "\r\n"
      "Last,End");
  EXPECT_EQ(Localization::Get("Comma"), "One, two");
  EXPECT_EQ(Localization::Get("Quote"), "Say \"hi\"");
  EXPECT_EQ(Localization::Get("Lines"), "first\nsecond");
  EXPECT_EQ(Localization::Get("Last"), "End");
}

TEST_F(LocalizationTest, LaterTablesOverrideAndAddAndBadHeadersAreLogged) {
  Localization::LoadText("Term,English\nA,old\nB,bee\n");
  Localization::LoadText("Term,English\nA,new\nC,sea\n");
  EXPECT_EQ(Localization::Get("A"), "new");
  EXPECT_EQ(Localization::Get("B"), "bee");
  EXPECT_EQ(Localization::Get("C"), "sea");
  SetErrorLogToStderr(false);
  LogCapture log;
  // The first header cell must be Term. With Key the whole table is refused, so D is not stored,
  // and the error carries the name given here.
  Localization::LoadText("Key,English\nD,dee\n", "broken.csv");
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("broken.csv"));
  EXPECT_FALSE(Localization::Has("D"));
}

TEST_F(LocalizationTest, LoadsEveryTableOfAFolderInNameOrder) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tw_loc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Written before a.csv, so creation order differs from name order: a.csv must load first for X
  // to end as "from b".
  std::ofstream(dir / "b.csv") << "Term,English\nX,from b\n";
  std::ofstream(dir / "a.csv") << "Term,English\nX,from a\nY,why\n";
  std::ofstream(dir / "notes.txt") << "Term,English\nZ,zed\n";
  Localization::LoadFolder(dir.string());
  EXPECT_EQ(Localization::Get("X"), "from b");
  EXPECT_EQ(Localization::Get("Y"), "why");
  EXPECT_FALSE(Localization::Has("Z"));
  fs::remove_all(dir);
}

TEST_F(LocalizationTest, AnUnclosedQuoteCostsOnlyItsOwnRow) {
  SetErrorLogToStderr(false);
  LogCapture log;
  Localization::LoadText("\xEF\xBB\xBFTerm,English\nA,\"ay, over\ntwo lines\"\nB,\"bee\nC,sea\n\"D\",\"dee\"\n",
                         "terms.csv");
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("terms.csv: line 4")) << log.Errors();
  EXPECT_EQ(Localization::Get("A"), "ay, over\ntwo lines");
  EXPECT_FALSE(Localization::Has("B"));
  EXPECT_EQ(Localization::Get("C"), "sea");
  EXPECT_EQ(Localization::Get("D"), "dee");
}

TEST_F(LocalizationTest, AFifoAmongTheTablesIsSkippedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tw_loc_fifo_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.csv") << "Term,English\nX,ex\n";
  // The name ends like a table's, so only the kind of file can rule it out.
  ASSERT_EQ(::mkfifo((dir / "b.csv").c_str(), 0600), 0);
  SetErrorLogToStderr(false);
  LogCapture log;
  Localization::LoadFolder(dir.string());  // would wait for a writer for ever
  SetErrorLogToStderr(true);
  EXPECT_TRUE(log.HasError("b.csv")) << log.Errors();
  EXPECT_EQ(Localization::Get("X"), "ex");
  fs::remove_all(dir);
}

TEST(LogTest, CapturesNestAndSeeTheirOwnLinesOnly) {
  SetErrorLogToStderr(false);
  LogCapture outer;
  LogError("first");
  {
    LogCapture inner;
    LogError("second");
    LogDebug("debug line");
    EXPECT_FALSE(inner.HasError("first"));
    EXPECT_TRUE(inner.HasError("second"));
    EXPECT_TRUE(inner.HasDebug("debug line"));
  }
  LogError("third");
  SetErrorLogToStderr(true);
  // The outer capture also received what was logged while the inner one was open.
  EXPECT_EQ(outer.Errors(), "first\nsecond\nthird\n");
  EXPECT_EQ(outer.Debug(), "debug line\n");
  outer.Clear();
  EXPECT_TRUE(outer.Errors().empty());
}

}  // namespace
}  // namespace tw
