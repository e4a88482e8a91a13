// The daily run: its day, its pick, its one counting attempt, and a stat sheet the shop leaves alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/profile/DataManager.h"
#include "game/run/DailyRun.h"
#include "game/run/GameManager.h"
#include "tests/TestFolders.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty profile folder, so no attempt or upgrade from elsewhere counts. The
// preferences are closed before their folder is removed.
class DailyRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Engine::Reset();
    dir_ = tw::test::FreshTestFolder("tw-daily");
    tw::PlayerPrefs::Open(dir_);
    tw::test::UseShippedAssets();
  }
  void TearDown() override {
    // Select leaves the day set; clearing it keeps the daily run from reaching a later test.
    DataManager::Instance().dailyDate.clear();
    tw::Engine::Reset();
    tw::PlayerPrefs::Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// The pairs sit on the edges of the rule: 2028 is a leap year and 2027 is not, 2000 is the first
// year taken, and the form must be exactly four, two and two digits.
TEST_F(DailyRunTest, OnlyDaysOfTheCalendarAreDays) {
  for (const char* day : {"2027-01-04", "2000-01-01", "2999-12-31", "2028-02-29"}) EXPECT_TRUE(DailyRun::ValidDate(day)) << day;
  for (const char* day : {"2027-02-29", "2027-13-01", "2027-00-10", "1999-12-31", "2027-1-4", "20270104", "", "2027-01-04x",
                          "abcd-ef-gh"}) {
    EXPECT_FALSE(DailyRun::ValidDate(day)) << day;
  }
  EXPECT_TRUE(DailyRun::ValidDate(DailyRun::Today()));
}

TEST_F(DailyRunTest, TheDayAloneChoosesTheSeedTheCharacterAndTheMap) {
  EXPECT_EQ(DailyRun::Seed("2027-01-04"), DailyRun::Seed("2027-01-04"));
  std::set<uint64_t> seeds;
  std::set<std::string> pairs;
  // 28 days are the whole of February 2027; the day is padded because a single digit is not a
  // valid date.
  for (int d = 1; d <= 28; ++d) {
    const std::string day = "2027-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
    seeds.insert(DailyRun::Seed(day));
    const auto pick = DailyRun::PickFor(day);
    ASSERT_TRUE(pick.has_value());
    const auto again = DailyRun::PickFor(day);
    EXPECT_EQ(pick->character, again->character);
    EXPECT_EQ(pick->map, again->map);
    pairs.insert(pick->character + "/" + pick->map);
  }
  // As many seeds as days means that no two days share one.
  EXPECT_EQ(seeds.size(), 28u);
  EXPECT_GT(pairs.size(), 8u) << "a month of days plays many characters and maps";
}

TEST_F(DailyRunTest, TheFirstAttemptOfADayCountsAndLaterOnesArePractice) {
  EXPECT_TRUE(DailyRun::AttemptCounts("2027-01-04"));
  ASSERT_TRUE(DailyRun::TakeAttempt("2027-01-04"));
  EXPECT_FALSE(DailyRun::AttemptCounts("2027-01-04"));
  // It is kept in the profile, across a restart.
  tw::PlayerPrefs::Close();
  // Opening the same folder again must bring the attempt back from disk, not from memory.
  tw::PlayerPrefs::Open(dir_);
  EXPECT_FALSE(DailyRun::AttemptCounts("2027-01-04"));
  EXPECT_TRUE(DailyRun::AttemptCounts("2027-01-05"));
}

TEST_F(DailyRunTest, TheDailyRunIsPlayedWithoutTheShopsUpgrades) {
  DataManager& dm = DataManager::Instance();
  dm.SetUpgrade(static_cast<int>(DataManager::UpgradeName::Deal), 3);
  dm.SetUpgrade(static_cast<int>(DataManager::UpgradeName::MaxHP), 2);
  // Read before Select to show that the shop's level does apply outside a daily run; the zeros
  // further down then come from the daily run.
  EXPECT_EQ(GameManager::UpgradeLevel(DataManager::UpgradeName::Deal), 3);
  ASSERT_TRUE(DailyRun::Select("2027-01-04", true));
  const auto pick = DailyRun::PickFor("2027-01-04");
  EXPECT_EQ(dm.selectedCharacter, pick->character);
  EXPECT_EQ(dm.selectedMap, pick->map);
  EXPECT_FALSE(dm.mapIsHard);
  EXPECT_EQ(dm.dailyDate, "2027-01-04");
  EXPECT_TRUE(dm.dailyCounts);
  EXPECT_EQ(GameManager::UpgradeLevel(DataManager::UpgradeName::Deal), 0);
  EXPECT_EQ(GameManager::UpgradeLevel(DataManager::UpgradeName::MaxHP), 0);
  // February has no 30th, so Select must refuse before it touches the day already chosen.
  EXPECT_FALSE(DailyRun::Select("2027-02-30", true));
  EXPECT_EQ(dm.dailyDate, "2027-01-04") << "a day that is none changes nothing";
}

}  // namespace
