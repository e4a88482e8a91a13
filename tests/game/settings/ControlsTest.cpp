// The controls page, rebinding, the pad family in the HUD, a lost controller pausing the run, the
// level-up panel's choice delay, the screen flashes and projectile outlines, played as a player
// would through the headless backend.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/settings/ChoiceDelay.h"
#include "game/settings/ControlsPage.h"
#include "game/settings/GameSettings.h"
#include "game/settings/ScreenFlash.h"
#include "game/settings/SettingsPage.h"
#include "game/panels/InGameRelicButton.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/panels/RelicPanel.h"
#include "game/weapons/Weapon.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

using tw::Action;
using tw::Key;
using Event = tw::HeadlessPlatform::Event;

class ControlsTest : public FrontEndTest {
 protected:
  void TearDown() override {
    GameSettings{}.Save();
    tw::Localization::SetLanguage("English");
    tw::Time::timeScale = 1;
    FrontEndTest::TearDown();
  }
  // The profile closed and opened again, as a new start of the game would.
  void Restart() {
    tw::PlayerPrefs::Save();
    tw::PlayerPrefs::Close();
    tw::Input::SetBindings(tw::KeyBindings{});
    tw::PlayerPrefs::Open(dir_ / "profile");
  }
  void Push(Event::Kind kind, tw::PadFamily family = tw::PadFamily::None) {
    Event e{tw::Time::frameCount, kind, Key::Count, {}, tw::NavDirection::None};
    e.family = family;
    platform_.Push(e);
  }
  static std::string SlotKeys(const tw::Ref<tw::Button>& slot) {
    tw::Transform* keys = slot->transform().Find("Keys");
    return keys != nullptr ? keys->gameObject().GetComponent<tw::Text>()->text : "";
  }
  GameManager& Start() {
    Select("Rogue", PlayerKind::Rogue);
    return StartRun();
  }
  InGameUpgradePanel& LevelUp() {
    ThePlayer().EXP = ThePlayer().MaxEXP;
    Frames(2);
    InGameUpgradePanel* p = Find<InGameUpgradePanel>();
    if (p == nullptr) throw std::runtime_error("no level-up panel opened");
    return *p;
  }
};

TEST_F(ControlsTest, AConflictIsRefusedWithItsReasonAndAKeyBoundOnThePageSurvivesARestart) {
  Open("MainMenuScene");
  Play("click Options\nwait 1\nclick MoreButton\nwait 1\nclick Controls Value\nwait 1");
  ControlsPage* page = Find<ControlsPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsOpen());

  Play("click Move up Value\nwait 1");
  EXPECT_EQ(page->Capturing(), Action::MoveUp);
  Play("key q\nwait 1");
  EXPECT_EQ(page->Status(), "Q is already Item slot 2. Move up stays on W.");
  EXPECT_EQ(GameSettings::Current().keys.Get(Action::MoveUp), Key::W);
  EXPECT_EQ(page->Capturing(), Action::Count);

  Play("click Move up Value\nwait 1\nkey enter\nwait 1");
  EXPECT_EQ(page->Status(), "Enter is kept for the menus. Move up stays on W.");
  EXPECT_EQ(page->Capturing(), Action::Count) << "the Enter that was refused did not start another wait";

  // Escape stops a wait; it binds nothing and leaves the page open.
  Play("click Item slot 1 Value\nwait 1\nkey escape\nwait 1");
  EXPECT_TRUE(page->IsOpen());
  EXPECT_EQ(page->Capturing(), Action::Count);
  EXPECT_EQ(GameSettings::Current().keys.Get(Action::Item1), Key::E);

  Play("click Move up Value\nwait 1\nkey i\nwait 1");
  EXPECT_EQ(page->Status(), "Move up is now I.");
  EXPECT_EQ(tw::Input::Bindings().Get(Action::MoveUp), Key::I) << "in use at once";
  EXPECT_EQ(tw::PlayerPrefs::GetString(GameSettings::KeyOf(Action::MoveUp)), "I");

  Restart();
  EXPECT_EQ(tw::Input::Bindings().Get(Action::MoveUp), Key::W);
  GameSettings::Load();
  EXPECT_EQ(tw::Input::Bindings().Get(Action::MoveUp), Key::I);
  EXPECT_EQ(tw::Input::Bindings().Get(Action::Item1), Key::E);

  // Back leaves the controls for the second page, whose own back key this press is not.
  Play("key escape\nwait 2");
  EXPECT_FALSE(page->IsOpen());
  const SettingsPage* second = Find<SettingsPage>();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsOpen());
}

