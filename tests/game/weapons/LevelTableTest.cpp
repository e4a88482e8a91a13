#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "tests/CaseName.h"
#include "tests/TestFolders.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace weapons_test {
namespace {

/// What one level brings, as changes of the weapon's own numbers.
struct LevelGains {
  float damage = 0, area = 0, cool = 0;
  int number = 0, pierce = 0;
  float duration = 0, speed = 0;
};

/// One weapon template's gains for levels 2 to 7, as the game's design gives them; the template
/// names the test case.
struct WeaponLevels {
  const char* weapon;
  std::array<LevelGains, 6> rows;
};

// Rows: damage, area, cool, number, pierce, duration, speed.
const WeaponLevels kTables[] = {
    // Close-range and orbiting weapons.
    {"Whip", {{{5, 0, -0.1f}, {10}, {0, 0.2f}, {5, 0, -0.1f}, {10, 0.1f}, {10, 0.1f}}}},
    {"CircleLightning",
     {{{3, 0.2f}, {0, 0.1f, -0.2f}, {3, 0.1f}, {3, 0, -0.2f}, {3, 0.1f}, {0, 0.1f, -0.2f}}}},
    {"Sickle",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, -0.2f}}}},
    {"Scythe",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, -0.2f}}}},
    {"ButterflyBlade",
     {{{0, 0, 0, 1}, {5, 0.2f}, {5, 0, 0, 0, 0, -0.2f}, {0, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, -0.2f}}}},
    {"Eyes",
     {{{0, 0.1f, 0, 0, 0, 0, 0.05f},
       {5, 0, 0, 1},
       {5, 0.1f},
       {0, 0, -0.1f, 0, 0, 0, 0.05f},
       {5, 0, -0.2f},
       {5, 0, 0, 1}}}},
    // The plain variants only count their levels.
    {"Whip_Plain", {}},
    {"CircleLightning_Aura", {}},
    // Straight-shot weapons.
    {"Dagger", {{{5, 0, 0, 2}, {10, 0.1f}, {10, 0, 0, 1}, {10, 0, 0, 0, 1}, {0, 0.2f, 0, 2}, {10, 0, 0, 0, 1}}}},
    {"FireBoomerang",
     {{{5, 0, 0, 1}, {0, 0.1f}, {0, 0, 0, 0, 1}, {5, 0, 0, 1}, {5, 0, 0, 1}, {5, 0, 0, 0, 1}}}},
    {"ShotGun",
     {{{1, 0, 0, 1},
       {0, 0, -0.2f, 1},
       {4, 0, 0, 0, 1},
       {0, 0, -0.2f, 0, 0, 0.1f},
       {0, 0, 0, 1, 1},
       {5, 0, 0, 0, 0, 0.2f}}}},
    {"MusicNote",
     {{{5, 0, -0.2f}, {10, 0.1f}, {5, 0, 0, 0, 1}, {10, 0, 0, 1}, {10, 0, -0.2f}, {0, 0.1f, 0, 1}}}},
    {"WoodenCross",
     {{{5, 0, -0.05f}, {5, 0, 0, 0, 1}, {0, 0, 0, 1}, {10, 0.2f}, {0, 0, -0.05f, 0, 2}, {10, 0, 0, 1}}}},
    {"XCross",
     {{{5, 0, 0, 0, 1}, {0, 0, 0, 1}, {10, 0.2f}, {5, 0, 0, 1}, {10, 0, -0.05f}, {0, 0, -0.05f, 0, 2}}}},
    // Strike, bomb and bouncing weapons; none of them gains piercing.
    {"Bomb", {{{5}, {0, 0.1f, -0.1f}, {5, 0, -0.1f}, {5, 0, 0, 1}, {5}, {5, 0.1f}}}},
    {"Lightning", {{{0, 0, 0, 1}, {5}, {5, 0.1f}, {5, 0, -0.2f}, {5, 0, 0, 1}, {0, 0.1f, -0.2f}}}},
    {"Tornado", {{{5}, {5, 0.1f}, {5, 0, 0, 0, 0, 0.4f}, {5, 0, 0, 1}, {5, 0.2f}, {0, 0, 0, 1, 0, 0.2f}}}},
    {"FairyExplosion",
     {{{3, 0, -1}, {3, 0.2f}, {0, 0, -1, 2}, {3, 0, 0, 0, 0, 0.1f}, {0, 0, -1, 0, 0, 0.15f}, {10, 0, -1}}}},
    {"ReflectingSpear",
     {{{5},
       {0, 0.2f, 0, 1},
       {10, 0, 0, 0, 0, 0, 0.2f},
       {0, 0.2f, 0, 1},
       {10, 0, 0, 0, 0, 0.3f},
       {10, 0, 0, 0, 0, 0, 0.2f}}}},
};

