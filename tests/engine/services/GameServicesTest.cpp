/*
 * Exercises LocalGameServices on a temporary folder: sign-in, achievements and saved games, first
 * in ordinary use and then with a damaged or unreadable services.json. Requests take callbacks
 * that are answered during a later Engine::Frame, so a test makes a request, steps a frame and
 * then checks what the callback stored. State that has to outlast one object lives in the folder,
 * which lets a second object built on it stand for a restart of the game.
 */
#include "engine/services/GameServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace tw {
namespace {

class GameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Engine::SetPlatform(&platform_);
    // The process id and the test name together keep test runs in parallel processes out of each
    // other's folders. Clearing the folder first removes what an earlier process with the same id
    // may have left.
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-services-" + std::to_string(::getpid()) + "-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    Engine::Reset();
    std::filesystem::remove_all(dir_);
  }
  // Calling this twice in one test gives two objects over the same folder, the second seeing what
  // the first recorded. The catalogue has two entries, and tests rely on "ach_a" being listed
  // before "ach_b".
  LocalGameServices Make() {
    LocalGameServices s(dir_);
    s.SetCatalogue({{"ach_a", "First Steps"}, {"ach_b", "Survivor"}});
    return s;
  }

  HeadlessPlatform platform_;
  std::filesystem::path dir_;
};

TEST_F(GameServicesTest, CompletionsArriveOnALaterFrame) {
  LocalGameServices s = Make();
  bool answered = false;
  s.ManagedInitialize([&](bool ok) {
    answered = true;
    EXPECT_TRUE(ok);
  });
  EXPECT_FALSE(answered);
  Engine::Frame();
  EXPECT_TRUE(answered);
}

// The inner scope destroys the first object before another opens the folder, so the sign-in can
// only come from disk. Signing out before the last part matters too: otherwise the refused object
// could find a remembered sign-in.
TEST_F(GameServicesTest, SignInIsRememberedAndCanBeRefused) {
  {
    LocalGameServices s = Make();
    s.Initialize();
    EXPECT_FALSE(s.IsInitialized());  // never signed in
    s.ManagedInitialize(nullptr);
    // The signed-in state changes within the call; the frame is needed for the callback alone.
    EXPECT_TRUE(s.IsInitialized());
  }
  LocalGameServices again = Make();
  again.Initialize();
  EXPECT_TRUE(again.IsInitialized());
  again.SignOut();
  LocalGameServices refused = Make();
  refused.SetAvailable(false);
  refused.ManagedInitialize(nullptr);
  EXPECT_FALSE(refused.IsInitialized());
}

TEST_F(GameServicesTest, ReportingRecordsTheAchievementAndNotifiesOnce) {
  LocalGameServices s = Make();
  std::vector<std::string> notices;
  s.SetNotifier([&](const std::string& m) { notices.push_back(m); });
  s.ManagedInitialize(nullptr);
  int oks = 0;
  s.ReportProgress("ach_b", 100, [&](bool ok) { oks += ok; });
  // Repeating a finished achievement still succeeds, so oks reaches 2 while the notifier has run
  // once.
  s.ReportProgress("ach_b", 100, [&](bool ok) { oks += ok; });
  Engine::Frame();
  EXPECT_EQ(oks, 2);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Survivor"), std::string::npos);

  std::vector<ServiceAchievement> got;
  s.LoadAchievements([&](std::vector<ServiceAchievement> list) { got = std::move(list); });
  Engine::Frame();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, "ach_a");
  EXPECT_FALSE(got[0].completed);
  EXPECT_TRUE(got[1].completed);
}

TEST_F(GameServicesTest, ReportingWhileSignedOutFails) {
  LocalGameServices s = Make();
  bool result = true;
  s.ReportProgress("ach_a", 100, [&](bool ok) { result = ok; });
  Engine::Frame();
  EXPECT_FALSE(result);
}