// Every text of the controls page, by the object that shows it.
std::map<const tw::Text*, std::string> PageTexts() {
  std::map<const tw::Text*, std::string> out;
  const tw::GameObject* page = tw::World::Get().Find("ControlsPage");
  if (page == nullptr) return out;
  std::vector<tw::Text*> texts;
  page->GetComponentsInChildren(texts);
  for (const tw::Text* t : texts) out[t] = t->text;
  return out;
}

// A word of three letters or more: a text a language would say its own way (not "W", "RB", "10 %").
bool HasWord(const std::string& s) {
  int run = 0;
  for (const char c : s) {
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

TEST_F(ControlsTest, ThePageAndItsRefusalsFollowASwitchToGermanAtOnce) {
  Open("MainMenuScene");
  Play("click Options\nwait 1\nclick MoreButton\nwait 1\nclick Controls Value\nwait 1");
  ControlsPage* page = Find<ControlsPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->IsOpen());
  Play("click Move up Value\nwait 1\nkey q\nwait 1");
  const std::map<const tw::Text*, std::string> english = PageTexts();
  ASSERT_GT(english.size(), 20u);

  tw::Localization::SetLanguage("German");
  Play("wait 1");
  const std::map<const tw::Text*, std::string> german = PageTexts();
  // The same in both languages, and names of keys and buttons that stay as they are.
  const std::set<std::string> same{"Pause", "Start"};
  for (const auto& [text, was] : english) {
    if (!HasWord(was) || same.count(was) > 0) continue;
    EXPECT_NE(german.at(text), was) << "still English on the German page: \"" << was << "\" (" << text->gameObject().name() << ")";
  }
  EXPECT_EQ(page->Status(), "Q ist schon \u201eGegenstand 2\u201c. \u201eNach oben\u201c bleibt auf W.");
  const tw::GameObject* confirm = tw::World::Get().Find("Confirm Value");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->GetComponentInChildren<tw::Text>()->text, "Leertaste");
  const tw::GameObject* name = tw::World::Get().Find("Item slot 1");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetComponent<tw::Text>()->text, "Gegenstand 1");

  // A key bound in German is reported in German, and rows still answer to their English names.
  Play("click Confirm Value\nwait 1\nkey enter\nwait 1");
  EXPECT_EQ(page->Status(), "Eingabe geh\u00f6rt den Men\u00fcs. \u201eBest\u00e4tigen\u201c bleibt auf Leertaste.");

  tw::Localization::SetLanguage("English");
  Play("wait 1");
  EXPECT_EQ(page->Status(), "Enter is kept for the menus. Confirm stays on Space.");
  EXPECT_EQ(name->GetComponent<tw::Text>()->text, "Item slot 1");
  EXPECT_EQ(confirm->GetComponentInChildren<tw::Text>()->text, "Space");
}

TEST_F(ControlsTest, StoredBindingsThatClashOrNameNoKeyFallBack) {
  tw::PlayerPrefs::SetString(GameSettings::KeyOf(Action::Pause), "Hyper");   // no such key
  tw::PlayerPrefs::SetString(GameSettings::KeyOf(Action::Item1), "Enter");   // kept for menus
  tw::PlayerPrefs::SetString(GameSettings::KeyOf(Action::Item2), "F");
  GameSettings s = GameSettings::Load();
  EXPECT_EQ(s.keys.Get(Action::Pause), Key::P);
  EXPECT_EQ(s.keys.Get(Action::Item1), Key::E);
  EXPECT_EQ(s.keys.Get(Action::Item2), Key::F);
  // Two actions on one key: the whole set goes back to the defaults.
  tw::PlayerPrefs::SetString(GameSettings::KeyOf(Action::MoveUp), "F");
  s = GameSettings::Load();
  EXPECT_EQ(s.keys, tw::KeyBindings{});
  EXPECT_EQ(tw::Input::Bindings(), tw::KeyBindings{});
}

TEST_F(ControlsTest, TheItemSlotsShowTheBoundKeyAndTheConnectedPadsButton) {
  GameSettings s;
  ASSERT_EQ(s.keys.Bind(Action::Item1, Key::F), tw::KeyBindings::Result::Bound);
  s.Save();
  GameManager& gm = Start();
  EXPECT_EQ(SlotKeys(gm.item1Button), "F \u00b7 RB");
  EXPECT_EQ(SlotKeys(gm.item2Button), "Q \u00b7 LB");
  Push(Event::Kind::PadFamily, tw::PadFamily::PlayStation);
  Frames(2);
  EXPECT_EQ(SlotKeys(gm.item1Button), "F \u00b7 R1");
  EXPECT_EQ(SlotKeys(gm.item2Button), "Q \u00b7 L1");
}

