/*
 * Plays short text scripts against the whole front end and checks which scene is active
 * afterwards, first from a table of single transitions, then in longer walks through menu, run and
 * results. A test selects a hero where it needs one, opens a scene, which also runs two frames,
 * and hands a script to Play. What the script left behind is then read from the SceneManager, the
 * World, the current run and the DataManager singleton. The closing tests turn to the script
 * player itself: what it refuses, how its errors read and what it prints.
 */
#include <gtest/gtest.h>

#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Dialogs.h"
#include "game/decor/FireWork.h"
#include "game/screens/MainMenu.h"
#include "game/panels/ClearPanel.h"
#include "game/screens/ResultManager.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

// One row of the flow: the test's name, the scene to open, the script to play there and the scene
// that must be active once the script has ended.
struct Transition {
  const char* name;
  const char* from;
  const char* script;
  const char* to;
};

// Every way between the front-end scenes: the button or key, then the scene that must be up.
// Scenes reached after 0.15 s are still the old one 2 frames after the press.
const Transition kTransitions[] = {
    {"MenuStart", "MainMenuScene", "click Start\nexpect MainMenuScene\nwait 8", "CharacterScene"},
    {"MenuUpgrades", "MainMenuScene", "click Upgrades\nexpect MainMenuScene\nwait 8", "UpgradeScene"},
    {"MenuAchievements", "MainMenuScene", "click Achievements\nexpect MainMenuScene\nwait 8", "AchievementScene"},
    {"MenuCollection", "MainMenuScene", "click Collection\nexpect MainMenuScene\nwait 8", "CollectionScene"},
    {"MenuBackKeyStays", "MainMenuScene", "key escape\nwait 30", "MainMenuScene"},
    {"MenuPadConfirmsStart", "MainMenuScene", "wait 1\npad a\nwait 10", "CharacterScene"},
    {"CharacterStart", "CharacterScene", "click Character_Priestess\nclick Start\nexpect CharacterScene\nwait 8", "MapScene"},
    {"CharacterBack", "CharacterScene", "click Back\nexpect CharacterScene\nwait 8", "MainMenuScene"},
    {"CharacterBackKey", "CharacterScene", "key escape\nwait 9", "MainMenuScene"},
    {"MapNormal", "MapScene", "click Map_Moor\nclick Normal", "LoadingScene"},
    {"MapHard", "MapScene", "click Map_Moor\nclick Hard", "LoadingScene"},
    {"MapBack", "MapScene", "click Back", "CharacterScene"},
    {"MapBackKey", "MapScene", "pad b\nwait 1", "CharacterScene"},
    {"UpgradeBack", "UpgradeScene", "click Back", "MainMenuScene"},
    {"UpgradeBackKey", "UpgradeScene", "key escape", "MainMenuScene"},
    {"AchievementBack", "AchievementScene", "click Back\nexpect AchievementScene\nwait 8", "MainMenuScene"},
    {"CollectionBack", "CollectionScene", "click Back", "MainMenuScene"},
    {"CollectionBackKey", "CollectionScene", "key escape", "MainMenuScene"},
    {"LoadingToRun", "LoadingScene", "until GameScene 120", "GameScene"},
    {"ResultCollect", "ResultScene", "click NormalButton", "MainMenuScene"},
};

class SceneTransition : public FrontEndTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(SceneTransition, LeadsWhereTheFlowSays) {
  const Transition& t = GetParam();
  // A row that opens the loading scene directly has skipped the character screen, so the choice
  // made there has to be set by hand.
  if (std::string(t.from) == "LoadingScene") Select("Priestess", PlayerKind::Priestess);
  Open(t.from);
  // Fatal, because MenuBackKeyStays begins and ends in the same scene and a start in the wrong
  // place would only confuse its result.
  ASSERT_EQ(tw::SceneManager::ActiveScene(), t.from);
  Play(t.script);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), t.to);
}

