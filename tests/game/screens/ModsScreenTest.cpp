// The Mods screen over a folder of real mods: one whole, one partly refused, one refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/mods/ModLoader.h"
#include "game/mods/Mods.h"
#include "game/profile/ProfileKeys.h"
#include "game/replays/Replay.h"
#include "game/screens/RunsScreen.h"
#include "game/screens/ModsSceneManager.h"
#include "tests/TestFolders.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

namespace fs = std::filesystem;

class ModsScreenTest : public HandDrivenTest {
 protected:
  void SetUp() override {
    HandDrivenTest::SetUp();
    mods_ = tw::test::FreshTestFolder("tw-mods-screen");
    Write("good/mod.json",
          R"({"name": "Good Words", "version": "1.2", "author": "Tess", "gameVersions": ["1.0"],
              "description": "Adds a word in both languages."})");
    Write("good/localization/Words.csv", "Term,English,German\nModsScreen_Word,Word,Wort\n");
    Write("partly/mod.json", R"({"name": "Partly", "version": "0.1"})");
    Write("partly/localization/More.csv", "Term,English,German\nModsScreen_More,More,Mehr\n");
    Write("partly/templates/Broken.json", "{ this is not JSON");
    Write("wholly/mod.json", "{ \"name\": ");
  }
  void TearDown() override {
    mods::ModLoader::Unload();
    fs::remove_all(mods_);
    HandDrivenTest::TearDown();
  }

  void Write(const std::string& relative, const std::string& text) {
    const fs::path p = mods_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  // Loads the folder as a start of the game does, then opens the screen.
  void LoadAndOpen() {
    mods::ModLoader::Load({mods_}, true);
    Open("ModsScene");
  }

  static std::string TextOf(const std::string& path) {
    const size_t slash = path.find('/');
    tw::GameObject* o = Find(path.substr(0, slash));
    if (o == nullptr) return "<no " + path + ">";
    tw::Transform* t = slash == std::string::npos ? &o->transform() : o->transform().Find(path.substr(slash + 1));
    const tw::Text* text = t != nullptr ? t->gameObject().GetComponentInChildren<tw::Text>() : nullptr;
    return text != nullptr ? text->text : "<no text in " + path + ">";
  }

  static std::string Off() { return tw::PlayerPrefs::GetString(ProfileKeys::ModsOff, ""); }
  static std::string When() {
    ModsSceneManager* screen = FindComponent<ModsSceneManager>();
    return screen != nullptr && screen->whenText ? screen->whenText->text : "";
  }

  fs::path mods_;
};

TEST_F(ModsScreenTest, ShowsEachModWithWhatItAddsAndEveryRefusal) {
  LoadAndOpen();
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "ModsScene");
  EXPECT_EQ(TextOf("Mod_good/Name"), "Good Words  1.2");
  EXPECT_EQ(TextOf("Mod_good/Description"), "Adds a word in both languages.");
  EXPECT_NE(TextOf("Mod_good/By").find("Tess"), std::string::npos);
  EXPECT_NE(TextOf("Mod_good/By").find("1.0"), std::string::npos);
  EXPECT_EQ(TextOf("Mod_good/Status"), tw::Localization::Get("Mods_StatusOn"));
  EXPECT_NE(TextOf("Adds_good").find("ModsScreen_Word"), std::string::npos) << TextOf("Adds_good");
  EXPECT_EQ(Find("Refusal_good_0"), nullptr) << "a mod taken whole has no refusal line";

  // Partly refused: what it added and the file that was not taken, with the reason.
  EXPECT_NE(TextOf("Adds_partly").find("ModsScreen_More"), std::string::npos);
  const std::string refused = TextOf("Refusal_partly_0");
  EXPECT_NE(refused.find("templates/Broken.json"), std::string::npos) << refused;
  EXPECT_EQ(refused.rfind(tw::Localization::Format("Mods_Refused", {""}), 0), 0u) << refused;

  // Refused whole: its folder name stands for it, the status says so and the line says why.
  EXPECT_EQ(TextOf("Mod_wholly/Name"), "wholly");
  EXPECT_EQ(TextOf("Mod_wholly/Status"), tw::Localization::Get("Mods_StatusSkipped"));
  const std::string whole = TextOf("Refusal_wholly_0");
  EXPECT_EQ(whole.rfind(tw::Localization::Format("Mods_RefusedWhole", {"mod.json"}), 0), 0u) << whole;
  EXPECT_EQ(Find("Adds_wholly"), nullptr);

  // Mods are in play, so the screen says runs unlock no achievements.
  ModsSceneManager* screen = FindComponent<ModsSceneManager>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->rulesText->text, tw::Localization::Get("Mods_RulesModded"));
  EXPECT_EQ(When(), tw::Localization::Get("Mods_TakesEffect"));
}