TEST_F(ControlsTest, ALostControllerPausesTheRunAtOnceOrWhenTheOpenPanelCloses) {
  GameManager& gm = Start();
  Push(Event::Kind::PadLost);
  Frames(2);
  ASSERT_TRUE(gm.pauseMenu.Get() != nullptr) << "paused";
  EXPECT_EQ(tw::Time::timeScale, 0);
  // Resume, then lose the pad while a level-up panel is open.
  Play("key escape\nwait 1s");
  ASSERT_EQ(tw::Time::timeScale, 1);
  InGameUpgradePanel& panel = LevelUp();
  Push(Event::Kind::PadLost);
  Frames(2);
  EXPECT_FALSE(gm.pauseMenu && !gm.pauseMenu->destroying()) << "the panel keeps the run still meanwhile";
  if (ChoiceDelay* d = panel.gameObject().GetComponent<ChoiceDelay>()) d->Finish();
  panel.buttonObjs.front()->GetComponent<tw::Button>()->Press();
  panel.selectButton->GetComponent<tw::Button>()->Press();
  Frames(2);
  EXPECT_TRUE(gm.pauseMenu && !gm.pauseMenu->destroying()) << "paused as soon as the panel closed";
}

TEST_F(ControlsTest, TheChoiceDelayDropsAnEarlyConfirmAndTakesALaterOne) {
  Start();
  InGameUpgradePanel& panel = LevelUp();
  const ChoiceDelay* delay = panel.gameObject().GetComponent<ChoiceDelay>();
  ASSERT_NE(delay, nullptr);
  const tw::Button* first = panel.buttonObjs.front()->GetComponent<tw::Button>();
  ASSERT_TRUE(first->IsFocused());
  // About 0.1 s after it opened: a confirm and a click both come to nothing, the cards are faint.
  Frames(4);
  EXPECT_TRUE(delay->Waiting());
  EXPECT_LT(first->disabledColor.a, 0.9f);
  Push(Event::Kind::Submit);
  Frames(1);
  panel.buttonObjs.back()->GetComponent<tw::Button>()->Press();
  EXPECT_EQ(panel.selectedLevel, -1) << "nothing marked";
  // Past 0.3 s the same confirm marks the focused card, and the cards are whole again.
  Frames(16);
  EXPECT_FALSE(delay->Waiting());
  EXPECT_TRUE(first->interactable);
  EXPECT_EQ(panel.selectedLevel, -1) << "the early press was dropped, not kept";
  Push(Event::Kind::Submit);
  Frames(1);
  EXPECT_NE(panel.selectedLevel, -1);
}

// The chest holds its buttons the same way, real time passing while the run stands still.
TEST_F(ControlsTest, TheRelicChestHoldsItsButtonsForTheDelayToo) {
  GameManager& gm = Start();
  ASSERT_TRUE(gm.OpenPanelNamed("relic"));
  Frames(2);
  const RelicPanel* chest = Find<RelicPanel>();
  ASSERT_NE(chest, nullptr);
  const ChoiceDelay* delay = chest->gameObject().GetComponent<ChoiceDelay>();
  ASSERT_NE(delay, nullptr);
  const tw::Button* select = chest->selectButton.Get();
  ASSERT_NE(select, nullptr);
  EXPECT_TRUE(delay->Waiting());
  EXPECT_FALSE(select->IsInteractable());
  Frames(20);
  EXPECT_FALSE(delay->Waiting());
  EXPECT_TRUE(select->IsInteractable());
}