// The row's name becomes the last part of the test's name, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Flow, SceneTransition, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh profile walks from the title screen into a playable run: the Priestess on the moor.
TEST_F(FrontEndTest, MenuToRunThroughBothSelectionScreens) {
  Open("MainMenuScene");
  Play("click Start\nwait 10\nexpect CharacterScene\nclick Character_Priestess\nclick Start\nwait 10\n"
       "expect MapScene\nclick Map_Moor\nclick Normal\nexpect LoadingScene\n"
       "until GameScene 120\nwait 3");
  // Assertions inside Play end only Play, so this test carries on after a failed script; the check
  // stops it before Run() is dereferenced.
  ASSERT_NE(Run(), nullptr);
  const DataManager& dm = DataManager::Instance();
  EXPECT_EQ(dm.selectedCharacter, "Priestess");
  EXPECT_EQ(dm.selectedMap, "Moor");
  EXPECT_FALSE(dm.mapIsHard);
  EXPECT_NE(Run()->spawner, nullptr);
}

TEST_F(FrontEndTest, HardStartKeepsTheChosenCharacter) {
  // A hero other than the Priestess of the other tests, so that a run falling back on her would be
  // noticed.
  Select("Rogue", PlayerKind::Rogue);
  Open("MapScene");
  Play("click Map_Moor\nclick Hard\nuntil GameScene 120\nwait 3");
  ASSERT_NE(Run(), nullptr);
  EXPECT_EQ(DataManager::Instance().selectedCharacter, "Rogue");
  EXPECT_TRUE(DataManager::Instance().mapIsHard);
  EXPECT_EQ(ThePlayer().playerKind, PlayerKind::Rogue);
}

TEST_F(FrontEndTest, ClearedRunLeadsToTheResultsAndTheirButtonToTheMenu) {
  Select("Priestess", PlayerKind::Priestess);
  GameManager& gm = StartRun();
  // Puts the run's clock half a second past the clear time, so the next frames end it as cleared
  // without playing it through.
  gm.timeElapsed = static_cast<float>(GameManager::clearTime) + 0.5f;
  Frames(2);
  ASSERT_NE(Find<ClearPanel>(), nullptr);
  Play("click OK\nexpect ResultScene\nwait 2\nclick NormalButton\nexpect MainMenuScene");
  EXPECT_GE(DataManager::Instance().GetGold(), 600) << "the clear bonus is paid";
}

TEST_F(FrontEndTest, HoldingAKeyWalksThePlayer) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  const tw::Vector3 before = Holder();
  Play("hold right 1s");
  EXPECT_GT(Holder().x, before.x + 1);
  // A second starting point: the hold command has to release the key itself, so ten more frames
  // may move the player by no more than 0.01.
  const tw::Vector3 after = Holder();
  Play("wait 10");
  EXPECT_NEAR(Holder().x, after.x, 0.01f) << "the key was let go";
}

TEST_F(FrontEndTest, QuitFromThePauseMenuGoesStraightToTheMenu) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  // Quit only asks: the run is still up two frames later, and ConfirmQuit is what leaves it, with
  // no stop at the results.
  Play("click PauseButton\nwait 2\nclick Quit\nwait 2\nexpect GameScene\nclick ConfirmQuit\nwait 2\nexpect MainMenuScene");
}

// Menu, run, results and back again, many times: every scene change leaves the same objects.
// The first trip makes what lives for the whole game (the dialogs' canvas); the platform's
// notices fade within a few seconds.
// The title screen's firework shells come and go on their own; everything else must stay put.
size_t ObjectsBesideTheFireworks() {
  size_t n = 0;
  for (const auto& o : tw::World::Get().objects()) {
    bool firework = false;
    // Climbs from the object through its ancestors, so whatever hangs below a FireWork is left out
    // together with the FireWork itself.
    for (tw::Transform* t = &o->transform(); t != nullptr && !firework; t = t->parent()) {
      firework = t->gameObject().GetComponent<FireWork>() != nullptr;
    }
    if (!firework) ++n;
  }
  return n;
}