/// Levels `w` up from 2 to 9: each level to 7 changes the weapon's numbers by its row, the levels
/// beyond the top change nothing, and the weapon ends at level 9.
void ExpectLevelGains(Weapon& w, const std::array<LevelGains, 6>& rows) {
  for (int reached = 2; reached <= 9; ++reached) {
    const LevelGains before{w.damageAdjust,    w.area,     w.originCool,     w.originProjectileNumber,
                            w.penetrateAdjust, w.duration, w.projectileSpeed};
    EXPECT_EQ(w.LevelUp(), reached);
    const LevelGains want = reached <= 7 ? rows[static_cast<size_t>(reached - 2)] : LevelGains{};
    SCOPED_TRACE("level " + std::to_string(reached));
    EXPECT_FLOAT_EQ(w.damageAdjust - before.damage, want.damage);
    EXPECT_NEAR(w.area - before.area, want.area, 1e-5f);
    EXPECT_NEAR(w.originCool - before.cool, want.cool, 1e-5f);
    EXPECT_EQ(w.originProjectileNumber - before.number, want.number);
    EXPECT_EQ(w.penetrateAdjust - before.pierce, want.pierce);
    EXPECT_NEAR(w.duration - before.duration, want.duration, 1e-5f);
    EXPECT_NEAR(w.projectileSpeed - before.speed, want.speed, 1e-5f);
  }
  EXPECT_EQ(w.level, 9);
}

class LevelTable : public closerange_test::CloseRange, public ::testing::WithParamInterface<WeaponLevels> {};

TEST_P(LevelTable, EachLevelAppliesItsRowAndLaterLevelsNothing) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  ExpectLevelGains(*w, GetParam().rows);
}

// Every weapon template carries what the panels, the HUD and the collection read.
TEST_P(LevelTable, TemplateIsComplete) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->MaxLevel, 7);
  EXPECT_FALSE(w->weaponName.empty());
  EXPECT_NE(w->weaponIcon, nullptr);
  EXPECT_NE(w->weaponIconUpgraded, nullptr);
  EXPECT_NE(w->weaponIcon, w->weaponIconUpgraded);
  EXPECT_EQ(w->upgradeDescription.size(), static_cast<size_t>(w->MaxLevel));
  EXPECT_FALSE(w->ultDescription.empty());
  Frames(1);  // pools of the members that build them at start
  ASSERT_FALSE(w->normalSpawnPool.empty());
  ASSERT_FALSE(w->ultSpawnPool.empty());
  const Projectile* normal = w->normalSpawnPool.front()->GetComponent<Projectile>();
  const Projectile* ult = w->ultSpawnPool.front()->GetComponent<Projectile>();
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(ult, nullptr);
  EXPECT_FALSE(normal->upgraded);
  EXPECT_TRUE(ult->upgraded);
  EXPECT_TRUE(w->normalSpawnPool.front()->CompareTag("Weapon"));
  EXPECT_TRUE(w->ultSpawnPool.front()->CompareTag("Weapon"));
}

// Every term the weapon builds from its code or names in its template has a text for players.
TEST_P(LevelTable, EveryTermHasItsText) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  const std::string code = "Weapon_" + w->weaponName;
  std::vector<std::string> terms = {code + "_Name", code + "_Description", code + "Ult_Name",
                                    code + "Ult_Description", w->ultDescription};
  terms.insert(terms.end(), w->upgradeDescription.begin(), w->upgradeDescription.end());
  for (const std::string& t : terms) {
    EXPECT_TRUE(tw::Localization::Has(t)) << t;
    EXPECT_NE(tw::Localization::Get(t), t) << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Weapons, LevelTable, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<WeaponLevels>& info) { return std::string(info.param.weapon); });

