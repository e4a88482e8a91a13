/*
 * Tests how DataManager turns the profile into a cloud blob and takes one back. Saving collects
 * PlayerPrefs values into compact JSON of integers and encrypts it into Base64 text; loading
 * deciphers and checks the blob before it changes the profile. The saved-game calls go through the
 * installed GameServices, which is either a folder on disk or FailingServices with errors set by
 * the test. Their answers come back through the engine's queue, so a test starts a save or load,
 * steps a few frames, and then reads the alerts, the log and the preferences. The fixture sets up
 * the shared state these steps rely on and puts it back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DeploymentSettings.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "tests/TestFolders.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/services/GameServices.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Text.h"
#include "game/profile/Cryptography.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"

namespace {

namespace fs = std::filesystem;
using tw::PlayerPrefs;
using Crypto = DataManager::Cryptography;

// The reference data is read from the source tree, found from the asset folder's parent.
const fs::path kFixture = fs::path(TW_ASSET_DIR).parent_path() / "tests" / "game" / "profile" / "data" / "cloud";
// The lengths are part of the rules: ConfigureCloudSave takes a password of 10 ASCII characters
// and a salt and vector of 16 each.
const char* kPassword = "Pw10charsX";
const char* kSalt = "SaltSaltSaltSalt";
const char* kVector = "VectorVector1234";

// A missing file gives empty text, which parse rejects by throwing, so a lost fixture fails the
// test at once.
nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return nlohmann::json::parse(ss.str());
}

/// A platform whose saved-game calls fail on demand, and which counts them.
class FailingServices : public tw::GameServices {
 public:
  // An empty string means that the step succeeds; other text is handed to the callback as that
  // step's error.
  std::string openError, readError, writeError;
  // Makes opening report no error and still give a handle that isn't open, a failure the caller
  // can notice only by looking at the handle.
  bool openGivesClosedHandle = false;
  // The content of the one saved game: reads return it and a successful write replaces it. The
  // name asked for plays no part.
  std::vector<uint8_t> stored;
  int writes = 0, opens = 0;
  bool initialized = true;

  void Initialize() override {}
  void ManagedInitialize(std::function<void(bool)> done) override { done(initialized); }
  bool IsInitialized() const override { return initialized; }
  void ReportProgress(const std::string&, double, std::function<void(bool)> done) override { done(false); }
  void LoadAchievements(std::function<void(std::vector<tw::ServiceAchievement>)> done) override { done({}); }
  void OpenSavedGame(const std::string& name, std::function<void(tw::SavedGameHandle, std::string)> done) override {
    ++opens;
    tw::SavedGameHandle h{name, openError.empty() && !openGivesClosedHandle, 637000000000000000};
    // Answers through the engine's queue and not inside the call, so the caller is still busy when
    // OpenSavedGame returns. The handle and error are copied into the callback, so changing the
    // fields later doesn't alter an answer already under way.
    tw::Engine::Post([done, h, e = openError] { done(h, e); });
  }
  void ReadSavedGame(const tw::SavedGameHandle& h,
                     std::function<void(tw::SavedGameHandle, std::vector<uint8_t>, std::string)> done) override {
    // A failed read hands over no data, so the caller has just the error to go by.
    tw::Engine::Post([done, h, d = stored, e = readError] { done(h, e.empty() ? d : std::vector<uint8_t>{}, e); });
  }
  void WriteSavedGame(const tw::SavedGameHandle& h, std::vector<uint8_t> data,
                      std::function<void(tw::SavedGameHandle, std::string)> done) override {
    // Counts attempts, so a write that fails is included.
    ++writes;
    // A failed write leaves the earlier content in place.
    if (writeError.empty()) stored = data;
    tw::SavedGameHandle updated = h;
    // Later than the time OpenSavedGame gives, so the handle returned after a write differs from
    // the one passed in.
    updated.modifiedTicks = 638400000000000042;
    tw::Engine::Post([done, updated, e = writeError] { done(updated, e); });
  }
};

// Gives each test an empty profile in its own folder, the shipped assets and English texts, and a
// working cipher. No service is installed here: tests that reach the cloud call InstallFailing or
// InstallLocal first.
class CloudSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(&platform_);
    dir_ = tw::test::FreshTestFolder("tw-cloud");
    PlayerPrefs::Open(dir_ / "profile");
    // The asset roots belong to the whole process, so they are kept here and restored in TearDown
    // for the tests that follow.
    savedRoots_ = tw::Resources::Roots();
    tw::Resources::ClearRoots();
    tw::Resources::AddRoot(TW_ASSET_DIR);
    // The shop's catalogue sets the highest level of each upgrade.
    tw::Templates::AddFolder(std::string(TW_ASSET_DIR) + "/templates");
    // The alerts' wording comes from the shipped tables, in English.
    tw::Localization::Clear();
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    tw::Localization::SetLanguage("English");
    // An empty result means that the settings were accepted; otherwise the result is the problem
    // in words.
    ASSERT_EQ(DataManager::ConfigureCloudSave(kPassword, kSalt, kVector), "");
  }

  void TearDown() override {
    while (tw::OpenAlertCount() > 0) tw::CloseTopAlert();
    // The engine holds a pointer to platform_, a member of this fixture, so it is reset and given
    // no platform before the fixture goes away.
    tw::Engine::Reset();
    tw::Engine::SetPlatform(nullptr);
    tw::GameServices::Install(nullptr);
    tw::SetErrorLogToStderr(false);
    // Taking the settings away turns the cloud save off again for later tests. The error log is
    // kept off stderr meanwhile, since missing settings are logged as a problem.
    DataManager::ConfigureCloudSave(std::nullopt, std::nullopt, std::nullopt);
    tw::SetErrorLogToStderr(true);
    // The store is closed before its folder is removed below.
    PlayerPrefs::Close();
    tw::Resources::ClearRoots();
    for (const auto& r : savedRoots_) tw::Resources::AddRoot(r);
    fs::remove_all(dir_);
  }

  // GameServices takes ownership. The returned pointer is for setting errors and reading counts,
  // and is good only while this service stays installed.
  FailingServices* InstallFailing() {
    auto s = std::make_unique<FailingServices>();
    FailingServices* raw = s.get();
    tw::GameServices::Install(std::move(s));
    return raw;
  }

  // Installs the service that keeps saved games in a folder and signs it in. Passing `saves` moves
  // the saved games out of the service's own folder, which lets two installs share them.
  tw::LocalGameServices* InstallLocal(const fs::path& folder, const fs::path& saves = {}) {
    auto s = std::make_unique<tw::LocalGameServices>(folder);
    if (!saves.empty()) s->SetSavesFolder(saves);
    tw::LocalGameServices* raw = s.get();
    tw::GameServices::Install(std::move(s));
    raw->ManagedInitialize(nullptr);
    return raw;
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) tw::Engine::Frame();
  }

  /// Title and message of every alert on screen, oldest first.
  static std::vector<std::pair<std::string, std::string>> Alerts() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& o : tw::World::Get().objects()) {
      // A closed alert can still be in the world while it waits to be destroyed, so it is skipped
      // here.
      if (o->destroying() || !o->activeInHierarchy() || o->name() != "Alert") continue;
      auto text = [&](const char* path) {
        tw::Transform* t = o->transform().Find(path);
        tw::Text* x = t != nullptr ? t->gameObject().GetComponent<tw::Text>() : nullptr;
        // "?" marks a missing child or Text component, so a changed alert layout can't pass for an
        // empty text.
        return x != nullptr ? x->text : std::string("?");
      };
      out.emplace_back(text("Panel/Title"), text("Panel/Message"));
    }
    return out;
  }

  // Encrypts any text with the fixture's password, so the blob deciphers correctly and the load
  // gets as far as checking the content. This is how the tests hand over JSON that a save wouldn't
  // produce.
  static std::vector<uint8_t> Blob(const std::string& json) {
    const std::string b = Crypto::Encrypt(json, kPassword);
    return {b.begin(), b.end()};
  }

  tw::HeadlessPlatform platform_;
  fs::path dir_;
  std::vector<std::string> savedRoots_;
};

// The blob of a fixed profile, byte for byte, against one computed outside the game by
// tools/cloud_blob_reference.py (Python's hashlib and the openssl command-line tool).
TEST_F(CloudSaveTest, BlobMatchesTheReferenceComputedOutsideTheGame) {
  const nlohmann::json profile = ReadJson(kFixture / "profile.json");
  const nlohmann::json expected = ReadJson(kFixture / "expected.json");
  tw::Resources::ClearRoots();
  // The fixture folder's small tables replace the shipped ones, so the expected bytes don't depend
  // on the content the game ships.
  tw::Resources::AddRoot((kFixture).string());
  const auto& c = profile["cipher"];
  ASSERT_EQ(DataManager::ConfigureCloudSave(c["password"].get<std::string>(), c["salt"].get<std::string>(),
                                            c["vector"].get<std::string>()),
            "");
  // The values are grouped by type because PlayerPrefs has a setter for each type.
  for (const auto& [k, v] : profile["ints"].items()) PlayerPrefs::SetInt(k, v.get<int>());
  for (const auto& [k, v] : profile["floats"].items()) PlayerPrefs::SetFloat(k, v.get<float>());
  for (const auto& [k, v] : profile["strings"].items()) PlayerPrefs::SetString(k, v.get<std::string>());
  PlayerPrefs::Save();
  tw::LogCapture log;  // the small tables lack most achievements
  // DataManager is first asked for here, once the tables, the cipher and the preferences are all
  // in place.
  DataManager& dm = DataManager::Instance();

  const auto key = Crypto::DeriveKey(c["password"].get<std::string>(), c["salt"].get<std::string>());
  std::string hex;
  for (uint8_t b : key) {
    static const char* digits = "0123456789abcdef";
    // High half of the byte first: 0xa7 becomes "a7".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  // The stages are compared one after another, key, JSON, blob and then deciphering, so the first
  // failure shows where the result departs from the reference.
  EXPECT_EQ(hex, expected["key"].get<std::string>());
  EXPECT_EQ(dm.ProfileToSavedJson(), expected["json"].get<std::string>());
  const std::vector<uint8_t> blob = dm.ProfileToSavedData();
  EXPECT_EQ(std::string(blob.begin(), blob.end()), expected["blob"].get<std::string>());
  EXPECT_EQ(Crypto::Decrypt(expected["blob"].get<std::string>(), c["password"].get<std::string>()),
            expected["json"].get<std::string>());
}

TEST_F(CloudSaveTest, FreshProfileCarriesOnlyTheDefaultUnlocksAndTheHealingTotal) {
  DataManager& dm = DataManager::Instance();
  const std::string j = dm.ProfileToSavedJson();
  EXPECT_EQ(j.find(' '), std::string::npos) << j;
  const nlohmann::json parsed = nlohmann::json::parse(j);
  // TotalHealed is carried even at 0, while other totals that are still 0, such as the gold, are
  // left out.
  const nlohmann::json expected = {{"MAP_UNLOCKMoor", 1},        {"CHAR_UNLOCKPriestess", 1}, {"CHAR_UNLOCKGrandma", 1},
                                   {"CHAR_UNLOCKAssassinBomber", 1}, {"TotalHealed", 0}};
  EXPECT_EQ(parsed, expected) << j;
  // The order is checked in the text itself because nlohmann::json sorts an object's members,
  // which hides it from the comparison above.
  EXPECT_LT(j.find("\"MAP_UNLOCKMoor\""), j.find("\"CHAR_UNLOCK")) << "maps come before characters";
  EXPECT_LT(j.find("\"CHAR_UNLOCK"), j.find("\"TotalHealed\""));
}

// A blob holds integers only, so the fraction is cut off and not rounded: 900.7 is saved as 900
// and comes back as 900.0.
TEST_F(CloudSaveTest, HealingTotalIsCarriedTruncatedAndLoadsBackWhole) {
  DataManager& dm = DataManager::Instance();
  PlayerPrefs::SetFloat(ProfileKeys::TotalHealed, 900.7f);
  PlayerPrefs::Save();
  const auto blob = dm.ProfileToSavedData();
  EXPECT_EQ(nlohmann::json::parse(dm.ProfileToSavedJson())["TotalHealed"], 900) << dm.ProfileToSavedJson();
  // A different value is put in place first, so finding 900 afterwards proves that the load wrote
  // it.
  PlayerPrefs::SetFloat(ProfileKeys::TotalHealed, 5.0f);
  ASSERT_TRUE(dm.SavedDataToProfile(blob));
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(ProfileKeys::TotalHealed), 900.0f);
}

TEST_F(CloudSaveTest, LoadOverwritesCarriedKeysAndLeavesZeroOrAbsentOnesAlone) {
  DataManager& dm = DataManager::Instance();
  PlayerPrefs::SetInt("Gold", 777);
  PlayerPrefs::SetInt("Upgrade_Deal", 5);
  PlayerPrefs::SetInt("TotalKilled", 90);
  PlayerPrefs::Save();
  ASSERT_TRUE(dm.SavedDataToProfile(Blob(R"({"Gold":0,"Upgrade_Deal":2,"TotalKilled":12})")));
  EXPECT_EQ(dm.GetGold(), 777) << "a gold of 0 in the blob leaves the local gold";
  // The load doesn't keep the better of the two values: a local level of 5 becomes 2. The killed
  // total drops from 90 to 12 in the same way.
  EXPECT_EQ(dm.GetUpgrade(1), 2) << "a lower value still overwrites";
  EXPECT_EQ(PlayerPrefs::GetInt("TotalKilled"), 12);
  ASSERT_TRUE(dm.SavedDataToProfile(Blob(R"({"TotalGold":5})")));
  EXPECT_EQ(dm.GetGold(), 777) << "an absent gold leaves the local gold";
}

// Members a save could never have written are skipped one by one; the rest of the blob counts.
TEST_F(CloudSaveTest, MembersTheSaveCouldNotHaveWrittenAreSkippedWithALogLine) {
  // `member` is the JSON text put into the blob, `key` the preference that must stay unset, and
  // `logged` a piece of the expected log line.
  struct Case {
    const char* member;
    const char* key;
    const char* logged;
  };
  const Case cases[] = {
      {R"("Bogus":5)", "Bogus", "skipped keys the game does not save (1): Bogus"},
      {R"("reviewCounter":40)", "reviewCounter", "keys the game does not save (1): reviewCounter"},
      {R"("WEAPON_UNLOCKShotGun":1)", "WEAPON_UNLOCKShotGun", "keys the game does not save (1): WEAPON_UNLOCKShotGun"},
      {R"("Gold":2147483648)", "Gold", "values too large (1): Gold"},
      {R"("Gold":18446744073709551615)", "Gold", "values too large (1): Gold"},
      {R"("CHAR_UNLOCKBard":2)", "CHAR_UNLOCKBard", "not 1 (1): CHAR_UNLOCKBard"},
  };
  DataManager& dm = DataManager::Instance();
  tw::SetErrorLogToStderr(false);
  for (const Case& c : cases) {
    // Set back to 1 for each case, so the 99 found later must come from this case's load.
    PlayerPrefs::SetInt("TotalGold", 1);
    PlayerPrefs::Save();
    tw::LogCapture log;
    // The bad member comes first and the good one after it, which shows that skipping a member
    // doesn't end the load.
    ASSERT_TRUE(dm.SavedDataToProfile(Blob(std::string("{") + c.member + R"(,"TotalGold":99})"))) << c.member;
    EXPECT_TRUE(log.HasError(c.logged)) << c.member << ": " << log.Errors();
    EXPECT_EQ(PlayerPrefs::GetInt(c.key, 0), 0) << c.member;
    EXPECT_EQ(PlayerPrefs::GetInt("TotalGold"), 99) << "the good member of " << c.member << " is taken";
  }
  tw::SetErrorLogToStderr(true);
  // Negative values are the save's own "nothing here": skipped without a word.
  tw::LogCapture log;
  PlayerPrefs::SetInt("Gold", 10);
  // -50 leaves the 10 in place, like a 0 would, but a negative value isn't reported as a fault.
  ASSERT_TRUE(dm.SavedDataToProfile(Blob(R"({"Gold":-50})")));
  EXPECT_EQ(dm.GetGold(), 10);
  EXPECT_EQ(log.Errors(), "");
}

// A level above what the shop sells (ProjectileAmount has two levels) is held to the shop's
// highest, with one log line for the load.
TEST_F(CloudSaveTest, UpgradeLevelsAreHeldToTheShopsHighest) {
  DataManager& dm = DataManager::Instance();
  tw::LogCapture log;
  tw::SetErrorLogToStderr(false);
  // Two of the three are too high: 6 is cut to 2 and 7 to 3, while 5 is already the highest for
  // its upgrade and isn't counted in the log line.
  ASSERT_TRUE(dm.SavedDataToProfile(Blob(R"({"Upgrade_ProjectileAmount":6,"Upgrade_Luck":7,"Upgrade_Deal":5})")));
  tw::SetErrorLogToStderr(true);
  EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_ProjectileAmount"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_Luck"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("Upgrade_Deal"), 5) << "the highest level itself is taken as it is";
  EXPECT_EQ(dm.GetUpgrade(DataManager::UpgradeName::ProjectileAmount), 2);
  EXPECT_EQ(std::count(log.Errors().begin(), log.Errors().end(), '\n'), 1) << log.Errors();
  // The keys are listed in alphabetical order and not in the order of the blob. The number in
  // brackets is the level kept.
  EXPECT_TRUE(log.HasError("held upgrade levels to the upgrade's highest (2): Upgrade_Luck = 7 (3), "
                           "Upgrade_ProjectileAmount = 6 (2)"))
      << log.Errors();
}

// A blob full of keys the game does not save is told in one line, not one line a key.
TEST_F(CloudSaveTest, ManyUnknownKeysAreToldInOneLine) {
  constexpr int kUnknown = 200000;
  std::string json = R"({"TotalGold":99)";
  for (int i = 0; i < kUnknown; ++i) json += ",\"k" + std::to_string(i) + "\":1";
  json += "}";
  DataManager& dm = DataManager::Instance();
  tw::LogCapture log;
  tw::SetErrorLogToStderr(false);
  ASSERT_TRUE(dm.SavedDataToProfile(Blob(json)));
  tw::SetErrorLogToStderr(true);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalGold"), 99);
  EXPECT_EQ(std::count(log.Errors().begin(), log.Errors().end(), '\n'), 1) << log.Errors().substr(0, 500);
  // The five examples are the first in text order, so k10 comes before k2. The rest are given as a
  // number: 200000 - 5 = 199995.
  EXPECT_TRUE(log.HasError("skipped keys the game does not save (200000): k0, k1, k10, k100, k1000 and 199995 more"))
      << log.Errors().substr(0, 500);
}

// A blob that is not a JSON object of integers changes nothing at all.
TEST_F(CloudSaveTest, BlobsThatAreNotObjectsOfIntegersChangeNothing) {
  // Covers values of the wrong type, a top level that isn't an object, a missing closing brace, a
  // stray byte after the object, and a key outside ASCII.
  const char* texts[] = {R"({"Gold":1.5})",    R"({"Gold":"9"})",   R"({"Gold":[1]})", R"([1,2])",
                         R"({"Gold":100)",     "not json at all",  R"({"Gold":true})", R"({"Gold":null})",
                         "{\"Gold\":100}\x01", "{\"G\xc3\xb6ld\":1}"};
  DataManager& dm = DataManager::Instance();
  PlayerPrefs::SetInt("Gold", 10);
  PlayerPrefs::Save();
  tw::SetErrorLogToStderr(false);
  for (const char* t : texts) {
    tw::LogCapture log;
    // Puts a good member in front of the bad text, dropping the text's own opening brace:
    // {"Gold":1.5} becomes {"TotalGold":5,"Gold":1.5}. The good member must not be taken either,
    // unlike in a blob whose members are all integers.
    EXPECT_FALSE(dm.SavedDataToProfile(Blob(R"({"TotalGold":5,)" + std::string(t).substr(t[0] == '{' ? 1 : 0)))) << t;
    EXPECT_FALSE(dm.SavedDataToProfile(Blob(t))) << t;
    // Shows that the load left nothing waiting to be written, which reading back two keys could
    // miss.
    EXPECT_FALSE(PlayerPrefs::Store().HasPendingChanges()) << t;
    EXPECT_EQ(dm.GetGold(), 10) << t;
    EXPECT_EQ(PlayerPrefs::GetInt("TotalGold"), 0) << t;
  }
  tw::SetErrorLogToStderr(true);
}

// Every one-bit change anywhere in a real blob is refused, and nothing of the profile changes.
TEST_F(CloudSaveTest, EveryOneBitChangeOfABlobLeavesTheWholeProfileUnchanged) {
  DataManager& dm = DataManager::Instance();
  PlayerPrefs::SetInt("Gold", 5000);
  PlayerPrefs::SetInt("Upgrade_Armor", 4);
  PlayerPrefs::SetInt("WEAPON_UNLOCKDagger", 1);
  PlayerPrefs::SetFloat(ProfileKeys::TotalHealed, 321.0f);
  PlayerPrefs::Save();
  // The blob holds the first profile, with 5000 gold; the profile is changed straight after.
  const std::vector<uint8_t> blob = dm.ProfileToSavedData();
  ASSERT_GT(blob.size(), 100u);
  // A different profile is in place when the damaged blobs arrive, so taking one would show.
  PlayerPrefs::SetInt("Gold", 1);
  PlayerPrefs::SetInt("Upgrade_Armor", 1);
  PlayerPrefs::DeleteKey("WEAPON_UNLOCKDagger");
  PlayerPrefs::SetFloat(ProfileKeys::TotalHealed, 2.0f);
  PlayerPrefs::Save();
  const std::string before = dm.ProfileToSavedJson();
  tw::SetErrorLogToStderr(false);
  int refused = 0;
  for (size_t i = 0; i < blob.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<uint8_t> damaged = blob;
      damaged[i] ^= static_cast<uint8_t>(1u << bit);
      tw::LogCapture log;
      refused += dm.SavedDataToProfile(damaged) ? 0 : 1;
      // Checked after each damaged blob, since a change made by one and undone by another would
      // not show in the comparison at the end.
      ASSERT_FALSE(PlayerPrefs::Store().HasPendingChanges()) << "byte " << i << " bit " << bit;
    }
  }
  tw::SetErrorLogToStderr(true);
  // Eight variants for each byte of the blob, and all of them must be refused.
  EXPECT_EQ(refused, static_cast<int>(blob.size() * 8));
  EXPECT_EQ(dm.ProfileToSavedJson(), before);
  EXPECT_FALSE(PlayerPrefs::HasKey(ProfileKeys::prevSavedGame));
  // The control: the same blob without damage loads, so the refusals above were due to the changed
  // bits.
  ASSERT_TRUE(dm.SavedDataToProfile(blob)) << "the undamaged blob is good";
  EXPECT_EQ(dm.GetGold(), 5000);
}

TEST_F(CloudSaveTest, SaveSpendLoadRestoresTheGoldThroughTheStandIn) {
  tw::LocalGameServices* services = InstallLocal(dir_ / "services");
  DataManager& dm = DataManager::Instance();
  dm.AddGold(1500);
  // Starts a chain of opening, writing and showing the result. It goes on as the engine steps, so
  // the alert is looked for after the frames below.
  dm.SaveSavedGame();
  Frames(3);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], std::make_pair(std::string("Success"), std::string("Wrote game data successfully.")));
  // The fallback "0" stands for a key that was not set, so another value shows that the save
  // recorded its outcome.
  const std::string written = PlayerPrefs::GetString(ProfileKeys::prevSavedGame, "0");
  EXPECT_NE(written, "0");
  EXPECT_TRUE(fs::exists(services->SavesFolder() / "Tarnwick1.dat"));
  // The alert is closed and a frame stepped, so the load's alert is the only one counted later.
  tw::CloseTopAlert();
  Frames(1);

  // Spending after the save leaves 300 in the profile and 1500 in the saved game, so the load has
  // something to restore.
  dm.AddGold(-1200);
  ASSERT_EQ(dm.GetGold(), 300);
  dm.CheckSavedGame();
  Frames(4);
  EXPECT_EQ(dm.GetGold(), 1500);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0], std::make_pair(std::string("Success"), std::string("Load data from server successfully.")));
  EXPECT_NE(PlayerPrefs::GetString(ProfileKeys::prevSavedGame, "0"), "0");
  EXPECT_FALSE(dm.CloudBusy());
}

// Two profiles that name the same saved-games folder trade progress through it.
TEST_F(CloudSaveTest, TwoProfilesSharingASavedGamesFolderExchangeProgress) {
  // The folder belongs to neither service, so it outlives the change from one profile to the
  // other.
  const fs::path shared = dir_ / "synced";
  InstallLocal(dir_ / "a-services", shared);
  DataManager::Instance().AddGold(4242);
  DataManager::Instance().SaveSavedGame();
  Frames(3);
  ASSERT_EQ(Alerts().size(), 1u);
  tw::CloseTopAlert();

  // Plays a second machine within one process: the engine is reset, the first store is closed
  // before the second opens, and a new service points at the same saved games.
  tw::Engine::Reset();
  PlayerPrefs::Close();
  PlayerPrefs::Open(dir_ / "second-profile");
  InstallLocal(dir_ / "b-services", shared);
  DataManager& other = DataManager::Instance();
  // Shows that the second profile starts without the first one's gold, so the 4242 found later
  // came through the shared folder.
  ASSERT_EQ(other.GetGold(), 0);
  other.CheckSavedGame();
  Frames(4);
  EXPECT_EQ(other.GetGold(), 4242);
}

// Each case breaks one step of a save or a load. Whichever step fails, the player gets one alert,
// the record of the last saved game stays unset, and the manager is free for another try.
TEST_F(CloudSaveTest, EachFailureShowsItsAlertAndWritesNothing) {
  struct Case {
    const char* name;
    // Picks which error field of FailingServices to fill, and with it the step that fails. It is
    // null for the case where the opened handle is closed without an error.
    std::string FailingServices::*error;
    bool closedHandle;
    bool load;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"open fails on save", &FailingServices::openError, false, false, "Write Error",
       "Write game data failed with error: the cloud service reported a problem (the details are in the log)"},
      {"handle not open", nullptr, true, false, "Write Error",
       "Write game data failed with error: the cloud service reported a problem (the details are in the log)"},
      {"write fails", &FailingServices::writeError, false, false, "Write Error",
       "Writing game data failed with error: the cloud service reported a problem (the details are in the log)"},
      {"read fails", &FailingServices::readError, false, true, "Load Error",
       "Reading game data failed with error: the cloud service reported a problem (the details are in the log)"},
      {"open fails on load", &FailingServices::openError, false, true, "Load Error",
       "Opening the saved game failed with error: the cloud service reported a problem (the details are in the log)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingServices* s = InstallFailing();
    DataManager& dm = DataManager::Instance();
    // A good blob is in place, so a load fails because of the chosen step and not for lack of
    // data.
    s->stored = dm.ProfileToSavedData();
    // "network down" stands for the platform's own wording. It is looked for in the log below,
    // while the alert must match the fixed message of the case.
    if (c.error != nullptr) s->*c.error = "network down";
    s->openGivesClosedHandle = c.closedHandle;
    tw::LogCapture log;
    tw::SetErrorLogToStderr(false);
    c.load ? dm.CheckSavedGame() : dm.SaveSavedGame();
    Frames(4);
    tw::SetErrorLogToStderr(true);
    // The platform's own words are for the log, not for the player's alert.
    if (c.error != nullptr) {
      EXPECT_TRUE(log.HasError("network down")) << log.Errors();
    }
    // The alerts are copied before closing, since Alerts() reads them from the live world.
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, c.title);
    EXPECT_EQ(alerts[0].second, c.message);
    EXPECT_FALSE(PlayerPrefs::HasKey(ProfileKeys::prevSavedGame));
    EXPECT_FALSE(dm.CloudBusy());
    // Closed and stepped away, so the next case again finds exactly one alert.
    tw::CloseTopAlert();
    Frames(1);
  }
}

// A load that applies nothing says why, in the player's language, and logs it; the profile and
// "prevSavedGame" stay as they were.
TEST_F(CloudSaveTest, LoadsThatApplyNothingSayWhy) {
  struct Case {
    const char* name;
    // A function and not a ready blob, because one case has to change the cipher settings while it
    // makes its blob.
    std::function<std::vector<uint8_t>(DataManager&)> blob;
    const char* term;
    const char* logged;
  };
  const Case cases[] = {
      {"an empty saved game", [](DataManager&) { return std::vector<uint8_t>{}; }, "UI_CloudLoadEmpty",
       "holds no data"},
      {"a blob written under other cipher settings",
       [](DataManager& dm) {
         // Only the password differs, which is enough to make the blob unreadable. The fixture's
         // settings must be back before the load, or the blob would decipher.
         EXPECT_EQ(DataManager::ConfigureCloudSave("OtherPass1", kSalt, kVector), "");
         PlayerPrefs::SetInt("Gold", 999);
         std::vector<uint8_t> other = dm.ProfileToSavedData();
         EXPECT_EQ(DataManager::ConfigureCloudSave(kPassword, kSalt, kVector), "");
         return other;
       },
       "UI_CloudLoadUnreadable", "cannot be deciphered"},
      {"a blob that is no object of integers", [](DataManager&) { return Blob(R"({"Gold":"lots"})"); },
       "UI_CloudLoadDamaged", "not a JSON object of integers"},
  };
  for (const char* language : {"English", "German"}) {
    tw::Localization::SetLanguage(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      FailingServices* s = InstallFailing();
      DataManager& dm = DataManager::Instance();
      // The blob is made before the gold is set to 33, because one of the cases sets the gold to
      // 999 while making it.
      s->stored = c.blob(dm);
      PlayerPrefs::SetInt("Gold", 33);
      PlayerPrefs::Save();
      tw::LogCapture log;
      tw::SetErrorLogToStderr(false);
      dm.CheckSavedGame();
      Frames(4);
      tw::SetErrorLogToStderr(true);
      EXPECT_TRUE(log.HasError(c.logged)) << log.Errors();
      const auto alerts = Alerts();
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].first, tw::Localization::Get("UI_LoadError"));
      EXPECT_EQ(alerts[0].second, tw::Localization::Get(c.term));
      // The line above compares two results of the same lookup, so this one makes sure that the
      // lookup gave a text and not the key itself.
      EXPECT_NE(alerts[0].second, c.term) << "the term has a text";
      EXPECT_EQ(dm.GetGold(), 33);
      EXPECT_FALSE(PlayerPrefs::HasKey(ProfileKeys::prevSavedGame));
      EXPECT_FALSE(dm.CloudBusy());
      tw::CloseTopAlert();
      Frames(1);
    }
  }
  // A failed read in German shows German text only: the platform's English stays in the log.
  FailingServices* s = InstallFailing();
  // An error from the platform comes in its own language, whatever the game is set to, so it must
  // not be pasted into the alert.
  s->readError = "network down";
  tw::SetErrorLogToStderr(false);
  DataManager::Instance().CheckSavedGame();
  Frames(4);
  tw::SetErrorLogToStderr(true);
  const auto alerts = Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  // The German wording is written out here, so the check doesn't lean on the lookup that the alert
  // itself uses.
  EXPECT_EQ(alerts[0].first, "Laden fehlgeschlagen");
  EXPECT_EQ(alerts[0].second.find("network"), std::string::npos) << alerts[0].second;
  EXPECT_NE(alerts[0].second.find("Cloud-Dienst"), std::string::npos) << alerts[0].second;
  tw::Localization::SetLanguage("English");
}

// DataManager runs one cloud operation at a time, saves and loads together: while one is under
// way, a further press is dropped and not queued.
TEST_F(CloudSaveTest, ASecondPressWhileOneIsUnderWayIsIgnored) {
  FailingServices* s = InstallFailing();
  DataManager& dm = DataManager::Instance();
  // All three presses come before any frame is stepped, so no answer has arrived yet and the first
  // save is still under way for the other two.
  dm.SaveSavedGame();
  dm.SaveSavedGame();
  dm.CheckSavedGame();
  EXPECT_TRUE(dm.CloudBusy());
  Frames(4);
  // One open and one write show that neither the second save nor the load got as far as the
  // service.
  EXPECT_EQ(s->opens, 1);
  EXPECT_EQ(s->writes, 1);
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_FALSE(dm.CloudBusy());
  tw::CloseTopAlert();
  dm.SaveSavedGame();
  Frames(4);
  EXPECT_EQ(s->writes, 2) << "a press after the outcome goes ahead";
}

// A save and a load treat an unready service differently: the save gives up at once and without an
// alert, while the load keeps looking for a while and then says that it gave up.
TEST_F(CloudSaveTest, ServicesNotReadyMeanNothingHappens) {
  FailingServices* s = InstallFailing();
  s->initialized = false;
  DataManager& dm = DataManager::Instance();
  dm.SaveSavedGame();
  EXPECT_FALSE(dm.CloudBusy());
  dm.CheckSavedGame();
  // The load looks for the services once a second, at most eleven times.
  tw::SetErrorLogToStderr(false);
  // Twelve seconds of frames, which is longer than the load keeps looking.
  for (int i = 0; i < 12 * 60; ++i) tw::Engine::Frame();
  tw::SetErrorLogToStderr(true);
  EXPECT_FALSE(dm.CloudBusy());
  EXPECT_EQ(s->opens, 0);
  // One alert for two presses: the save that found no service added none.
  ASSERT_EQ(Alerts().size(), 1u) << "the load that gave up says so";
  EXPECT_EQ(Alerts()[0].second, tw::Localization::Get("UI_CloudLoadNotReady"));
  tw::CloseTopAlert();
  Frames(1);

  // Signed in within the 11 s: the load goes ahead.
  s->stored = dm.ProfileToSavedData();
  dm.CheckSavedGame();
  // Five seconds without a service, then up to two with it: seven in all, inside the eleven, and
  // long enough for another of the once-a-second looks.
  for (int i = 0; i < 5 * 60; ++i) tw::Engine::Frame();
  s->initialized = true;
  for (int i = 0; i < 2 * 60; ++i) tw::Engine::Frame();
  EXPECT_EQ(s->opens, 1);
  EXPECT_EQ(Alerts().size(), 1u);
}

TEST_F(CloudSaveTest, SettingsOfTheWrongFormTurnTheCloudSaveOff) {
  struct Case {
    const char* json;
    const char* problem;
  };
  // Each case has one setting that is missing or of the wrong form. A number where text is
  // expected counts as missing. The vector with the accented letter is 16 bytes long in UTF-8, but
  // it is refused because it isn't plain ASCII.
  const Case cases[] = {
      {R"({})", "cloudSave.password is missing"},
      {R"({"cloudSave":{"password":"short","salt":"SaltSaltSaltSalt","vector":"VectorVector1234"}})",
       "cloudSave.password must be 10 ASCII characters"},
      {R"({"cloudSave":{"password":"Pw10charsX","vector":"VectorVector1234"}})", "cloudSave.salt is missing"},
      {R"({"cloudSave":{"password":"Pw10charsX","salt":"SaltSaltSaltSalt!","vector":"VectorVector1234"}})",
       "cloudSave.salt must be 16 ASCII characters"},
      {R"({"cloudSave":{"password":"Pw10charsX","salt":"SaltSaltSaltSalt","vector":"Vector\u00e9ector123"}})",
       "cloudSave.vector must be 16 ASCII characters"},
      {R"({"cloudSave":{"password":"Pw10charsX","salt":"SaltSaltSaltSalt","vector":16}})", "cloudSave.vector is missing"},
  };
  tw::SetErrorLogToStderr(false);
  for (const Case& c : cases) {
    // The text itself loads without trouble in each case; the form of the settings is judged by
    // ConfigureCloudSaveFromDeployment.
    ASSERT_TRUE(tw::DeploymentSettings::LoadText(c.json)) << c.json;
    tw::LogCapture log;
    const std::string problem = DataManager::ConfigureCloudSaveFromDeployment();
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    // The problem is both returned and logged, so it can be found without the caller passing it
    // on.
    EXPECT_TRUE(log.HasError(c.problem)) << c.json;
    EXPECT_EQ(log.Errors().find("Pw10charsX"), std::string::npos) << "the password never reaches the log";
    EXPECT_FALSE(DataManager::CloudSaveAvailable());
    EXPECT_EQ(DataManager::CloudSaveProblem(), problem);
    // With the cloud save off, no blob is made at all, and the empty result is how a caller can
    // tell.
    EXPECT_TRUE(DataManager::Instance().ProfileToSavedData().empty());
  }
  tw::SetErrorLogToStderr(true);
  // A file that is not there, or not an object, leaves no settings.
  tw::LogCapture log;
  tw::SetErrorLogToStderr(false);
  EXPECT_FALSE(tw::DeploymentSettings::Load(dir_ / "nowhere.json"));
  EXPECT_TRUE(log.HasError("deployment settings not found"));
  EXPECT_FALSE(tw::DeploymentSettings::LoadText("[1]"));
  // Settings that couldn't be read are reported as such, and not as a missing password.
  EXPECT_NE(DataManager::ConfigureCloudSaveFromDeployment().find("deployment settings file could not be read"), std::string::npos);
  EXPECT_FALSE(DataManager::CloudSaveAvailable());
  tw::SetErrorLogToStderr(true);
  // A failed load also drops the settings read before it: the last case above did have a password.
  EXPECT_FALSE(tw::DeploymentSettings::Get("cloudSave.password").has_value());

  ASSERT_TRUE(tw::DeploymentSettings::LoadText(
      R"({"cloudSave":{"password":"Pw10charsX","salt":"SaltSaltSaltSalt","vector":"VectorVector1234"}})"));
  // Good settings turn the cloud save on again after the failures, so being off isn't final.
  EXPECT_EQ(DataManager::ConfigureCloudSaveFromDeployment(), "");
  EXPECT_TRUE(DataManager::CloudSaveAvailable());
  // The settings are shared by the process and TearDown doesn't clear them, so the test does it.
  tw::DeploymentSettings::Clear();
}

// Runs the deployment.json beside the asset folder through the same checks as the cases above, so
// a password, salt or vector of the wrong length fails here and not on a player's machine.
TEST_F(CloudSaveTest, ShippedDeploymentSettingsAreUsable) {
  ASSERT_TRUE(tw::DeploymentSettings::Load(tw::DeploymentSettings::Resolve(
      (fs::path(TW_ASSET_DIR).parent_path() / "deployment.json").string())));
  EXPECT_EQ(DataManager::ConfigureCloudSaveFromDeployment(), "");
  tw::DeploymentSettings::Clear();
}

TEST_F(CloudSaveTest, Base64IsStandardAndCanonical) {
  EXPECT_EQ(Crypto::ToBase64({'M', 'a'}), "TWE=");
  // These two bytes need both characters that differ between the standard and the URL alphabets:
  // their bits split into 62, 63 and 60, which are '+', '/' and '8'.
  EXPECT_EQ(Crypto::ToBase64({0xfb, 0xff}), "+/8=");
  EXPECT_EQ(Crypto::FromBase64("TWE="), (std::vector<uint8_t>{'M', 'a'}));
  // TWF= would decode to the same two bytes as TWE=, but its unused low bits aren't zero, so it
  // isn't the canonical form. The others have missing or misplaced padding, a line break, text
  // after the padding, the URL alphabet, or padding alone.
  for (const char* bad : {"TWF=", "TWE", "TW=E", "T\nWE=", "TWE=TWE=", "TW-_", "===="}) {
    EXPECT_FALSE(Crypto::FromBase64(bad).has_value()) << bad;
  }
  EXPECT_EQ(Crypto::Decrypt("", kPassword), "");
  // AAAA is good Base64 for three bytes, too few for a cipher block. Decrypt answers a failure
  // with an empty string, the same as for empty input, so a caller can't tell the two apart by the
  // result.
  EXPECT_EQ(Crypto::Decrypt("AAAA", kPassword), "") << "not a whole cipher block";
}

}  // namespace
