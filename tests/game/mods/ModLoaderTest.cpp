/*
 * Loads mod folders into the running game and checks what they add, what is refused and that the
 * game's own data survives. Most tests call ModLoader::Load with one or more root folders, read
 * the returned report, and then look at the tables, templates, profile and screens the mods could
 * have touched. Loaded mods are state shared by the whole process, so the fixture unloads them
 * after each test. The example mod shows the accepted path; a folder of broken mods, extended with
 * files and links made on the spot, shows the refusals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Template.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/Game.h"
#include "game/enemies/EnemySpawner.h"
#include "game/mods/ModLoader.h"
#include "game/mods/Mods.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileValues.h"
#include "game/run/GameManager.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/CharacterSelectButton.h"
#include "game/screens/MapSelect.h"
#include "game/screens/MapSelectButton.h"
#include "tests/game/screens/ScreenFixture.h"

namespace mods_test {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(TW_ASSET_DIR) / ".." / "docs" / "examples" / "mods";
const fs::path kHostile = fs::path(TW_ASSET_DIR) / ".." / "tests" / "game" / "mods" / "hostile";

// The tables and templates a mod could reach, as the game reads them now.
struct Snapshot {
  std::vector<std::string> tables;
  std::vector<std::string> templates;
  // Covers content beyond the tables and templates named in Take.
  std::string contentHash;
  // The profile in its saved form, so a changed unlock or balance would show up as different
  // bytes.
  std::vector<uint8_t> cloud;
  // The defaulted comparison covers every member, so a field added later is compared without
  // further work.
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  Snapshot s;
  for (const char* t : {"Characters", "Maps", "Stage1", "Stage2", "Stage3", "Achievement"}) {
    // A missing table is recorded as a marker and not skipped, so one that appears later also
    // counts as a change, and the entries keep their positions.
    s.tables.push_back(tw::Resources::LoadText(t).value_or("(none)"));
  }
  for (const char* t : {"Priestess", "CharacterBase", "GameScene", "MapTileStage1"}) {
    const tw::Template* tmpl = tw::Templates::Find(t);
    // Dumping the JSON to text makes any difference inside a template visible to a plain string
    // comparison.
    s.templates.push_back(tmpl != nullptr ? tmpl->json.dump() : "(none)");
  }
  s.contentHash = tw::Resources::ContentHash();
  s.cloud = DataManager::Instance().ProfileToSavedData();
  return s;
}

class ModLoaderTest : public frontend_test::HandDrivenTest {
 protected:
  void SetUp() override {
    HandDrivenTest::SetUp();
    // Refusals are expected here, so the error log is kept off stderr; TearDown turns it back on
    // for the tests that follow.
    tw::SetErrorLogToStderr(false);
    DataManager::ConfigureCloudSave("Pw10charsX", "SaltSaltSaltSalt", "VectorVector1234");
  }
  void TearDown() override {
    // Unloading comes before the base class tears down, and it runs even when a test stopped
    // early, so no mod reaches the next test.
    mods::ModLoader::Unload();
    tw::SetErrorLogToStderr(true);
    HandDrivenTest::TearDown();
  }

  // Mod and file must match exactly, while the reason may be any part of the refusal's full line,
  // which also holds the place within the file.
  static bool Refused(const mods::ModReport& report, const std::string& mod, const std::string& file, const std::string& reason) {
    for (const mods::ModRefusal& r : report.AllRefusals()) {
      if (r.mod == mod && r.file == file && r.Line().find(reason) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(ModLoaderTest, TheExampleModLoadsCleanAndAddsItsHeroAndMapWithoutAProfileKey) {
  // Taken before the load, as the value that Unload has to bring back.
  const std::string ownHash = tw::Resources::ContentHash();
  const mods::ModReport& report = mods::ModLoader::Load({kExamples}, true);
  ASSERT_EQ(report.mods.size(), 1u);
  const mods::ModInfo& fen = report.mods[0];
  EXPECT_TRUE(report.Clean()) << report.Text();
  EXPECT_TRUE(fen.loaded);
  EXPECT_EQ(fen.id, "Fen");
  EXPECT_EQ(fen.name, "The Fen");
  EXPECT_EQ(fen.version, "1.0.0");
  EXPECT_EQ(fen.gameVersions, std::vector<std::string>{"0.1.0"});
  EXPECT_EQ(mods::Mods::Heroes(), std::vector<std::string>{"Ranger"});
  ASSERT_EQ(mods::Mods::Maps().size(), 1u);
  EXPECT_EQ(mods::Mods::Maps()[0].code, "Fen");
  EXPECT_EQ(mods::Mods::Maps()[0].schedule, "FenStage");
  EXPECT_NE(tw::Sprites::Find("Thumb/Fen"), nullptr);
  EXPECT_EQ(tw::Localization::Get("Map_Fen_Name"), "The Fen");

  // Its rows are in the tables the game reads, never in the ones that decide profile keys.
  EXPECT_NE(tw::Resources::LoadText("Maps")->find("Fen,"), std::string::npos);
  // LoadText gives the table with the mods' rows, LoadOwnText the game's table without them.
  EXPECT_EQ(tw::Resources::LoadOwnText("Maps")->find("Fen,"), std::string::npos);
  EXPECT_TRUE(DataManager::IsUnlock(DataManager::CHAR_UNLOCK, "Ranger"));
  EXPECT_TRUE(DataManager::IsUnlock(DataManager::MAP_UNLOCK, "Fen"));
  // Buying the map and unlocking the hero both go through the normal profile calls, yet neither
  // may write a flag, as the two HasKey checks below confirm.
  EXPECT_TRUE(DataManager::Instance().PurchaseUnlock(DataManager::MAP_UNLOCK, "Fen", 100));
  DataManager::Instance().Unlock(DataManager::CHAR_UNLOCK, "Ranger");
  EXPECT_FALSE(tw::PlayerPrefs::HasKey(profile_values::FlagKey(DataManager::MAP_UNLOCK, "Fen")));
  EXPECT_FALSE(tw::PlayerPrefs::HasKey(profile_values::FlagKey(DataManager::CHAR_UNLOCK, "Ranger")));
  // One of the game's own maps stays locked: the mod opens its own content only.
  EXPECT_FALSE(DataManager::IsUnlock(DataManager::MAP_UNLOCK, "Lava"));

  // The set a run names, and the content hash, follow the mod; taking it back restores both.
  ASSERT_EQ(mods::Mods::Active().size(), 1u);
  EXPECT_EQ(mods::Mods::Active()[0].hash, fen.hash);
  EXPECT_EQ(fen.hash.size(), 40u);
  EXPECT_FALSE(mods::Mods::ActiveSetHash().empty());
  EXPECT_FALSE(mods::Mods::RunCountsForAchievements());
  EXPECT_TRUE(DataManager::IsModdedSession());
  EXPECT_NE(tw::Resources::ContentHash(), ownHash);
  // From here on each check is the reverse of one above: hash, template, table and active set are
  // back as they were.
  mods::ModLoader::Unload();
  EXPECT_EQ(tw::Resources::ContentHash(), ownHash);
  EXPECT_FALSE(tw::Templates::Exists("Ranger"));
  EXPECT_EQ(tw::Resources::LoadText("Maps"), tw::Resources::LoadOwnText("Maps"));
  EXPECT_TRUE(mods::Mods::Active().empty());
}

TEST_F(ModLoaderTest, TheHeroAndMapScreensOfferTheExampleOpen) {
  mods::ModLoader::Load({kExamples}, true);
  Open("CharacterScene");
  const CharacterSelect* heroes = FindComponent<CharacterSelect>();
  ASSERT_NE(heroes, nullptr);
  const CharacterSelectButton* wren = nullptr;
  for (const auto& t : heroes->tiles) {
    // A tile handle can be empty, so it is tested before its code is read.
    if (t && t->code == "Ranger") wren = t.Get();
  }
  ASSERT_NE(wren, nullptr);
  EXPECT_TRUE(wren->isUnlocked);
  // The game's own 12 tiles, as counted in the test of the broken mods, plus the Ranger.
  EXPECT_EQ(heroes->tiles.size(), 13u);
  Open("MapScene");
  const MapSelect* maps = FindComponent<MapSelect>();
  ASSERT_NE(maps, nullptr);
  const MapSelectButton* fen = nullptr;
  for (const auto& b : maps->buttons) {
    if (b && b->code == "Fen") fen = b.Get();
  }
  ASSERT_NE(fen, nullptr);
  EXPECT_TRUE(fen->isUnlocked);
}

TEST_F(ModLoaderTest, TheExampleHeroPlaysTheExampleMapOnItsOwnSchedule) {
  mods::ModLoader::Load({kExamples}, true);
  game::RunOptions run;
  run.character = "Ranger";
  run.map = "Fen";
  run.intoRun = true;
  // The choice of hero and map has to be made before StartRun, which builds the run from it.
  ASSERT_TRUE(game::ConfigureRun(run));
  GameManager& gm = StartRun();
  ASSERT_NE(gm.player.Get(), nullptr);
  EXPECT_EQ(gm.player->charName, "Ranger");
  ASSERT_NE(gm.spawner.Get(), nullptr);
  EXPECT_GT(gm.spawner->spawnData.size(), 200u);
  EXPECT_EQ(gm.tilePrefab.name, "MapTileFen");
  // Gives the mod's schedule time to bring on enemies, so the count below shows that its rows are
  // really played.
  Frames(600);
  EXPECT_GT(game::CountLive().enemies, 0);
  nlohmann::json summary;
  game::WriteSummary(summary);
  // The outer "mods" object holds the list of mods, the hash of the set and the achievement flag;
  // the inner "mods" is the list itself.
  ASSERT_EQ(summary["mods"]["mods"].size(), 1u);
  EXPECT_EQ(summary["mods"]["mods"][0]["id"], "Fen");
  EXPECT_EQ(summary["mods"]["set"], mods::Mods::ActiveSetHash());
  EXPECT_FALSE(summary["mods"]["countsForAchievements"].get<bool>());
}

TEST_F(ModLoaderTest, AModTurnedOffIsListedButNotLoadedAndTheChoiceWaitsForARestart) {
  // A mod nobody has made a choice about counts as on.
  EXPECT_TRUE(mods::Mods::PendingOn("Fen"));
  mods::Mods::SetOn("Fen", false);
  // The choice is stored as a JSON array of the ids turned off, so an id that is not in it is on.
  EXPECT_EQ(tw::PlayerPrefs::GetString(ProfileKeys::ModsOff), "[\"Fen\"]");
  const mods::ModReport& report = mods::ModLoader::Load({kExamples}, true);
  ASSERT_EQ(report.mods.size(), 1u);
  EXPECT_FALSE(report.mods[0].on);
  EXPECT_FALSE(report.mods[0].loaded);
  // The name is still read from a mod that is off, so a list can show it.
  EXPECT_EQ(report.mods[0].name, "The Fen");
  EXPECT_TRUE(mods::Mods::Heroes().empty());
  EXPECT_FALSE(tw::Templates::Exists("Ranger"));
  // The load above already followed the stored choice, so choice and loaded state agree. Turning
  // the mod on again below makes them differ until the next load.
  EXPECT_FALSE(mods::Mods::RestartPending());
  mods::Mods::SetOn("Fen", true);
  EXPECT_TRUE(mods::Mods::PendingOn("Fen"));
  EXPECT_TRUE(mods::Mods::RestartPending());
  // A choice that does not read turns nothing off.
  tw::PlayerPrefs::SetString(ProfileKeys::ModsOff, "{not json");
  EXPECT_TRUE(mods::Mods::PendingOn("Fen"));
}

// Every broken and hostile mod is refused, each refusal naming its mod, file, place and reason;
// nothing of the game changes, and the game starts and plays as it would without them.
TEST_F(ModLoaderTest, BrokenAndHostileModsAreRefusedAndChangeNothing) {
  // The broken mods are copied to a fresh folder, because the test adds files and links to them
  // and deletes everything at the end.
  const fs::path dir = tw::test::FreshTestFolder("tw-mods");
  fs::create_directories(dir);
  fs::copy(kHostile, dir, fs::copy_options::recursive);
  fs::remove(dir / "README.md");
  const std::string modJson = R"({"name": "x", "version": "1"})";
  // A schedule of a million rows.
  fs::create_directories(dir / "MillionRows" / "data");
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the load.
  std::ofstream(dir / "MillionRows" / "mod.json") << modJson;
  {
    // The block closes the stream before the load; otherwise the last rows could still sit in its
    // buffer.
    std::ofstream big(dir / "MillionRows" / "data" / "Stage2.csv");
    big << "Time,Name,Number,Kind,IsBoss\n";
    // Each row is 23 bytes, about 23 MB in all, and the refusal expected below is for size and not
    // for a bad row.
    for (int i = 0; i < 1000000; ++i) big << "1,Undead102,1,Player,0\n";
  }
  // Links leading out of the mod folder: to a file, to a folder, and a mod folder that is a link.
  fs::create_directories(dir / "Links" / "data");
  std::ofstream(dir / "Links" / "mod.json") << modJson;
  // The table has the header and row form of a schedule, so its refusal comes from where the link
  // leads. The file lies beside the mod folders: leaving the mod's own folder is enough, even
  // inside the same root.
  std::ofstream(dir / "outside.csv") << "Time,Name,Number,Kind,IsBoss\n0,Undead102,5,Player,0\n";
  fs::create_symlink(dir / "outside.csv", dir / "Links" / "data" / "Stage3.csv");
  fs::create_directory_symlink(fs::path(TW_ASSET_DIR) / "templates", dir / "Links" / "templates");
  // Here the mod folder is itself the link, so the refusal below names no file.
  fs::create_directory_symlink(fs::path(TW_ASSET_DIR), dir / "LinkedMod");

  // Taken after the files are made and before the load, so that only the load can account for a
  // difference.
  const Snapshot before = Take();
  const mods::ModReport& report = mods::ModLoader::Load({dir}, true);
  // Each row has to be found, but refusals beyond these are allowed. Several rows for one mod,
  // such as rows 2 and 3 of the same Maps.csv, show that loading goes on past the first problem
  // and reports the later ones too.
  const struct {
    const char* mod;
    const char* file;
    const char* reason;
  } kExpected[] = {
      {"BadJson", "mod.json", "not JSON"},
      {"NoModJson", "mod.json", "missing"},
      {"WrongTypes", "mod.json", "author: expected text"},
      {"WrongTypes", "templates/Priestess.json", "MaxHP"},
      {"WrongTypes", "data/Maps.csv", "row 2, column \"EnemyHP\""},
      {"WrongTypes", "data/Maps.csv", "row 3, column \"Price\""},
      {"ClimbOut", "art/page.json", "textures[0]"},
      {"ClimbOut", "templates/Climber.json", "names a template that does not exist"},
      {"HugeImage", "art/huge.png", "100000 x 100000"},
      {"MissingComponent", "templates/Ghost.json", "children[0].components[1].type: names a component that does not exist: \"Laser\""},
      {"ProfileKeys", "data/Achievement.csv", "profile keys"},
      {"ProfileKeys", "deployment.json", "deployment settings"},
      {"ProfileKeys", "bin/run.sh", "not a kind of file"},
      {"DeepNesting", "templates/Deep.json", "nested deeper"},
      {"BadSchedule", "data/Stage1.csv", "row 3, column \"Name\": no enemy"},
      {"BadSchedule", "data/Stage1.csv", "the table is skipped"},
      {"MillionRows", "data/Stage2.csv", "larger than"},
      {"Links", "data/Stage3.csv", "a link leading out of the mod folder"},
      {"Links", "templates", "a link leading out of the mod folder"},
      {"LinkedMod", "", "a link leading out"},
  };
  for (const auto& e : kExpected) EXPECT_TRUE(Refused(report, e.mod, e.file, e.reason)) << e.mod << " " << e.file << "\n" << report.Text();
  // This covers the refusals the table does not list as well: each has to name its mod and give a
  // reason.
  for (const mods::ModRefusal& r : report.AllRefusals()) {
    EXPECT_FALSE(r.mod.empty());
    EXPECT_FALSE(r.reason.empty()) << r.Line();
  }
  // One refused file is enough to keep a mod out: MillionRows has a readable mod.json and still
  // does not load.
  for (const mods::ModInfo& m : report.mods) EXPECT_FALSE(m.loaded) << m.id << "\n" << report.Text();
  EXPECT_TRUE(mods::Mods::Active().empty());
  EXPECT_FALSE(DataManager::IsModdedSession());
  EXPECT_TRUE(tw::Resources::Overlays().empty());
  EXPECT_EQ(Take(), before);
  EXPECT_FALSE(tw::Templates::Exists("Ghost"));

  // The game starts and a run plays on our own schedule.
  Open("MainMenuScene");
  Open("CharacterScene");
  // 12 tiles are the game's own heroes, one fewer than with the example mod.
  EXPECT_EQ(FindComponent<CharacterSelect>()->tiles.size(), 12u);
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  ASSERT_NE(gm.spawner.Get(), nullptr);
  // The expected count is parsed from the game's own Stage1, so rows taken from the Stage1.csv of
  // BadSchedule would show up as a different size.
  EXPECT_EQ(gm.spawner->spawnData.size(),
            EnemySpawner::ParseSchedule(*tw::Resources::LoadOwnText("Stage1"), "Stage1").size());
  // remove_all deletes a symbolic link and not what it points to, so the asset folders linked
  // above are left alone.
  fs::remove_all(dir);
}

TEST_F(ModLoaderTest, ALaterModWinsAndASecondFolderOfTheSameNameIsRefused) {
  const fs::path dir = tw::test::FreshTestFolder("tw-mods");
  for (const char* root : {"a", "b"}) {
    // Both roots hold the same two folder names, which gives four mods in the report but only two
    // different ids.
    for (const char* mod : {"One", "Two"}) {
      fs::create_directories(dir / root / mod / "data");
      std::ofstream(dir / root / mod / "mod.json") << R"({"name": "n", "version": "1"})";
      // One writes 0.5 and Two 0.75 for the same map and column, so the value read back tells
      // which mod won.
      std::ofstream(dir / root / mod / "data" / "Maps.csv") << "Code,EnemyHP\nMoor," << (mod[0] == 'O' ? "0.5" : "0.75") << "\n";
    }
  }
  const mods::ModReport& report = mods::ModLoader::Load({dir / "a", dir / "b"}, true);
  ASSERT_EQ(report.mods.size(), 4u);
  // Roots are read in the order given, so the first two entries come from "a" and load; their
  // namesakes in "b" come too late.
  EXPECT_TRUE(report.mods[0].loaded && report.mods[1].loaded);
  // The file is empty because the refusal concerns the whole folder.
  EXPECT_TRUE(Refused(report, "One", "", "found before"));
  // Two comes after One: its row is the one the game reads.
  DataManager& dm = DataManager::Instance();
  // Selecting the map fills selectedMapAdjust, which the next line reads.
  ASSERT_TRUE(dm.SelectMap("Moor", false));
  // std::get throws if the cell was not parsed as a float, so this checks the column's type along
  // with its value.
  EXPECT_FLOAT_EQ(std::get<float>(dm.selectedMapAdjust->at("EnemyHP")), 0.75f);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mods_test
