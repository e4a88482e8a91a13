/*
 * Checks the player's profile end to end: gold, upgrades, unlocks, achievements, lifetime totals,
 * table lookups and per-weapon damage records. The tests drive DataManager against a real store on
 * disk and often read or write PlayerPrefs directly, so the stored keys are checked as well as the
 * return values. Relaunch() throws away the manager and whatever was not saved, which separates a
 * saved change from one held only in memory. The damage tests set the engine clock by hand, and
 * the last two tests fork processes that share one profile. The profile must be open before
 * DataManager::Instance() is first called.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <fstream>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime/Engine.h"
#include "tests/TestFolders.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "game/profile/CSVReader.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

namespace fs = std::filesystem;
using tw::PlayerPrefs;

// Each test gets its own profile folder; "relaunching" drops the world and reopens the store from
// disk, as a new start of the game would.
class DataManagerTest : public ::testing::Test {
 protected:
  // The store is opened before any test asks for the manager, because creating the manager already
  // reads the profile and writes the default unlocks. The unlocker records achievement identifiers
  // in reported_, in the order they are reported.
  void SetUp() override {
    tw::Engine::Reset();
    dir_ = tw::test::FreshTestFolder("tw-profile");
    PlayerPrefs::Open(dir_);
    tw::test::UseShippedAssets();
    DataManager::SetAchievementUnlocker([this](const std::string& id) { reported_.push_back(id); });
  }

  // The unlocker captures this fixture, so it is cleared before the fixture dies; otherwise a
  // later report would write into a destroyed vector. The store is closed before its folder is
  // deleted.
  void TearDown() override {
    tw::Engine::Reset();
    DataManager::SetAchievementUnlocker(nullptr);
    PlayerPrefs::Close();
    fs::remove_all(dir_);
  }

  // The manager is dropped with the world, so a reference taken before this call must not be used
  // after it. Use the returned one instead.
  DataManager& Relaunch() {
    tw::Engine::Reset();
    PlayerPrefs::Close();  // unsaved writes are lost here, as in a killed process
    PlayerPrefs::Open(dir_);
    return DataManager::Instance();
  }

  // The identifier the shipped achievement table gives an identifier constant.
  static std::string IdentifierOf(const std::string& constant) {
    // A missing table, row or column ends up as an empty string here, so a caller has to rule out
    // the empty result before it compares with it.
    const CSVObject table = CSVReader::Read(tw::Resources::LoadText("Achievement").value_or(""));
    const CSVRow* row = table.GetDictByCode("Constant", constant);
    return row != nullptr ? CSVObject::Text(*row, "Android Key").value_or("") : "";
  }

  fs::path dir_;
  std::vector<std::string> reported_;
};

// Codes from the Characters table that a new profile must have unlocked. A change to the game's
// default unlocks has to be repeated here.
const std::vector<std::string> kDefaultCharacters = {"Priestess", "Grandma", "AssassinBomber"};

TEST_F(DataManagerTest, FreshInstallationDefaults) {
  // Capturing starts before the first Instance() call so that errors logged while the manager is
  // being created are seen.
  tw::LogCapture log;
  DataManager& dm = DataManager::Instance();
  EXPECT_EQ(log.Errors(), "") << "the shipped tables resolve every achievement of the profile";
  EXPECT_EQ(dm.GetGold(), 0);
  // Upgrade numbers start at 1, not 0, and run up to 16.
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(dm.GetUpgrade(i), 0) << DataManager::GetUpgradeName(i);

  const CSVObject characters = CSVReader::Read(tw::Resources::LoadText("Characters").value_or(""));
  for (const CSVRow& row : characters.dict) {
    const std::string code = CSVObject::Text(row, "Code").value_or("");
    const bool byDefault = std::count(kDefaultCharacters.begin(), kDefaultCharacters.end(), code) > 0;
    // GetInt without a default gives 0 for a key that does not exist, so a locked character passes
    // whether its flag is 0 or absent.
    EXPECT_EQ(PlayerPrefs::GetInt("CHAR_UNLOCK" + code), byDefault ? 1 : 0) << code;
  }
  const CSVObject maps = CSVReader::Read(tw::Resources::LoadText("Maps").value_or(""));
  for (const CSVRow& row : maps.dict) {
    const std::string code = CSVObject::Text(row, "Code").value_or("");
    EXPECT_EQ(PlayerPrefs::GetInt("MAP_UNLOCK" + code), code == "Moor" ? 1 : 0) << code;
  }
  // The default is passed in, so this holds both for a stored volume and for a key that was never
  // written.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(ProfileKeys::musicVolume, ProfileKeys::defaultMusicVolume), 0.7f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(ProfileKeys::soundVolume, ProfileKeys::defaultSoundVolume), 1.0f);

  // The summary before any run.
  EXPECT_EQ(dm.selectedCharacterKind, PlayerKind::Dancer);
  EXPECT_EQ(dm.levelReached, 1);
  EXPECT_FALSE(dm.selectedCharacterAdjust.has_value());
  EXPECT_FALSE(dm.selectedMapAdjust.has_value());
  // No run has called InitializeDPS yet, so there are no records at all. The two getters below
  // must answer 0 in that state instead of indexing an empty container.
  EXPECT_TRUE(dm.dealByWeapon.empty());
  EXPECT_EQ(dm.GetDeal(WeaponKind::Whip, false), 0.0f);
  EXPECT_EQ(dm.GetDealTime(WeaponKind::Whip, false), 0.0f);
}

TEST_F(DataManagerTest, DefaultUnlocksAreReappliedAndSavedAtEveryLaunch) {
  DataManager::Instance();
  // Three kinds of change are prepared: a default unlock set to 0, a default unlock with its key
  // removed, and an unlock that is not a default. They are saved because Relaunch() would discard
  // them otherwise.
  PlayerPrefs::SetInt("CHAR_UNLOCKGrandma", 0);
  PlayerPrefs::DeleteKey("MAP_UNLOCKMoor");
  PlayerPrefs::SetInt("CHAR_UNLOCKBard", 1);
  PlayerPrefs::Save();

  Relaunch();
  EXPECT_EQ(PlayerPrefs::GetInt("CHAR_UNLOCKGrandma"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("MAP_UNLOCKMoor"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("CHAR_UNLOCKBard"), 1) << "other unlocks are kept";
  EXPECT_FALSE(PlayerPrefs::HasKey("CHAR_UNLOCKRogue"));

  // Closing without Save drops pending writes, so a 1 read after reopening can only have come from
  // a save made during the launch itself.
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_);
  EXPECT_EQ(PlayerPrefs::GetInt("CHAR_UNLOCKGrandma"), 1) << "the re-applied unlocks were saved";
}

TEST_F(DataManagerTest, OneInstanceSurvivesSceneChanges) {
  tw::SceneManager::Register("ProfileTestScene", [] { tw::World::Get().Create("SceneThing"); });
  DataManager& dm = DataManager::Instance();
  EXPECT_EQ(&DataManager::Instance(), &dm);
  EXPECT_EQ(tw::World::Get().Find("DataManager"), &dm.gameObject());
  dm.selectedMap = "Lava";

  // A manager placed in a scene does not take over and does not outlive its scene.
  tw::GameObject* extra = tw::World::Get().Create("SceneDataManager");
  // This second manager belongs to an ordinary scene object. Adding it must not redirect
  // Instance(), and the scene change below must destroy it while the first manager stays at the
  // same address with its selectedMap.
  extra->AddComponent<DataManager>();
  EXPECT_EQ(&DataManager::Instance(), &dm);

  tw::SceneManager::LoadScene("ProfileTestScene");
  // The load is given two frames to take effect. The assertion after them confirms that the new
  // scene exists before anything is concluded about which objects survived.
  tw::Engine::Frame();
  tw::Engine::Frame();
  ASSERT_NE(tw::World::Get().Find("SceneThing"), nullptr) << "the scene was loaded";
  EXPECT_EQ(tw::World::Get().Find("SceneDataManager"), nullptr);
  EXPECT_EQ(&DataManager::Instance(), &dm);
  EXPECT_EQ(DataManager::Instance().selectedMap, "Lava");
}

// Each profile operation, run on a fresh profile, then checked after the store was closed without
// a save of its own: what was not saved at once would be gone.
struct WriteCase {
  const char* name;
  std::function<void(DataManager&)> write;
  std::function<void(DataManager&)> check;
};

TEST_F(DataManagerTest, EveryProfileWriteIsSavedAtOnce) {
  // The write and check functions receive different manager objects, since a relaunch lies between
  // them. Values therefore have to travel through the file, not through members.
  const WriteCase cases[] = {
      {"AddGold", [](DataManager& d) { d.AddGold(250); },
       [](DataManager& d) { EXPECT_EQ(d.GetGold(), 250); }},
      {"SetUpgrade", [](DataManager& d) { d.SetUpgrade(16, 3); },
       [](DataManager& d) { EXPECT_EQ(d.GetUpgrade(DataManager::UpgradeName::Luck), 3); }},
      {"AddUpgrade", [](DataManager& d) { d.AddUpgrade(2); },
       [](DataManager& d) { EXPECT_EQ(d.GetUpgrade(DataManager::UpgradeName::Armor), 1); }},
      {"Unlock", [](DataManager& d) { d.Unlock(DataManager::WEAPON_UNLOCK, "Dagger"); },
       [](DataManager& d) { EXPECT_TRUE(d.IsUnlock(DataManager::WEAPON_UNLOCK, "Dagger")); }},
      {"GameEnd",
       [](DataManager& d) {
         // goldEarned belongs to the current run and is not itself stored; GameEnd() is what moves
         // it into TotalGold.
         d.goldEarned = 10;
         d.GameEnd();
       },
       [](DataManager&) { EXPECT_EQ(PlayerPrefs::GetInt("TotalGold"), 10); }},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty profile is saved too, so that the relaunch on the next step does not bring back
    // the previous case's values from disk.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    // For AddGold the path is: launch, add 250, close without saving, reopen, read. If AddGold
    // left its save to someone else, the check would read 0.
    c.write(Relaunch());
    c.check(Relaunch());
  }
}

TEST_F(DataManagerTest, GoldAddsAndSpends) {
  DataManager& dm = DataManager::Instance();
  dm.AddGold(250);
  dm.AddGold(-100);
  dm.AddGold(0);
  EXPECT_EQ(dm.GetGold(), 150);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 150);
}

TEST_F(DataManagerTest, UpgradeKeys) {
  // The order is the numbering of the upgrades: entry i - 1 belongs to number i, so 16 maps to
  // names[15] and the key Upgrade_Luck. These names are part of the stored keys, so renaming one
  // would orphan the levels players already have.
  const char* names[] = {"Deal",
                         "Armor",
                         "MaxHP",
                         "Regeneration",
                         "CoolDown",
                         "ProjectileArea",
                         "ProjectileSpeed",
                         "ProjectileDuration",
                         "ProjectileAmount",
                         "Speed",
                         "ItemArea",
                         "EXP",
                         "Money",
                         "Reroll",
                         "Skip",
                         "Luck"};
  DataManager& dm = DataManager::Instance();
  for (int i = 1; i <= 16; ++i) {
    const std::string key = std::string("Upgrade_") + names[i - 1];
    EXPECT_EQ(DataManager::GetUpgradeName(i), key);
    // Every upgrade has at least two levels in the shop.
    const int level = 1 + i % 2;
    // Placed in the store directly, so that GetUpgrade has to build the same key by itself.
    PlayerPrefs::SetInt(key, level);
    EXPECT_EQ(dm.GetUpgrade(i), level) << key;
    EXPECT_EQ(dm.GetUpgrade(static_cast<DataManager::UpgradeName>(i)), level) << key;
  }
  PlayerPrefs::SetInt("Upgrade_Armor", 2);
  // AddUpgrade raises by one and returns the resulting level: 2 becomes 3, which is also the
  // highest level for Armor.
  EXPECT_EQ(dm.AddUpgrade(2), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_Armor"), 3);
  EXPECT_EQ(dm.SetUpgrade(2, 0), 0);
  EXPECT_EQ(dm.GetUpgrade(DataManager::UpgradeName::Armor), 0);
}

TEST_F(DataManagerTest, RelicUnlockReportsItsAchievementOnce) {
  DataManager& dm = DataManager::Instance();
  const std::string hat = IdentifierOf("achievement_get_wizard_hat");
  // Stops the test if the table lookup failed, since the comparison below would then be made
  // against an empty identifier.
  ASSERT_FALSE(hat.empty());

  dm.Unlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name");
  dm.Unlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name");
  EXPECT_EQ(reported_, std::vector<std::string>{hat});
  EXPECT_EQ(PlayerPrefs::GetInt("RELIC_UNLOCKRelic_Hat_Name"), 1);

  // A first unlock in a later launch is still the second unlock of the profile.
  Relaunch().Unlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name");
  // reported_ belongs to the fixture and so keeps its one entry across the relaunch; a repeated
  // report would make it 2. The manager must therefore decide from the stored flag, not from what
  // it remembers of this launch.
  EXPECT_EQ(reported_.size(), 1u);
}

TEST_F(DataManagerTest, EveryRelicHasItsOwnAchievement) {
  DataManager& dm = DataManager::Instance();
  const char* relics[] = {"Relic_Hat_Name",      "Relic_Armor_Name",    "Relic_Glove_Name",
                          "Relic_Mushroom_Name", "Relic_Liquor_Name",   "Relic_RedCrown_Name",
                          "Relic_Ribbon_Name",   "Relic_Bandage_Name",  "Relic_Shoes_Name",
                          "Relic_Book_Name",     "Relic_Scissors_Name", "Relic_Necklace_Name",
                          "Relic_Cloak_Name"};
  for (const char* relic : relics) dm.Unlock(DataManager::RELIC_UNLOCK, relic);
  // The count shows that no relic was silent, and the set, which drops duplicates, shows that no
  // two relics share an identifier.
  EXPECT_EQ(reported_.size(), 13u);
  EXPECT_EQ(std::set<std::string>(reported_.begin(), reported_.end()).size(), 13u);
  // Reports come in unlock order, so index 10 is the eleventh relic of the list,
  // Relic_Scissors_Name. Reordering the list means changing this index.
  EXPECT_EQ(reported_[10], IdentifierOf("achievement_get_scissors"));
}

TEST_F(DataManagerTest, WeaponAndCharacterUnlocksReportNothing) {
  DataManager& dm = DataManager::Instance();
  dm.Unlock(DataManager::WEAPON_UNLOCK, "Dagger");
  // The suffixed code is a flag of its own, independent of the plain one.
  dm.Unlock(DataManager::WEAPON_UNLOCK, std::string("Dagger") + "Ult");
  EXPECT_TRUE(reported_.empty());
  EXPECT_EQ(PlayerPrefs::GetInt("WEAPON_UNLOCKDagger"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("WEAPON_UNLOCKDaggerUlt"), 1);
  EXPECT_TRUE(dm.IsUnlock(DataManager::WEAPON_UNLOCK, "Dagger"));
  EXPECT_FALSE(dm.IsUnlock(DataManager::WEAPON_UNLOCK, "Whip"));
}

TEST_F(DataManagerTest, UnlockOfAnUnknownRelicStillSetsItsFlag) {
  DataManager& dm = DataManager::Instance();
  tw::LogCapture log;
  // The error is expected, so it is kept off the test output. The capture still receives it, as
  // the last check requires.
  tw::SetErrorLogToStderr(false);
  dm.Unlock(DataManager::RELIC_UNLOCK, "Relic_Teapot_Name");
  tw::SetErrorLogToStderr(true);
  EXPECT_TRUE(reported_.empty());
  EXPECT_TRUE(dm.IsUnlock(DataManager::RELIC_UNLOCK, "Relic_Teapot_Name"));
  EXPECT_TRUE(log.HasError("Relic_Teapot_Name"));
}

TEST_F(DataManagerTest, AFlagOutsideZeroAndOneIsReportedAndEveryReaderTakesItAlike) {
  // Values no build writes (an editor's, another version's): above 1 reads as set, below 0 as
  // not set, the same for the run's unlock, the collection and the selection screens.
  struct Case {
    const char* relic;
    int32_t stored;
    bool set;
  };
  DataManager& dm = DataManager::Instance();
  // The first case stores 2: it reads as set, Unlock reports nothing and the 2 stays. The second
  // stores -1: it reads as not set, so Unlock reports the achievement and writes 1.
  for (const Case& c : {Case{"Relic_Book_Name", 2, true}, Case{"Relic_Cloak_Name", -1, false}}) {
    SCOPED_TRACE(c.relic);
    const std::string key = std::string(DataManager::RELIC_UNLOCK) + c.relic;
    PlayerPrefs::SetInt(key, c.stored);
    reported_.clear();
    // Created inside the loop so that an error from the first case cannot satisfy the check of the
    // second.
    tw::LogCapture log;
    EXPECT_EQ(dm.IsUnlock(DataManager::RELIC_UNLOCK, c.relic), c.set);
    EXPECT_TRUE(log.HasError(key)) << "the odd value is reported";
    dm.Unlock(DataManager::RELIC_UNLOCK, c.relic);
    EXPECT_EQ(reported_.empty(), c.set) << "a set flag reports no achievement";
    EXPECT_EQ(PlayerPrefs::GetInt(key), c.set ? c.stored : 1) << "only a flag not set is written";
    EXPECT_TRUE(dm.IsUnlock(DataManager::RELIC_UNLOCK, c.relic));
  }
}

TEST_F(DataManagerTest, WeaponAndEvolutionTables) {
  DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.weaponAchievementCodes.size(), 14u);
  EXPECT_EQ(dm.evolutionAchievementCodes.size(), 14u);
  EXPECT_EQ(dm.weaponAchievementCodes.at("Circle Lightning"),
            IdentifierOf("achievement_get_energy_barrier_to_level_6"));
  EXPECT_EQ(dm.weaponAchievementCodes.at("XCross"), IdentifierOf("achievement_get_brass_star_to_level_6"));
  EXPECT_EQ(dm.evolutionAchievementCodes.at(WeaponKind::MusicNote),
            IdentifierOf("achievement_evolve_red_sound"));
  // These kinds have no evolution achievement, so code that looks one up must be ready to find no
  // entry; at() would throw for them.
  for (WeaponKind k : {WeaponKind::ButterflyBlade, WeaponKind::GoldenStar, WeaponKind::ShotGun,
                       WeaponKind::FairyExplosion}) {
    EXPECT_EQ(dm.evolutionAchievementCodes.count(k), 0u);
  }
  // Both tables go into one set. With 14 entries each, a size of 28 proves that no identifier is
  // used twice, within a table or across the two, and the count of empty strings proves that each
  // one was resolved.
  std::set<std::string> ids;
  for (const auto& [name, id] : dm.weaponAchievementCodes) ids.insert(id);
  for (const auto& [kind, id] : dm.evolutionAchievementCodes) ids.insert(id);
  EXPECT_EQ(ids.size(), 28u);
  EXPECT_EQ(ids.count(""), 0u);
}

TEST_F(DataManagerTest, GameEndFoldsTheRunIntoLifetimeTotals) {
  DataManager& dm = DataManager::Instance();
  dm.goldEarned = 99.9f;
  dm.healedHP = 12.5f;
  dm.enemyKilled = 40;
  dm.GameEnd();
  EXPECT_EQ(PlayerPrefs::GetInt("TotalGold"), 99) << "truncated, not rounded";
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TotalHealed"), 12.5f);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalKilled"), 40);

  DataManager& next = Relaunch();
  // The fraction is cut off per run, not carried: 99.9 books 99 and 600.5 books 600, giving 699.
  // Summing first would give 700.4 and book 700. Healing is kept as a float, so 12.5 and 0.25 make
  // 12.75.
  next.goldEarned = 600.5f;
  next.healedHP = 0.25f;
  next.enemyKilled = 2;
  next.GameEnd();
  EXPECT_EQ(PlayerPrefs::GetInt("TotalGold"), 699);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TotalHealed"), 12.75f);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalKilled"), 42);
  EXPECT_EQ(next.GetGold(), 0) << "the lifetime totals are not the balance";
}

TEST_F(DataManagerTest, ProfileIsNeverCached) {
  DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.GetGold(), 0);
  EXPECT_EQ(dm.GetUpgrade(DataManager::UpgradeName::Luck), 0);
  EXPECT_FALSE(dm.IsUnlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name"));

  // These writes go around the manager, after it has already read the old values once. A copy kept
  // from those first reads would show up as 0 or false below.
  PlayerPrefs::SetInt("Gold", 777);
  PlayerPrefs::SetInt("Upgrade_Luck", 2);
  PlayerPrefs::SetInt("RELIC_UNLOCKRelic_Hat_Name", 1);
  EXPECT_EQ(dm.GetGold(), 777);
  EXPECT_EQ(dm.GetUpgrade(DataManager::UpgradeName::Luck), 2);
  EXPECT_TRUE(dm.IsUnlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name"));
  dm.Unlock(DataManager::RELIC_UNLOCK, "Relic_Hat_Name");
  EXPECT_TRUE(reported_.empty()) << "the unlock written behind its back counts";
  // Adds to the balance as stored now: 777 + 3 = 780. A remembered 0 would give 3 and wipe out the
  // other write.
  dm.AddGold(3);
  EXPECT_EQ(PlayerPrefs::GetInt("Gold"), 780);

  // Another writer of the same file (a cloud load in another process, say).
  PlayerPrefs::Save();
  {
    // A second store on the same file stands in for the other process. Its Save must succeed
    // before the next read, and GetGold() then has to return 42, not 780, although PlayerPrefs was
    // not reopened.
    tw::PreferenceStore other(dir_ / "profile.db");
    other.SetInt("Gold", 42);
    other.SetFloat("TotalHealed", 5.5f);
    ASSERT_TRUE(other.Save());
  }
  EXPECT_EQ(dm.GetGold(), 42);
  dm.healedHP = 1.0f;
  // GameEnd() adds to the total now in the file, 5.5 + 1.0 = 6.5.
  dm.GameEnd();
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("TotalHealed"), 6.5f);
}

TEST_F(DataManagerTest, ProfileValuesOutsideTheirRangeAreHeldToIt) {
  DataManager& dm = DataManager::Instance();
  tw::SetErrorLogToStderr(false);
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  };
  // The cases share one manager and one profile and run in order, without a relaunch, so values
  // left by one are still there for the next. Each therefore sets the keys it depends on itself.
  const std::vector<Case> cases = {
      {"gold at the top of the range takes a reward", [&] {
         // The reward would pass the 32-bit limit by 40. The balance has to stop at the maximum,
         // because a wrapped sum would turn a rich profile negative.
         PlayerPrefs::SetInt(ProfileKeys::Gold, std::numeric_limits<int32_t>::max() - 10);
         dm.AddGold(50);
       },
       [&] { EXPECT_EQ(dm.GetGold(), std::numeric_limits<int32_t>::max()); }},
      {"negative gold in the profile", [&] { PlayerPrefs::SetInt(ProfileKeys::Gold, -500); },
       [&] { EXPECT_EQ(dm.GetGold(), 0); }},
      {"negative upgrade level", [&] { PlayerPrefs::SetInt(DataManager::GetUpgradeName(4), -3); },
       [&] { EXPECT_EQ(dm.GetUpgrade(4), 0); }},
      {"absurd upgrade level", [&] { PlayerPrefs::SetInt(DataManager::GetUpgradeName(9), 1 << 30); },
       [&] { EXPECT_EQ(dm.GetUpgrade(9), 2) << "the shop sells two levels of ProjectileAmount"; }},
      {"upgrade level one above the shop's highest", [&] { PlayerPrefs::SetInt(DataManager::GetUpgradeName(2), 4); },
       [&] {
         EXPECT_EQ(dm.GetUpgrade(DataManager::UpgradeName::Armor), 3);
         EXPECT_EQ(dm.AddUpgrade(2), 3) << "never raised past it";
       }},
      {"lifetime totals at the top of their range", [&] {
         PlayerPrefs::SetInt(ProfileKeys::TotalGold, std::numeric_limits<int32_t>::max() - 1);
         PlayerPrefs::SetInt(ProfileKeys::TotalKilled, std::numeric_limits<int32_t>::max() - 1);
         // Two values of the largest float add up to infinity, and an infinite total could never
         // be brought back by later runs. The check asks only for a finite result, whereas the
         // integer totals must stop exactly at their maximum.
         PlayerPrefs::SetFloat(ProfileKeys::TotalHealed, std::numeric_limits<float>::max());
         dm.goldEarned = 1000;
         dm.enemyKilled = 1000;
         dm.healedHP = std::numeric_limits<float>::max();
         dm.GameEnd();
       },
       [&] {
         EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalGold), std::numeric_limits<int32_t>::max());
         EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled), std::numeric_limits<int32_t>::max());
         EXPECT_TRUE(std::isfinite(PlayerPrefs::GetFloat(ProfileKeys::TotalHealed)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    c.check();
  }
  tw::SetErrorLogToStderr(true);
}

TEST_F(DataManagerTest, CharacterAndMapModifiersAreNumbersInTheirRange) {
  const fs::path root = dir_ / "assets";
  fs::create_directories(root / "data");
  std::ofstream(root / "data" / "Characters.csv")
      << "\xEF\xBB\xBF" "Code,Name,Price,Heal,MoveSpeed,ProjectileNumber,Luck\n"
      << "Priestess,Clare,0,-5,1e30,2000000000,lucky\n";
  std::ofstream(root / "data" / "Maps.csv") << "Code,Price,EnemySpeed\nMoor,-100,0.25\n";
  // The asset roots are shared by the whole process, so the shipped ones are remembered and put
  // back. That happens before the first ASSERT, which would leave the function early and let later
  // tests read these small tables.
  const std::vector<std::string> saved = tw::Resources::Roots();
  tw::Resources::ClearRoots();
  tw::Resources::AddRoot(root.string());
  tw::SetErrorLogToStderr(false);
  tw::LogCapture log;
  // First created after the roots were switched, so whatever tables it loads come from the folder
  // made above.
  DataManager& dm = DataManager::Instance();
  const bool character = dm.SelectCharacter("Priestess", PlayerKind::Priestess);
  const bool map = dm.SelectMap("Moor", false);
  tw::SetErrorLogToStderr(true);
  tw::Resources::ClearRoots();
  for (const std::string& r : saved) tw::Resources::AddRoot(r);

  ASSERT_TRUE(character) << "a byte order mark hides no column: " << log.Errors();
  ASSERT_TRUE(map) << log.Errors();
  const CSVRow& row = *dm.selectedCharacterAdjust;
  // Numbers are pulled to the nearest end of their column's range: -5 becomes 0, while 1e30 and
  // 2000000000 become 10. Text that is no number counts as 0, and a value within its range, such
  // as 0.25, passes unchanged.
  EXPECT_EQ(CSVObject::Float(row, "Heal"), 0.0f);
  EXPECT_EQ(CSVObject::Float(row, "MoveSpeed"), 10.0f);
  EXPECT_EQ(CSVObject::Int(row, "ProjectileNumber"), 10);
  EXPECT_EQ(CSVObject::Float(row, "Luck"), 0.0f);
  EXPECT_EQ(CSVObject::Int(*dm.selectedMapAdjust, "Price"), 0);
  EXPECT_EQ(CSVObject::Float(*dm.selectedMapAdjust, "EnemySpeed"), 0.25f);
  // Each message has to name the column, and the row number counts the header as row 1, so the
  // first data row is row 2.
  for (const char* says : {"Characters: row 2, column \"Heal\": -5 is outside", "column \"MoveSpeed\"",
                           "column \"ProjectileNumber\"", "column \"Luck\": \"lucky\" is not a number",
                           "Maps: row 2, column \"Price\""}) {
    EXPECT_TRUE(log.HasError(says)) << says << " in " << log.Errors();
  }
}

TEST_F(DataManagerTest, CharacterNameByCode) {
  DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.GetCharacterNameByCode("Priestess"), "Puabi");
  EXPECT_EQ(dm.GetCharacterNameByCode("Grandma"), "Beatrice");
  // An unknown code gives no value at all, so callers can tell it from a character whose name is
  // empty.
  EXPECT_EQ(dm.GetCharacterNameByCode("Nobody"), std::nullopt);
  EXPECT_EQ(dm.GetCharacterNameByCode(""), std::nullopt);
  EXPECT_EQ(dm.GetCharacterNameByCode("Puabi"), std::nullopt) << "codes, not names";
}

TEST_F(DataManagerTest, SelectionCarriesTheTableRows) {
  DataManager& dm = DataManager::Instance();
  EXPECT_TRUE(dm.SelectCharacter("DwarfSmith", PlayerKind::DwarfSmith));
  EXPECT_TRUE(dm.SelectMap("Lava", true));
  ASSERT_TRUE(dm.selectedCharacterAdjust.has_value());
  EXPECT_EQ(CSVObject::Text(*dm.selectedCharacterAdjust, "Name"), "Moradinson");
  ASSERT_TRUE(dm.selectedMapAdjust.has_value());
  EXPECT_EQ(CSVObject::Text(*dm.selectedMapAdjust, "Code"), "Lava");
  EXPECT_TRUE(dm.mapIsHard);

  tw::LogCapture log;
  tw::SetErrorLogToStderr(false);
  EXPECT_FALSE(dm.SelectMap("Atlantis", false));
  tw::SetErrorLogToStderr(true);
  // A failed selection still replaces the map's code. Whoever goes on to use the map must check
  // the return value or whether selectedMapAdjust has a value.
  EXPECT_EQ(dm.selectedMap, "Atlantis");
  EXPECT_FALSE(dm.selectedMapAdjust.has_value()) << "no stale row of the previous map";
  EXPECT_TRUE(log.HasError("Atlantis"));
}

// Damage records, on a run that starts at engine time 100 and lasts 1200 s.
class DamageRecordTest : public DataManagerTest {
 protected:
  // The base SetUp comes first because it opens the profile that Instance() needs. InitializeDPS
  // creates the records, and startingTime must match the clock, since the end of a run is worked
  // out from it.
  void SetUp() override {
    DataManagerTest::SetUp();
    dm_ = &DataManager::Instance();
    At(100);
    dm_->InitializeDPS();
    dm_->startingTime = 100;
  }
  // Sets the engine clock itself, not an offset into the run. Tests therefore add the start
  // themselves: At(100 + 300) is 300 seconds into the run.
  void At(double runSeconds) { tw::Time::time = runSeconds; }
  // Leaves the clock 37 seconds past the end of the run. A weapon still held has to be timed up to
  // startingTime + timeElased, so with 1200 it ends at 1300 even though the clock says 1337.
  void EndRunAt(float elapsed) {
    dm_->timeElased = elapsed;
    At(100 + elapsed + 37);  // the results screen asks a while later
  }
  // Not owned: the manager goes away when the engine is reset, so this must not be used after
  // TearDown or Relaunch.
  DataManager* dm_ = nullptr;
};

TEST_F(DamageRecordTest, RecordsCoverEveryForm) {
  ASSERT_EQ(dm_->dealByWeapon.size(), 18u);
  for (size_t k = 0; k < 18; ++k) {
    // The outer index is the numeric value of the weapon kind, and the inner entries are its
    // forms, with the plain one at index 0.
    for (const DataManager::Deal& d : dm_->dealByWeapon[k]) {
      EXPECT_EQ(d.kind, static_cast<WeaponKind>(k));
      EXPECT_EQ(d.deal, 0.0f);
      EXPECT_EQ(d.totalTime, 0.0f);
    }
  }
}

TEST_F(DamageRecordTest, StartingWeaponHeldAllRunCountsToTheLastFrame) {
  dm_->AddWeapon(WeaponKind::Whip, false);
  dm_->AddDeal(WeaponKind::Whip, false, 30);
  dm_->AddDeal(WeaponKind::Whip, false, 12.5f);
  EndRunAt(1200);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Whip, false), 1200);
  // The getter must only compute the time of a weapon still held. If it added that time to the
  // record, the second call would return 2400.
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Whip, false), 1200) << "asking again changes nothing";
  EXPECT_FLOAT_EQ(dm_->GetDeal(WeaponKind::Whip, false), 42.5f);
  EXPECT_EQ(dm_->GetDealTime(WeaponKind::Dagger, false), 0.0f) << "never taken";
  EXPECT_EQ(dm_->GetDeal(WeaponKind::Dagger, false), 0.0f);
}

TEST_F(DamageRecordTest, SingleWeaponEvolutionSplitsTheRecords) {
  dm_->AddWeapon(WeaponKind::Dagger, false);
  dm_->AddDeal(WeaponKind::Dagger, false, 100);
  At(100 + 300);
  // The plain form is closed and the evolved one opened at the same clock value, so no second is
  // lost or counted twice: 100 to 400 gives 300, and 400 to 1300 gives 900.
  dm_->RemoveWeapon(WeaponKind::Dagger, false);
  dm_->AddWeapon(WeaponKind::Dagger, true);
  dm_->AddDeal(WeaponKind::Dagger, true, 900);
  EndRunAt(1200);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Dagger, false), 300);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Dagger, true), 900);
  EXPECT_FLOAT_EQ(dm_->GetDeal(WeaponKind::Dagger, false), 100);
  EXPECT_FLOAT_EQ(dm_->GetDeal(WeaponKind::Dagger, true), 900);
}

TEST_F(DamageRecordTest, TwoWeaponEvolutionBooksToRecordZero) {
  At(100 + 50);
  dm_->AddWeapon(WeaponKind::Sickle, false);
  At(100 + 120);
  dm_->AddWeapon(WeaponKind::Scythe, false);
  At(100 + 500);
  dm_->RemoveWeapon(WeaponKind::Sickle, false);
  dm_->RemoveWeapon(WeaponKind::Scythe, false);
  // Added as evolved, yet its time and damage are found under the plain form, and the evolved one
  // stays at 0. Times: Sickle 150 to 600 is 450, Scythe 220 to 600 is 380, ButterflyBlade 600 to
  // 1300 is 700.
  dm_->AddWeapon(WeaponKind::ButterflyBlade, true);
  dm_->AddDeal(WeaponKind::ButterflyBlade, true, 64);
  EndRunAt(1200);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Sickle, false), 450);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Scythe, false), 380);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::ButterflyBlade, false), 700);
  EXPECT_FLOAT_EQ(dm_->GetDeal(WeaponKind::ButterflyBlade, false), 64);
  EXPECT_EQ(dm_->GetDealTime(WeaponKind::ButterflyBlade, true), 0.0f);
  EXPECT_EQ(dm_->GetDeal(WeaponKind::ButterflyBlade, true), 0.0f);
}

TEST_F(DamageRecordTest, HoldingsAddUpAndUnheldFormsAreLeftAlone) {
  At(100 + 10);
  dm_->AddWeapon(WeaponKind::Bomb, false);
  At(100 + 40);
  dm_->RemoveWeapon(WeaponKind::Bomb, false);
  At(100 + 70);
  dm_->RemoveWeapon(WeaponKind::Bomb, false);  // not held: nothing to bank
  dm_->RemoveWeapon(WeaponKind::Tornado, false);
  At(100 + 100);
  dm_->AddWeapon(WeaponKind::Bomb, false);
  At(100 + 150);
  dm_->RemoveWeapon(WeaponKind::Bomb, false);
  EndRunAt(1200);
  // The two holdings last 110 to 140 and 200 to 250, so 30 + 50 = 80. The removal at 170 must add
  // nothing, or the gap after 140 would be counted too.
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Bomb, false), 80);
  EXPECT_EQ(dm_->GetDealTime(WeaponKind::Tornado, false), 0.0f);
  EXPECT_EQ(dm_->dealByWeapon[static_cast<size_t>(WeaponKind::Bomb)][0].addTime, 0.0f);
}

TEST_F(DamageRecordTest, WeaponTakenAtEngineTimeZeroCounts) {
  // A weapon taken at clock 0 has a start time of 0, the same number a removed weapon's addTime is
  // reset to. Whether a weapon is held can therefore not be told from addTime being 0.
  At(0);
  dm_->InitializeDPS();
  dm_->startingTime = 0;
  dm_->AddWeapon(WeaponKind::Eyes, false);
  dm_->timeElased = 60;
  At(75);
  EXPECT_FLOAT_EQ(dm_->GetDealTime(WeaponKind::Eyes, false), 60);
}

TEST_F(DamageRecordTest, KindsWithoutRecordsAreIgnored) {
  // Neither of these kinds has a record, so using it as an index would reach outside the container
  // or into another weapon's entry. The loop at the end confirms that no damage was booked
  // elsewhere.
  dm_->AddDeal(WeaponKind::Nothing, false, 5);
  dm_->AddDeal(WeaponKind::Last, false, 5);
  dm_->AddWeapon(WeaponKind::Last, false);
  dm_->RemoveWeapon(WeaponKind::Last, false);
  EXPECT_EQ(dm_->GetDeal(WeaponKind::Last, false), 0.0f);
  EXPECT_EQ(dm_->GetDealTime(WeaponKind::Nothing, true), 0.0f);
  EXPECT_EQ(dm_->GetWeaponName(WeaponKind::Last, false), "");
  for (const auto& pair : dm_->dealByWeapon) {
    for (const DataManager::Deal& d : pair) EXPECT_EQ(d.deal, 0.0f);
  }
}

TEST_F(DamageRecordTest, ANewRunStartsFromFreshRecords) {
  dm_->AddWeapon(WeaponKind::Whip, false);
  dm_->AddDeal(WeaponKind::Whip, false, 10);
  At(500);
  // Has to drop the holding along with the damage. The whip is not taken again, so if its holding
  // survived, the time asked for below would not be 0.
  dm_->InitializeDPS();
  dm_->startingTime = 500;
  dm_->timeElased = 20;
  EXPECT_EQ(dm_->GetDeal(WeaponKind::Whip, false), 0.0f);
  EXPECT_EQ(dm_->GetDealTime(WeaponKind::Whip, false), 0.0f);
}

}  // namespace

namespace {

// A profile folder in memory-backed storage when the system has some: the two-process tests save
// hundreds of times, and a flush there costs nothing.
fs::path MemoryBackedFolder(const fs::path& fallback) {
  const fs::path shm = "/dev/shm";
  if (access(shm.c_str(), W_OK | X_OK) != 0) return fallback;
  // The process id and the test folder's own name keep parallel test runs apart. Leftovers under
  // that name are removed first, so the profile starts empty.
  const fs::path dir = shm / ("tw-profile-" + std::to_string(getpid()) + "-" + fallback.filename().string());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Two processes on one profile (two copies of the game, or a run ending while the shop sells):
// each books its runs' totals and gold many times over. Every change is read and written in one
// transaction, so none is lost: N bookings of g gold add N·g.
TEST_F(DataManagerTest, TwoProcessesBookingIntoOneProfileLoseNothing) {
  constexpr int kProcesses = 2;
  constexpr int kRuns = 150;
  constexpr int kGold = 7;
  PlayerPrefs::Close();
  fs::remove_all(dir_);
  // dir_ is replaced, not shadowed, so that TearDown deletes the folder actually used.
  dir_ = MemoryBackedFolder(dir_);
  // The profile exists (the game made it on a first launch); each process opens it itself.
  PlayerPrefs::Open(dir_);
  DataManager::Instance();
  tw::Engine::Reset();
  // The store is closed before the fork so that no child inherits an open one; each child opens
  // the file for itself.
  PlayerPrefs::Close();
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      tw::SetErrorLogToStderr(false);
      PlayerPrefs::Open(dir_);
      DataManager& dm = DataManager::Instance();
      for (int i = 0; i < kRuns; ++i) {
        // Half a coin is added on purpose: each run books 7, not 7.5, so the total must be 2 * 150
        // * 7 = 2100 and not 2250.
        dm.goldEarned = kGold + 0.5f;
        dm.enemyKilled = 1;
        dm.healedHP = 0.5f;
        if (!dm.GameEnd() || !dm.AddGold(kGold)) _exit(2);
        // True for 15 of the 150 runs in each process.
        if (i % 10 == 0) dm.AddUpgrade(static_cast<int>(DataManager::UpgradeName::Deal));
      }
      // The child must leave through _exit. Returning would carry on with the rest of the test run
      // in a second process, including a TearDown that deletes the folder its sibling is still
      // using.
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    // Both children are waited for before the parent opens the profile, so the totals it reads are
    // final.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  PlayerPrefs::Open(dir_);
  DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.GetGold(), kProcesses * kRuns * kGold);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalGold), kProcesses * kRuns * kGold);
  EXPECT_EQ(PlayerPrefs::GetInt(ProfileKeys::TotalKilled), kProcesses * kRuns);
  // 0.5 and its sums up to 150 are exact in a float, so hundreds of additions bring in no rounding
  // error.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(ProfileKeys::TotalHealed), kProcesses * kRuns * 0.5f);
  EXPECT_EQ(dm.GetUpgrade(DataManager::UpgradeName::Deal), 5) << "30 raises, held to the shop's five levels";
}

// A purchase checks the balance in the same transaction that spends it: two processes buying
// from one balance never spend more than it holds.
TEST_F(DataManagerTest, TwoProcessesBuyingFromOneBalanceNeverOverspend) {
  constexpr int kProcesses = 2;
  // Either process alone tries more often than the 50 purchases the balance allows at 10 gold
  // each. The gold therefore runs out even if one child finishes before the other has started.
  constexpr int kTries = 60;
  PlayerPrefs::Close();
  fs::remove_all(dir_);
  dir_ = MemoryBackedFolder(dir_);
  PlayerPrefs::Open(dir_);
  PlayerPrefs::SetInt(ProfileKeys::Gold, 50 * 10);
  // Saved explicitly because Close() discards unsaved writes, and the children would then find no
  // gold.
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();
  int fds[2];
  // Made before the fork so that the children inherit it; it carries each child's number of
  // successful purchases back to the parent.
  ASSERT_EQ(pipe(fds), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      tw::SetErrorLogToStderr(false);
      PlayerPrefs::Open(dir_);
      DataManager& dm = DataManager::Instance();
      int bought = 0;
      for (int i = 0; i < kTries; ++i) {
        // Process and try number make the code unique, as in P1_7, so no attempt meets a character
        // that is already unlocked and each success has to cost 10.
        if (dm.PurchaseUnlock(DataManager::CHAR_UNLOCK, "P" + std::to_string(p) + "_" + std::to_string(i), 10)) ++bought;
      }
      // One int is far below the size up to which pipe writes are atomic, so the two children's
      // counts cannot mix.
      if (::write(fds[1], &bought, sizeof bought) != static_cast<ssize_t>(sizeof bought)) _exit(3);
      _exit(0);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  // With the parent's write end closed, a child that died before writing leads to end of file and
  // a failed assertion below instead of a read that waits forever.
  close(fds[1]);
  int bought = 0;
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    int n = 0;
    // The count read here may be the other child's, which does not matter because only the sum is
    // used.
    ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n));
    bought += n;
  }
  close(fds[0]);
  PlayerPrefs::Open(dir_);
  EXPECT_EQ(bought, 50) << "exactly what the balance paid for";
  EXPECT_EQ(DataManager::Instance().GetGold(), 0);
  int flags = 0;
  for (int p = 0; p < kProcesses; ++p) {
    // A code that was not bought has no flag and reads as 0, so the sum counts the unlocks. It
    // must equal the purchases reported, which shows that no gold was taken without its unlock
    // being kept.
    for (int i = 0; i < kTries; ++i) flags += PlayerPrefs::GetInt("CHAR_UNLOCKP" + std::to_string(p) + "_" + std::to_string(i));
  }
  EXPECT_EQ(flags, 50);
}

}  // namespace