TEST_F(FrontEndTest, RoundTripsLeaveNoObjectsBehind) {
  tw::PlayerPrefs::SetInt("TutorialShowed", 1);
  Select("Priestess", PlayerKind::Priestess);
  Open("MainMenuScene");
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    Play("click Start\nwait 10\nclick Character_Priestess\nclick Start\nwait 10\nclick Map_Moor\nclick Normal\nuntil GameScene 120\nwait 30");
    Run()->timeElapsed = static_cast<float>(GameManager::clearTime) + 0.5f;
    Play("wait 2\nclick OK\nwait 3\nexpect ResultScene\nclick NormalButton\nexpect MainMenuScene\nwait 6s");
    // The baseline is taken after the first trip, so trip 0 compares with itself and trips 1 to 3
    // do the real checking.
    if (i == 0) start = ObjectsBesideTheFireworks();
    EXPECT_EQ(ObjectsBesideTheFireworks(), start) << "round trip " << i;
  }
}

TEST_F(FrontEndTest, ScriptPlayerRejectsWhatItCannotDo) {
  ScriptPlayer player;
  std::string error;
  for (const char* bad : {"jump 3", "wait -1", "wait soon", "key f13", "pad x", "click", "until", "shot",
                          "shot a.png 0x10", "profile yaml", "wait 99999999999", "hold up", "hold up 0",
                          "shot a.png 100x100junk", "shot a.png 640x360x2", "shot a.png +640x360",
                          "shot a.png 8192x8192", "wait -0.5s", "wait 2.5", "wait nans", "key w w"}) {
    EXPECT_FALSE(player.Load(bad, error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  ASSERT_TRUE(player.Load("# a comment\n\nclick No Such Button\n", error)) << error;
  Open("MainMenuScene");
  EXPECT_FALSE(player.Run(platform_, std::cout, error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_NE(error.find("No Such Button"), std::string::npos) << error;

  // What a message echoes of a line is short and harmless, however long or binary the line.
  const std::string junk = "\x1b]0;" + std::string(10 * 1024 * 1024, 'x') + "\x07";
  // The junk is 4 + 10,485,760 + 1 = 10,485,765 bytes. The message gives that length, shows the
  // escape byte as the text \x1B and stays below 400 bytes.
  EXPECT_FALSE(player.Load(junk + "\n", error));
  EXPECT_LT(error.size(), 400U);
  EXPECT_EQ(error.find('\x1b'), std::string::npos);
  EXPECT_NE(error.find("\\x1B]0;"), std::string::npos) << error.substr(0, 300);
  EXPECT_NE(error.find(std::to_string(junk.size()) + " bytes"), std::string::npos) << error.substr(0, 300);
  // Behind a valid command the same bytes load as a button name, so the message from Run has to be
  // shortened and escaped as well.
  ASSERT_TRUE(player.Load("click " + junk + "\n", error)) << error.substr(0, 300);
  EXPECT_FALSE(player.Run(platform_, std::cout, error));
  EXPECT_LT(error.size(), 400U);
  EXPECT_EQ(error.find('\x07'), std::string::npos);
}

TEST_F(FrontEndTest, ScriptPrintsTheProfile) {
  Open("MainMenuScene");
  DataManager::Instance().AddGold(77);
  Play("profile json");
  // Play appends what scripts print to output_. One profile command has run, so the whole text
  // must parse as a single JSON document; anything extra makes parse throw.
  const auto report = nlohmann::json::parse(output_);
  EXPECT_EQ(report["Gold"], 77);
  EXPECT_EQ(report["reviewCounter"], 1);
  EXPECT_TRUE(report["achievements"].empty());
}

}  // namespace
}  // namespace frontend_test