TEST_F(GameServicesTest, SavedGameRoundTripAndModificationTime) {
  LocalGameServices s = Make();
  s.ManagedInitialize(nullptr);
  SavedGameHandle h;
  std::string err = "unset";
  s.OpenSavedGame("Slot1", [&](SavedGameHandle got, std::string e) { h = got; err = e; });
  Engine::Frame();
  ASSERT_EQ(err, "");
  ASSERT_TRUE(h.isOpen);
  // A slot that has never been written opens without error and has a modification time of 0.
  EXPECT_EQ(h.modifiedTicks, 0);

  s.WriteSavedGame(h, {'a', 'b', 'c'}, [&](SavedGameHandle got, std::string e) { h = got; err = e; });
  Engine::Frame();
  ASSERT_EQ(err, "");
  EXPECT_GT(h.modifiedTicks, 630000000000000000LL);  // after the year 2000 in 100-ns ticks

  std::vector<uint8_t> data;
  s.ReadSavedGame(h, [&](SavedGameHandle, std::vector<uint8_t> d, std::string e) { data = d; err = e; });
  Engine::Frame();
  EXPECT_EQ(err, "");
  EXPECT_EQ(data, (std::vector<uint8_t>{'a', 'b', 'c'}));
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Signs in, reports "ach_a", writes "Slot1" and lists the achievements: every step of the
// stand-in that reads the record. Returns what the list said of "ach_a" and "ach_b".
std::pair<bool, bool> PlayThrough(LocalGameServices& s) {
  s.ManagedInitialize(nullptr);
  s.ReportProgress("ach_a", 100, nullptr);
  SavedGameHandle h;
  s.OpenSavedGame("Slot1", [&](SavedGameHandle got, std::string) { h = got; });
  // The callback fills h during this frame. Without it the write below would get a default handle
  // instead of the opened one.
  Engine::Frame();
  s.WriteSavedGame(h, {'x'}, nullptr);
  std::vector<ServiceAchievement> list;
  s.LoadAchievements([&](std::vector<ServiceAchievement> got) { list = std::move(got); });
  Engine::Frame();
  std::pair<bool, bool> unlocked{false, false};
  for (const ServiceAchievement& a : list) {
    if (a.id == "ach_a") unlocked.first = a.completed;
    if (a.id == "ach_b") unlocked.second = a.completed;
  }
  return unlocked;
}

TEST_F(GameServicesTest, ARecordWithValuesOfTheWrongTypeIsReadAsFarAsItCanBe) {
  // Each record is valid JSON whose fields have unexpected types. In the third, for example,
  // "ach_b" holds the string "yes" instead of a boolean, so it must count as not completed, while
  // "ach_a" is completed by the report in PlayThrough.
  const std::vector<std::string> records = {
      R"({"signedIn": "yes"})",
      R"({"signedIn": true, "achievements": ["ach_b"]})",
      R"({"signedIn": true, "achievements": {"ach_b": "yes"}})",
      R"({"signedIn": 1, "saves": [1, 2]})",
      R"({"signedIn": true, "saves": {"Slot1": "yesterday"}})",
      R"({"saves": {"Slot1": 1.5e300}})",
  };
  SetErrorLogToStderr(false);
  for (const std::string& record : records) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The temporary stream is destroyed at the end of the statement, which flushes the record to
    // disk before the object below is made.
    std::ofstream(dir_ / "services.json") << record;
    LocalGameServices s = Make();
    s.Initialize();
    const auto [a, b] = PlayThrough(s);
    EXPECT_TRUE(a) << record;
    EXPECT_FALSE(b) << record;
    EXPECT_TRUE(s.IsInitialized()) << record;
  }
  SetErrorLogToStderr(true);
}

TEST_F(GameServicesTest, ADamagedRecordIsKeptAsideAndOneThatCannotBeReadIsNeverOverwritten) {
  SetErrorLogToStderr(false);
  // Three kinds of damage: JSON cut off in the middle, valid JSON with an array where an object
  // belongs, and 100000 nested brackets, which could exhaust the stack of a recursive parser.
  for (const std::string& damaged : {std::string("{\"signedIn\": tru"), std::string("[1, 2]"), std::string(100000, '[')}) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "services.json") << damaged;
    // A new capture for each round, so that an error logged for the previous record cannot satisfy
    // the check.
    LogCapture log;
    LocalGameServices s = Make();
    EXPECT_TRUE(PlayThrough(s).first);
    EXPECT_TRUE(log.HasError("moved it to")) << log.Errors();
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      // Searching with rfind from position 0 tests for a prefix, as the rest of the name varies.
      // The copy must match the damaged text byte for byte.
      if (e.path().filename().string().rfind("services.json.corrupt-", 0) == 0) kept = ReadAll(e.path()) == damaged;
    }
    EXPECT_TRUE(kept);
  }

  // A record that is there but cannot be read (here a FIFO, which would also block a plain read)
  // is left alone: nothing is recorded over it.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  ASSERT_EQ(::mkfifo((dir_ / "services.json").c_str(), 0600), 0);
  LocalGameServices s = Make();
  std::string err;
  s.ManagedInitialize(nullptr);
  // The handle is filled in by hand because sign-in fails here and OpenSavedGame would give back
  // no open one. The write is thereby really attempted against the unreadable record.
  SavedGameHandle h;
  h.name = "Slot1";
  h.isOpen = true;
  s.WriteSavedGame(h, {'x'}, [&](SavedGameHandle, std::string e) { err = e; });
  Engine::Frame();
  EXPECT_FALSE(s.IsInitialized());
  // Still a FIFO, so it was neither moved aside as damaged nor replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(dir_ / "services.json"));
  SetErrorLogToStderr(true);
}

TEST_F(GameServicesTest, SavedGameNamesCannotLeaveTheFolder) {
  // Besides path separators and parent folders, the empty name and any name with a dot are
  // refused.
  for (const char* name : {"../escape", "a/b", "", "dot.name"}) {
    EXPECT_FALSE(IsValidSavedGameName(name)) << name;
  }
  LocalGameServices s = Make();
  s.ManagedInitialize(nullptr);
  std::string err;
  SavedGameHandle h;
  s.OpenSavedGame("../escape", [&](SavedGameHandle got, std::string e) { h = got; err = e; });
  Engine::Frame();
  EXPECT_FALSE(err.empty());
  EXPECT_FALSE(h.isOpen);
}

TEST_F(GameServicesTest, OpeningWhileSignedOutReportsAnError) {
  LocalGameServices s = Make();
  std::string err;
  s.OpenSavedGame("Slot1", [&](SavedGameHandle, std::string e) { err = e; });
  Engine::Frame();
  EXPECT_FALSE(err.empty());
}

}  // namespace
}  // namespace tw
