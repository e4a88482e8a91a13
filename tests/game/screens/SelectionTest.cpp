/*
 * Drives the hero and map selection screens through button presses, keys, a pad event and direct
 * handler calls, then checks what they show, what gets stored and which scene follows. Each
 * fixture's Screen() opens its scene on first use and afterwards returns the live screen, and
 * Tile() and Choose() find tiles by code on it. A test therefore has to store gold or unlock flags
 * before the step that reads them, and unlock flags before the scene opens. The choice itself
 * travels in the DataManager singleton, which outlives the scene change. One test words stat lines
 * without a screen, and one builds a map screen by hand to feed it incomplete data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/achievements/AchievementIds.h"
#include "game/player/Player.h"
#include "game/screens/CharacterSelect.h"
#include "game/screens/CharacterSelectButton.h"
#include "game/screens/CharacterStats.h"
#include "game/screens/MapSelect.h"
#include "game/screens/MapSelectButton.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

using Event = tw::HeadlessPlatform::Event;

class CharacterSelectTest : public HandDrivenTest {
 protected:
  // Opens the scene only when another one is active, so a choice made earlier in a test survives
  // repeated calls. The component is looked up afresh on each call, which keeps callers from
  // holding a pointer across a scene change. It throws because gtest's fatal assertions cannot be
  // used in a function that returns a value.
  CharacterSelect& Screen() {
    if (tw::SceneManager::ActiveScene() != "CharacterScene") Open("CharacterScene");
    CharacterSelect* s = FindComponent<CharacterSelect>();
    if (s == nullptr) throw std::runtime_error("no character selection");
    return *s;
  }
  // Goes through Screen(), so it can open the scene as a side effect. An unknown code gives null,
  // and the tests mostly dereference the result directly, so they must name a character that has a
  // tile.
  CharacterSelectButton* Tile(const std::string& code) {
    for (auto& t : Screen().tiles) {
      if (t && t->code == code) return t.Get();
    }
    return nullptr;
  }
  // A failed ASSERT returns from this helper and not from the test that called it, so later lines
  // of the test still run after a missing button.
  void Choose(const std::string& code) { ASSERT_TRUE(Press("Character_" + code)) << code; }
};

TEST_F(CharacterSelectTest, AFreshProfileOffersExactlyThreeHeroesAndNothingToPressYet) {
  CharacterSelect& s = Screen();
  ASSERT_FALSE(s.characters.dict.empty());
  ASSERT_EQ(s.tiles.size(), s.characters.dict.size()) << "a tile for every character of the table";
  std::vector<std::string> unlocked;
  for (auto& t : s.tiles) {
    // The equal sizes above do not tie tiles to rows by themselves; this lookup adds that each
    // tile's code really has a row.
    EXPECT_NE(s.characters.GetDictByCode("Code", t->code), nullptr) << t->code;
    if (t->isUnlocked) unlocked.push_back(t->code);
    EXPECT_EQ(t->lockicon->activeSelf(), !t->isUnlocked) << t->code;
  }
  // The order of the tiles does not matter here, but comparing vectors does depend on order, so
  // the codes are sorted to match the alphabetical list below.
  std::sort(unlocked.begin(), unlocked.end());
  EXPECT_EQ(unlocked, (std::vector<std::string>{"AssassinBomber", "Grandma", "Priestess"}));
  EXPECT_FALSE(Shown("Start"));
  EXPECT_FALSE(Shown("Buy"));
  // The handlers are called directly because both buttons are hidden at this point; they must cope
  // with having no chosen hero.
  s.StartPressed();
  s.BuyPressed();
  // A scene change takes some frames to come through, so checking at once would miss a start that
  // wrongly went ahead.
  Frames(15);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "CharacterScene") << "start before any choice does nothing";
  EXPECT_EQ(Gold(), 0);
}

TEST_F(CharacterSelectTest, EveryCharacterOnOfferHasItsRowAndItsArt) {
  // What a character needs to be offered, whichever characters there are: its row in the table
  // and the animations the screens and the run play.
  CharacterSelect& s = Screen();
  ASSERT_FALSE(s.characterTemplates.empty());
  for (const tw::TemplateRef& ref : s.characterTemplates) {
    SCOPED_TRACE(ref.name);
    const tw::Template* t = ref.Get();
    ASSERT_NE(t, nullptr);
    std::string controller, code;
    // Reads the raw template, without creating the character. The defaults turn a missing
    // component or key into an empty string, which then fails the row or animation check below
    // with a readable message.
    for (const auto& c : t->json.value("components", tw::Json::array())) {
      if (c.value("type", "") == "Animator") controller = c.value("controller", "");
      if (c.value("type", "") == "Player") code = c.value("charName", "");
    }
    EXPECT_NE(s.characters.GetDictByCode("Code", code), nullptr) << "no row for " << code;
    // Animations are found by controller name plus state, so a controller named "X" needs
    // "X/Idle", "X/Move" and "X/Sign", each with at least one frame.
    for (const char* state : {"/Idle", "/Move", "/Sign"}) {
      const tw::SpriteAnimation* a = tw::Sprites::FindAnimation(controller + state);
      EXPECT_TRUE(a != nullptr && !a->frames.empty()) << controller << state;
    }
  }
}

TEST_F(CharacterSelectTest, ALockedHeroShowsItsPriceAndBuyingItWithExactlyThatLeavesNothing) {
  Screen();
  // The price is taken from the tile, so the test keeps working when the table's price changes.
  // Holding exactly this amount also covers the boundary where the gold equals the price.
  const int price = Tile("Rogue")->price;
  SetGold(price);
  Choose("Rogue");
  EXPECT_TRUE(Shown("Buy"));
  EXPECT_FALSE(Shown("Start"));
  EXPECT_EQ(Find("Buy")->GetComponentInChildren<tw::Text>()->text, tw::Localization::Number(price));
  Screen().StartPressed();
  Frames(15);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "CharacterScene") << "a locked hero cannot start";
  ASSERT_TRUE(Press("Buy"));
  EXPECT_EQ(Gold(), 0);
  // The unlock is stored under "CHAR_UNLOCK" followed directly by the character's code, with no
  // separator.
  EXPECT_EQ(Flag("CHAR_UNLOCKRogue"), 1);
  EXPECT_TRUE(Tile("Rogue")->isUnlocked);
  EXPECT_TRUE(Shown("Start")) << "bought: start at once, without choosing again";
  EXPECT_FALSE(Shown("Buy"));
  EXPECT_TRUE(Tile("Rogue")->selected);
}

TEST(CharacterStatsLines, OneLinePerChangedColumnWordedByWhatTheRunDoesWithIt) {
  // No scene is opened in this test, so the texts have to be loaded here before any line can be
  // worded.
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  struct Case {
    const char* language;
    CSVRow row;
    std::vector<std::string> lines;
  };
  // In the first case Gold comes before Heal in the row, yet its line is fifth, after Projectiles.
  // Price is 5 and still gives no line, and Attack at 0.0 is dropped.
  const std::vector<Case> cases = {
      // A factor reads as a percent, an amount as itself; zeros say nothing; the run's order.
      {"English",
       {{"Code", std::string("X")}, {"Price", 5}, {"Gold", 0.15f}, {"Heal", 0.2f}, {"Armor", 3}, {"Attack", 0.0f},
        {"MoveSpeed", -0.3f}, {"ProjectileNumber", 1}, {"GoldArea", 0.5f}},
       {"Recovery +0.2 health a second", "Armour +3", "Move speed -0.3", "Projectiles +1", "Gold +15%",
        "Pickup range +50%"}},
      // A positive cool-down cell shortens the cool-downs; a text cell or a missing column is no change.
      {"English", {{"CoolDown", 0.08f}, {"Attack", -0.1f}, {"Luck", std::string("lots")}}, {"Damage -10%", "Cooldown -8%"}},
      {"German", {{"Duration", 0.1f}, {"Heal", 0.25f}, {"EXP", 0.125f}},
       {"Erholung +0,25 Leben pro Sekunde", "Dauer +10 %", "Erfahrung +12,5 %"}},
      {"English", {{"Code", std::string("Plain")}}, {}},
  };
  for (const Case& c : cases) {
    tw::Localization::SetLanguage(c.language);
    EXPECT_EQ(CharacterStats::Lines(c.row), c.lines) << c.language;
  }
  // The language is global state, so it is put back for the tests that expect English texts.
  tw::Localization::SetLanguage("English");
}

// The hero screen reads the numbers from the "Characters" table it ships with, so a changed row
// changes what the screen says.
class CharacterNumbersTest : public CharacterSelectTest {
 protected:
  // The altered table has to be in place before a test first calls Screen(), because the scene
  // reads its characters when it opens.
  void SetUp() override {
    CharacterSelectTest::SetUp();
    namespace fs = std::filesystem;
    saved_ = tw::Resources::Roots();
    // The process id keeps test processes running at the same time from sharing, and deleting, one
    // another's folder.
    root_ = fs::temp_directory_path() / ("tw_heroes_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "data");
    std::ifstream in(std::string(TW_ASSET_DIR) + "/data/Characters.csv");
    std::ofstream out(root_ / "data" / "Characters.csv");
    // Copies the shipped table line by line and swaps one row. The match includes the comma and is
    // tied to position 0, so a longer code that merely starts with "Rogue" would be left alone.
    for (std::string line; std::getline(in, line);) {
      // Ned (Rogue) gets seven armour and nothing else.
      if (line.rfind("Rogue,", 0) == 0) line = "Rogue,Ned,900,0,7,0,0,0,0,0,0,0,0,0,0,0";
      out << line << "\n";
    }
    // The stream lives until the end of SetUp, so it is closed here to get its buffered tail onto
    // disk before anything reads the table.
    out.close();
    // The roots are rebuilt with the temporary folder first, so its Characters.csv wins over the
    // shipped one, while other assets are still found under the saved roots.
    tw::Resources::ClearRoots();
    tw::Resources::AddRoot(root_.string());
    for (const auto& r : saved_) tw::Resources::AddRoot(r);
  }
  // Undoes SetUp in reverse: the roots stop pointing at the temporary folder before it is deleted,
  // and the base fixture is torn down last.
  void TearDown() override {
    tw::Resources::ClearRoots();
    for (const auto& r : saved_) tw::Resources::AddRoot(r);
    std::filesystem::remove_all(root_);
    CharacterSelectTest::TearDown();
  }
  std::vector<std::string> saved_;
  std::filesystem::path root_;
};

TEST_F(CharacterNumbersTest, AHeroShowsItsStartingWeaponAndTheNumbersOfItsRow) {
  CharacterSelect& s = Screen();
  EXPECT_FALSE(s.statsText->gameObject().activeInHierarchy()) << "no numbers before a hero is chosen";
  EXPECT_FALSE(s.startWeaponText->gameObject().activeInHierarchy());

  Choose("Rogue");
  EXPECT_EQ(s.statsText->text, "Armour +7") << "the changed row, and only its non-zero column";
  const Player* rogue = Tile("Rogue")->CharObj()->GetComponent<Player>();
  const tw::Template* weapon = rogue->startWeapon.Get();
  ASSERT_NE(weapon, nullptr);
  std::string code;
  // The weapon's code is dug out of its template, as the component that carries "weaponName" is
  // not known by position. The code then forms the text key, "Weapon_" + code + "_Name".
  for (const auto& c : weapon->json.at("components")) {
    if (c.contains("weaponName")) code = c.at("weaponName").get<std::string>();
  }
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(s.startWeaponText->text, "Starts with: " + tw::Localization::Get("Weapon_" + code + "_Name"));
  EXPECT_NE(s.startWeaponIcon->sprite, nullptr);
  EXPECT_TRUE(s.startWeaponIcon->gameObject().activeInHierarchy());

  // Another hero: its own row as shipped, line for line.
  Choose("Genie");
  const CSVRow* genie = s.characters.GetDictByCode("Code", "Genie");
  ASSERT_NE(genie, nullptr);
  const std::vector<std::string> lines = CharacterStats::Lines(*genie);
  // Fatal on a mismatch because the next line indexes five entries. It also pins the wording, so
  // the screen is not merely compared with the function that feeds it.
  ASSERT_EQ(lines, (std::vector<std::string>{"Armour +1", "Damage -10%", "Projectiles +1", "Luck +10%", "Experience +30%"}));
  EXPECT_EQ(s.statsText->text, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" + lines[4]);
}

TEST_F(CharacterSelectTest, OnlyTheSelectedUnlockedHeroMoves) {
  Screen();
  Choose("Priestess");
  // Steps one frame at a time and counts the distinct sprites seen on the tile. A still tile gives
  // 1 after 40 frames, and an animation that advances gives at least 2.
  auto frames = [this](const std::string& code) {
    std::set<const tw::Sprite*> seen;
    for (int i = 0; i < 40; ++i) {
      Frames(1);
      seen.insert(Tile(code)->icon->sprite);
    }
    return seen.size();
  };
  EXPECT_GE(frames("Priestess"), 2u) << "the chosen hero's tile plays its animation";
  EXPECT_EQ(frames("Grandma"), 1u) << "the others stand still";
}

TEST_F(CharacterSelectTest, TooLittleGoldOnlyFlashesTheToast) {
  Screen();
  // One coin short is the closest case that must still be refused.
  SetGold(Tile("Genie")->price - 1);
  Choose("Genie");
  ASSERT_TRUE(Press("Buy"));
  EXPECT_TRUE(Shown("Toast"));
  EXPECT_EQ(Gold(), Tile("Genie")->price - 1);
  EXPECT_EQ(Flag("CHAR_UNLOCKGenie"), 0);
  // The wait has to outlast the toast, so a longer toast would need more frames here.
  Frames(130);
  EXPECT_FALSE(Shown("Toast")) << "gone after two seconds";
}

TEST_F(CharacterSelectTest, StartCarriesTheChoiceToTheMapScreen) {
  Screen();
  Choose("Grandma");
  EXPECT_NE(Screen().charTextLabel->text.find('\n'), std::string::npos) << "line breaks in the description";
  EXPECT_EQ(Screen().charTextLabel->text.find("<br>"), std::string::npos);
  ASSERT_TRUE(Press("Start"));
  Frames(12);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MapScene");
  const DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.selectedCharacter, "Grandma");
  EXPECT_EQ(dm.selectedCharacterKind, PlayerKind::OldLady);
  // Must hold before the next check dereferences the optional; the row travels with the choice so
  // that the run can apply it.
  ASSERT_TRUE(dm.selectedCharacterAdjust.has_value());
  EXPECT_EQ(CSVObject::Text(*dm.selectedCharacterAdjust, "Code").value_or(""), "Grandma");
}

TEST_F(CharacterSelectTest, FiveUnlockedHeroesRaiseTheFirstCountOnArrival) {
  // Two stored unlocks on top of the three free heroes make five. They are written before Screen()
  // opens the scene, because the counting happens on arrival.
  for (const char* code : {"Rogue", "Bard"}) tw::PlayerPrefs::SetInt(std::string("CHAR_UNLOCK") + code, 1);
  tw::PlayerPrefs::Save();
  const std::string* five = AchievementIds::Find("achievement_unlock_5_characters");
  const std::string* ten = AchievementIds::Find("achievement_unlock_10_characters");
  ASSERT_TRUE(five != nullptr && ten != nullptr);
  Screen();
  EXPECT_EQ(Screen().counter, 5);
  EXPECT_EQ(Flag("Achievement_" + *five), 1);
  EXPECT_EQ(Flag("Achievement_" + *ten), 0);
}

TEST_F(CharacterSelectTest, BackGoesToTheMenuWithAClick) {
  Screen();
  // Called right before the press, so that the sounds examined below belong to Back.
  Hush();
  Pad(Event::Kind::Back);
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard().back(), "Click") << "through the screen's own effect player";
  Frames(12);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}

class MapSelectTest : public HandDrivenTest {
 protected:
  // Works as the hero fixture's Screen() does: the scene is reopened only when another one is
  // active, so a chosen map stays chosen between calls.
  MapSelect& Screen() {
    if (tw::SceneManager::ActiveScene() != "MapScene") Open("MapScene");
    MapSelect* s = FindComponent<MapSelect>();
    if (s == nullptr) throw std::runtime_error("no map selection");
    return *s;
  }
  MapSelectButton* Tile(const std::string& code) {
    for (auto& t : Screen().buttons) {
      if (t && t->code == code) return t.Get();
    }
    return nullptr;
  }
  void Choose(const std::string& code) { ASSERT_TRUE(Press("Map_" + code)) << code; }
};

TEST_F(MapSelectTest, AFreshProfileOpensOnlyTheMoorAndOffersNothingBeforeAChoice) {
  MapSelect& s = Screen();
  ASSERT_EQ(s.buttons.size(), 3u);
  EXPECT_TRUE(Tile("Moor")->isUnlocked);
  EXPECT_FALSE(Tile("Lava")->isUnlocked);
  EXPECT_FALSE(Tile("Glacier")->isUnlocked);
  // A locked map still shows its picture.
  EXPECT_NE(Tile("Lava")->mapImage->sprite, nullptr);
  EXPECT_FALSE(Shown("Normal"));
  EXPECT_FALSE(Shown("Hard"));
  EXPECT_FALSE(Shown("Buy"));
  s.NormalPressed();
  s.BuyPressed();
  Frames(2);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MapScene");
}

TEST_F(MapSelectTest, BuyingALockedMapReselectsItWithBothStarts) {
  Screen();
  const int price = Tile("Lava")->price;
  // The five extra coins must be left over, which shows that the price was taken once and in full.
  SetGold(price + 5);
  Choose("Lava");
  EXPECT_TRUE(Shown("Buy"));
  EXPECT_FALSE(Shown("Normal"));
  ASSERT_TRUE(Press("Buy"));
  EXPECT_EQ(Gold(), 5);
  EXPECT_EQ(Flag("MAP_UNLOCKLava"), 1);
  EXPECT_TRUE(Shown("Normal"));
  EXPECT_TRUE(Shown("Hard"));
  EXPECT_FALSE(Shown("Buy"));
  EXPECT_EQ(Screen().mapTextLabel->text, tw::Localization::Get("Map_Lava_Flavor"));
}

TEST_F(MapSelectTest, HardAndNormalStartsSetTheFlagEachTime) {
  Screen();
  Choose("Moor");
  // No frames run between the two starts, so MapScene is still active and the second Screen() call
  // returns the same selection. A reopened screen would have no map chosen, and its Normal start
  // would leave the flag at true.
  Screen().HardPressed();
  EXPECT_TRUE(DataManager::Instance().mapIsHard);
  EXPECT_EQ(DataManager::Instance().selectedMap, "Moor");
  ASSERT_TRUE(DataManager::Instance().selectedMapAdjust.has_value());
  // The same visit again, this time normal.
  Screen().NormalPressed();
  EXPECT_FALSE(DataManager::Instance().mapIsHard);
}

TEST_F(MapSelectTest, BackReturnsToTheHeroesWithoutASound) {
  Screen();
  Hush();
  Tap(tw::Key::Escape);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "CharacterScene");
  EXPECT_FALSE(HeardClip("Click"));
}

TEST_F(MapSelectTest, AMapWithoutAThumbnailOrAScheduleIsLeftOutWithALogLine) {
  tw::LogCapture log;
  tw::GameObject* o = tw::World::Get().Create("Maps");
  auto* s = o->AddComponent<MapSelect>();
  // Only Moor has both a thumbnail and a schedule that exists. Lava lacks the thumbnail entry, and
  // Glacier names a schedule that cannot be found, so each exercises a different reason for being
  // left out.
  s->mapThumpnails = {{"Moor", tw::Sprites::Find("Thumb/Moor")}, {"Glacier", tw::Sprites::Find("Thumb/Glacier")}};
  s->stageSchedules = {{"Moor", "Stage1"}, {"Lava", "Stage2"}, {"Glacier", "NoSuchSchedule"}};
  s->tileTemplate.name = "MapTile";
  // The fields above are filled in before this first frame, in which the component builds its
  // buttons from them.
  Frames(1);
  ASSERT_EQ(s->buttons.size(), 1u);
  EXPECT_EQ(s->buttons.front()->code, "Moor");
  EXPECT_TRUE(log.HasError("\"Lava\" has no thumbnail"));
  EXPECT_TRUE(log.HasError("\"Glacier\" has no stage schedule"));
}

}  // namespace
}  // namespace frontend_test
