#include "engine/services/GameServices.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace tw {
namespace {

class GameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Engine::SetPlatform(&platform_);
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-services-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override {
    Engine::Reset();
    std::filesystem::remove_all(dir_);
  }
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

TEST_F(GameServicesTest, SignInIsRememberedAndCanBeRefused) {
  {
    LocalGameServices s = Make();
    s.Initialize();
    EXPECT_FALSE(s.IsInitialized());  // never signed in
    s.ManagedInitialize(nullptr);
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

TEST_F(GameServicesTest, SavedGameNamesCannotLeaveTheFolder) {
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