// The fairy burst loses a whole second four times; its base cool-down stays above 0.
TEST_F(LevelTable, FairyBurstCoolDownStaysAboveZeroAtTheTopLevel) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, "FairyExplosion");
  ASSERT_NE(w, nullptr);
  while (w->level < w->MaxLevel) w->LevelUp();
  EXPECT_GT(w->originCool, 0.5f);
}

/// A level table a template gets wrong, and what the message about it says.
struct BadTable {
  const char* what;
  const char* table;
  const char* says;
};

const BadTable kBadTables[] = {
    {"unknown stat", R"({"2": {"damage": 5}, "3": {"damag": 10}})", R"(level 3: no stat "damag")"},
    {"stat as text", R"({"2": {"damage": "5"}})", "level 2: damage must be a number, not string"},
    {"part of a projectile", R"({"2": {"damage": 5}, "4": {"number": 1.5}})", "level 4: number must be a whole number"},
    {"part of a pierce", R"({"2": {"pierce": 0.5}})", "level 2: pierce must be a whole number"},
    {"level 1", R"({"1": {"damage": 5}, "2": {"damage": 5}})", R"(level "1" is not a whole number from 2 up)"},
    {"level by name", R"({"two": {"damage": 5}})", R"(level "two" is not a whole number from 2 up)"},
    {"level given twice", R"({"2": {"damage": 5}, "02": {"area": 0.1}})", "level 2 is given twice"},
    {"row as number", R"({"2": {"damage": 5}, "3": 10})", "level 3: expected an object of stats, not number"},
    {"table as list", R"([{"damage": 5}])", "expected an object of rows by level, not array"},
    {"huge gain", R"({"2": {"damage": 1e9}})", "level 2: damage: 1000000000.0 is out of range"},
    {"beyond the top", R"({"2": {"damage": 5}, "8": {"damage": 5}})", "level 8 is beyond MaxLevel 7"},
};

class BadLevelTable : public closerange_test::CloseRange, public ::testing::WithParamInterface<BadTable> {};

// A template with a wrong level table is made all the same, with the rest of its settings; the
// error log names the file, the weapon and the fault; the table is refused as a whole, so the
// weapon's levels only count.
TEST_P(BadLevelTable, IsRefusedWithAMessageNamingTheFileAndTheWeapon) {
  GameManager& gm = StartQuietRun();
  const std::filesystem::path dir = tw::test::FreshTestFolder("tw-levels");
  std::filesystem::create_directories(dir);
  const std::string name = "BadLevels_" + tw::test::CaseName(GetParam().what);
  const std::filesystem::path file = dir / (name + ".json");
  std::ofstream(file) << R"({"base": "Whip", "name": ")" << name << R"(", "components": [
      {"type": "Whip2", "weaponName": "Mended Whip", "levelTable": )"
                      << GetParam().table << "}]}";
  tw::Templates::AddFolder(dir.string());

  tw::SetErrorLogToStderr(false);
  tw::LogCapture log;
  Weapon* w = Take(gm, name);
  tw::SetErrorLogToStderr(true);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(log.HasError(file.string() + ": " + name + ": Whip2.levelTable: ")) << log.Errors();
  EXPECT_TRUE(log.HasError(GetParam().says)) << log.Errors();
  EXPECT_TRUE(log.HasError("the table is refused and levels only count")) << log.Errors();
  EXPECT_EQ(w->weaponName, "Mended Whip") << "the other settings are kept";
  EXPECT_TRUE(w->levelTable.empty());
  ExpectLevelGains(*w, {});
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Templates, BadLevelTable, ::testing::ValuesIn(kBadTables),
                         [](const ::testing::TestParamInfo<BadTable>& info) {
                           return tw::test::CaseName(info.param.what);
                         });

}  // namespace
}  // namespace weapons_test