TEST_F(ModsScreenTest, TheChoiceIsKeptAndTheScreenSaysARestartIsDue) {
  LoadAndOpen();
  ASSERT_TRUE(Press("Toggle_good"));
  Frames(1);
  EXPECT_EQ(Off(), R"(["good"])");
  EXPECT_EQ(TextOf("Toggle_good"), tw::Localization::Get("Mods_Off"));
  EXPECT_NE(TextOf("Mod_good/Status").find(tw::Localization::Get("Mods_OffAfterRestart")), std::string::npos);
  EXPECT_EQ(When(), tw::Localization::Get("Mods_RestartPending"));
  // What is loaded does not change until the next start.
  EXPECT_FALSE(mods::Mods::Active().empty());

  // Turned back on, nothing is due any more.
  ASSERT_TRUE(Press("Toggle_good"));
  Frames(1);
  EXPECT_EQ(Off(), "[]");
  EXPECT_EQ(TextOf("Mod_good/Status"), tw::Localization::Get("Mods_StatusOn"));
  EXPECT_EQ(When(), tw::Localization::Get("Mods_TakesEffect"));

  // Off again and the screen left: it comes back showing the choice, and the next start follows it.
  ASSERT_TRUE(Press("Toggle_good"));
  Open("MainMenuScene");
  Open("ModsScene");
  EXPECT_EQ(TextOf("Toggle_good"), tw::Localization::Get("Mods_Off"));
  mods::ModLoader::Unload();
  mods::ModLoader::Load({mods_}, true);
  Open("ModsScene");
  EXPECT_EQ(TextOf("Mod_good/Status"), tw::Localization::Get("Mods_StatusOff"));
  EXPECT_EQ(Find("Adds_good"), nullptr) << "a mod off at start adds nothing";
  EXPECT_EQ(When(), tw::Localization::Get("Mods_TakesEffect"));
}

TEST_F(ModsScreenTest, KeysToggleAModAndTheBackKeyReturnsToItsTitleButton) {
  LoadAndOpen();
  // The first mod's button has the focus; confirm presses it.
  const tw::Selectable* focused = tw::UISystem::Focused();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->gameObject().name(), "Toggle_good");
  Tap(tw::Key::Enter);
  EXPECT_EQ(Off(), R"(["good"])");
  // Down walks into the mod's report lines.
  Tap(tw::Key::Down);
  ASSERT_NE(tw::UISystem::Focused(), nullptr);
  EXPECT_EQ(tw::UISystem::Focused()->gameObject().name(), "Adds_good");
  Tap(tw::Key::Escape);
  Frames(20);
  ASSERT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
  Tap(tw::Key::Down);
  ASSERT_NE(tw::UISystem::Focused(), nullptr);
  EXPECT_EQ(tw::UISystem::Focused()->gameObject().name(), "ModsButton");
  // And the title's button leads back.
  ASSERT_TRUE(Press("ModsButton"));
  Frames(20);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ModsScene");
}