// A press while the chest holds its buttons takes nothing, yet hurries the reels as a press on
// the chest always does: a confirm or a tap, each on a chest of its own.
TEST_F(ControlsTest, APressDuringTheChestsDelayHurriesTheReelsAndTakesNothing) {
  GameManager& gm = Start();
  for (const Event::Kind press : {Event::Kind::Submit, Event::Kind::PointerDown}) {
    ASSERT_TRUE(gm.OpenPanelNamed("relic"));
    Frames(2);
    RelicPanel* chest = Find<RelicPanel>();
    ASSERT_NE(chest, nullptr);
    const ChoiceDelay* delay = chest->gameObject().GetComponent<ChoiceDelay>();
    ASSERT_NE(delay, nullptr);
    ASSERT_TRUE(delay->Waiting());
    ASSERT_FALSE(chest->buttons.empty());
    for (const auto& b : chest->buttons) {
      EXPECT_FLOAT_EQ(b->GetComponent<InGameRelicButton>()->scrollTime, InGameRelicButton::kScrollTime);
    }
    Event e{tw::Time::frameCount, press, Key::Count, {640, 360}, tw::NavDirection::None};
    platform_.Push(e);
    Frames(1);
    EXPECT_TRUE(delay->Waiting()) << "the press came within the delay";
    for (const auto& b : chest->buttons) {
      const InGameRelicButton* reel = b->GetComponent<InGameRelicButton>();
      EXPECT_FLOAT_EQ(reel->scrollTime, InGameRelicButton::kHurriedScrollTime) << "hurried";
      EXPECT_FALSE(reel->arrow->activeSelf()) << "nothing marked";
    }
    e.kind = Event::Kind::PointerUp;
    platform_.Push(e);
    Frames(20);
    EXPECT_FALSE(delay->Waiting());
    EXPECT_FALSE(chest->selectedRelic) << "the early press was not kept for later";
    EXPECT_FALSE(chest->closed());
    // Taken as a player would once the delay is over.
    chest->buttons.front()->GetComponent<tw::Button>()->Press();
    chest->selectButton->Press();
    Frames(2);
    ASSERT_EQ(tw::Time::timeScale, 1) << "the chest closed, the run goes on";
  }
}

TEST_F(ControlsTest, TheRunTakesTheTouchStickAsSet) {
  GameSettings s;
  s.touchStickFloating = false;
  s.touchStickDeadZone = 0.25f;
  s.Save();
  GameManager& gm = Start();
  ASSERT_NE(gm.joyStick.Get(), nullptr);
  EXPECT_FALSE(gm.joyStick->floating);
  EXPECT_FLOAT_EQ(gm.joyStick->deadZone, 0.25f);
  EXPECT_TRUE(gm.joyStick->background->gameObject().activeSelf()) << "a fixed stick shows before any touch";
}

TEST_F(ControlsTest, WithNoDelayTheFirstConfirmCounts) {
  GameSettings s;
  s.choiceDelay = 0;
  s.Save();
  Start();
  InGameUpgradePanel& panel = LevelUp();
  Push(Event::Kind::Submit);
  Frames(1);
  EXPECT_NE(panel.selectedLevel, -1);
}

TEST_F(ControlsTest, AHitFlashesTheScreenUnlessFlashesAreOff) {
  Start();
  Frames(1);
  ThePlayer().AddHP(-1);
  EXPECT_GT(ScreenFlash::Opacity(), 0.1f);
  Frames(30);
  EXPECT_FLOAT_EQ(ScreenFlash::Opacity(), 0) << "a short flash";
  GameSettings s = GameSettings::Current();
  s.screenFlashes = false;
  s.Save();
  ThePlayer().AddHP(-1);
  EXPECT_FLOAT_EQ(ScreenFlash::Opacity(), 0);
}

TEST_F(ControlsTest, TheOutlineSwitchOutlinesThePlayersProjectilesAndTakesItAwayAgain) {
  GameSettings s;
  s.projectileOutline = true;
  s.Save();
  Start();
  Frames(2);
  const Weapon* dagger = nullptr;
  for (auto& o : ThePlayer().weapons)
    if (const Weapon* w = o ? o->GetComponent<Weapon>() : nullptr) dagger = w;
  ASSERT_NE(dagger, nullptr);
  ASSERT_FALSE(dagger->normalSpawnPool.empty() && dagger->projectiles.empty());
  auto outlined = [dagger] {
    int on = 0, all = 0;
    for (const auto* list : {&dagger->normalSpawnPool, &dagger->projectiles}) {
      for (const auto& o : *list) {
        if (const auto* r = o ? o->GetComponentInChildren<tw::SpriteRenderer>(true) : nullptr) {
          ++all;
          on += r->material.outline ? 1 : 0;
        }
      }
    }
    return std::pair{on, all};
  };
  auto [on, all] = outlined();
  EXPECT_GT(all, 0);
  EXPECT_EQ(on, all);
  s.projectileOutline = false;
  s.Save();
  Frames(120);  // the next shot looks at the setting again
  std::tie(on, all) = outlined();
  EXPECT_EQ(on, 0);
}

}  // namespace
}  // namespace frontend_test