// The game's folder of broken and hostile mods: every refusal is a line under its mod.
TEST_F(ModsScreenTest, EveryRefusalOfTheHostileFolderIsOnTheScreen) {
  const fs::path hostile = fs::path(TW_ASSET_DIR) / ".." / "tests" / "game" / "mods" / "hostile";
  const mods::ModReport& report = mods::ModLoader::Load({hostile}, true);
  ASSERT_GE(report.mods.size(), 5u);
  Open("ModsScene");
  for (const mods::ModInfo& m : report.mods) {
    ASSERT_LE(m.refusals.size(), ModsSceneManager::kMaxRefusalRows) << m.id;
    EXPECT_NE(Find("Mod_" + m.id), nullptr) << m.id;
    for (size_t i = 0; i < m.refusals.size(); ++i) {
      const std::string line = TextOf("Refusal_" + m.id + "_" + std::to_string(i));
      EXPECT_NE(line.find(m.refusals[i].reason.substr(0, 20)), std::string::npos) << m.id << ": " << line;
    }
    EXPECT_EQ(Find("Refusal_" + m.id + "_" + std::to_string(m.refusals.size())), nullptr) << m.id;
  }
}

// Watch on the Runs screen tells a player which mods to turn on or off, in their language.
TEST_F(ModsScreenTest, WatchSaysWhichModsAReplayWantsInThePlayersLanguage) {
  mods::ModLoader::Load({mods_}, true);
  Replay plain;
  plain.version = "0.0.1";
  Replay modded = plain;
  modded.mods = {{"Fen", "1.0.0", "aa"}};
  const std::string now = mods::Mods::Describe(mods::Mods::Active());
  ASSERT_NE(now.find("good 1.2"), std::string::npos) << now;
  std::ofstream(mods_ / "plain.twr", std::ios::binary) << plain.Encode();
  std::ofstream(mods_ / "modded.twr", std::ios::binary) << modded.Encode();
  std::ofstream(mods_ / "cut.twr", std::ios::binary) << plain.Encode().substr(0, 20);
  struct Case {
    const char* language;
    const char* file;
    std::string says;
  };
  const Case cases[] = {
      {"English", "plain.twr", "made without mods; now: " + now},
      {"English", "modded.twr", "made with the mods Fen 1.0.0; now: " + now},
      {"German", "plain.twr", "entstand ohne Mods; jetzt: " + now},
      {"German", "cut.twr", "lässt sich hier nicht abspielen"},
  };
  for (const Case& c : cases) {
    tw::Localization::SetLanguage(c.language);
    const std::string said = RunsScreen::WatchRefusal(mods_ / c.file);
    EXPECT_NE(said.find(c.says), std::string::npos) << c.language << " " << c.file << ": " << said;
  }
  tw::Localization::SetLanguage("English");
}

TEST_F(ModsScreenTest, WithoutModsItSaysWhereTheyGo) {
  Open("ModsScene");
  EXPECT_EQ(TextOf("NoMods"), tw::Localization::Get("Mods_NoneFound"));
  ModsSceneManager* screen = FindComponent<ModsSceneManager>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->rulesText->text, tw::Localization::Get("Mods_RulesNone"));
  EXPECT_FALSE(screen->Toggle("good"));
}

// Every kind of change the loader reports has its name in every language of the tables.
TEST_F(ModsScreenTest, EveryKindOfChangeHasItsName) {
  using Kind = mods::ModChange::Kind;
  for (const Kind k : {Kind::Template, Kind::Table, Kind::Row, Kind::Text, Kind::Language, Kind::SpritePage, Kind::Sprite,
                       Kind::Hero, Kind::Map}) {
    EXPECT_TRUE(tw::Localization::Has(ModsSceneManager::KindTerm(k))) << ModsSceneManager::KindTerm(k);
  }
}

}  // namespace
}  // namespace frontend_test
