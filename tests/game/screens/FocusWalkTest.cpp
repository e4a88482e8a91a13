#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "game/Game.h"
#include "game/profile/DataManager.h"
#include "game/profile/ProfileKeys.h"
#include "engine/storage/PlayerPrefs.h"
#include "tests/game/screens/ScreenFixture.h"

namespace frontend_test {
namespace {

using Event = tw::HeadlessPlatform::Event;
using tw::Key;
using tw::NavDirection;
using tw::Selectable;

/// One screen or popup as a player meets it: the scene it lives in and how it is brought up.
struct WalkCase {
  const char* name;
  const char* scene;
  /// Brings the popup or panel up once the scene stands; empty for the screen itself.
  std::function<bool()> open;
  /// A run ended just before (the results screen needs its summary).
  bool afterRun = false;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

bool PressNamed(const char* name) {
  tw::GameObject* o = tw::World::Get().Find(name);
  tw::Button* b = o != nullptr && o->activeInHierarchy() ? o->GetComponentInChildren<tw::Button>() : nullptr;
  if (b == nullptr) return false;
  b->Press();
  return true;
}

// The run history opened again with runs in it, on its records page if asked.
bool OpenRuns(bool records) {
  game::FillRunHistoryForLayout();
  tw::SceneManager::LoadScene("RunsScene");
  for (int i = 0; i < 5; ++i) tw::Engine::Frame();
  return !records || PressNamed("TabRecords");
}

std::function<bool()> RunPanel(const char* panel) {
  return [panel] { return game::OpenRunPanel(panel); };
}

/// Walks the focus of every screen and popup by keys and pad alone: every pressable widget shown
/// must be reached from where the screen puts the focus, by directions (arrow keys and d-pad
/// alike), and the Tab key must visit them all in one cycle, Shift+Tab the same cycle backwards.
/// The widgets are found on screen, so a widget added later is walked too.
class FocusWalk : public HandDrivenTest, public ::testing::WithParamInterface<WalkCase> {
 protected:
  void SetUp() override {
    HandDrivenTest::SetUp();
    // Enough gold that the shop, heroes and maps offer their buy buttons too.
    SetGold(100000);
    // The first-gold tutorial is a case of its own.
    if (std::string(GetParam().name) != "tutorial") tw::PlayerPrefs::SetInt(ProfileKeys::TutorialShowed, 1);
    tw::PlayerPrefs::Save();
  }
  void TearDown() override {
    game::PutBackModReport();
    HandDrivenTest::TearDown();
  }

  void Bring(const WalkCase& c) {
    if (std::string(c.scene) == "GameScene") {
      Select("Priestess", PlayerKind::Priestess);
      StartRun();
      Frames(60);
    } else if (c.afterRun) {
      Select("Priestess", PlayerKind::Priestess);
      DataManager& dm = DataManager::Instance();
      dm.InitializeDPS();
      dm.timeElased = 300;
      dm.goldEarned = 120;
      Open(c.scene);
    } else {
      Open(c.scene);
    }
    if (c.open) {
      ASSERT_TRUE(c.open()) << c.name << " cannot be brought up";
    }
    // Panels let their buttons in after a short choice delay; the chest rolls its reels first.
    Frames(c.open ? 400 : 30);
  }

  /// The widgets a player could press now.
  static std::vector<Selectable*> Pressable() {
    tw::UISystem::Rebuild();
    std::vector<Selectable*> out;
    for (Selectable* s : tw::UISystem::Selectables()) {
      if (tw::UISystem::Reachable(s)) out.push_back(s);
    }
    return out;
  }

  static std::string Describe(const Selectable* s) {
    std::string path = s->gameObject().name();
    for (const tw::Transform* p = s->transform().parent(); p != nullptr && path.size() < 120; p = p->parent()) {
      path = p->gameObject().name() + "/" + path;
    }
    return path;
  }

  static std::string Missing(const std::vector<Selectable*>& all, const std::set<const Selectable*>& reached) {
    std::string out;
    for (const Selectable* s : all) {
      if (reached.count(s) == 0) out += "\n  " + Describe(s);
    }
    return out;
  }

  void Shifted(bool down) {
    Event e;
    e.frame = tw::Time::frameCount + 1;
    e.kind = down ? Event::Kind::KeyDown : Event::Kind::KeyUp;
    e.key = Key::LeftShift;
    platform_.Push(e);
    Frames(1);
  }
};

TEST_P(FocusWalk, EveryPressableWidgetIsReachedByKeysAndPad) {
  const WalkCase& c = GetParam();
  Bring(c);
  const std::vector<Selectable*> all = Pressable();
  ASSERT_FALSE(all.empty()) << c.name << " shows nothing to press";

  // The first direction shows (or finds) the focus where the screen put it.
  Tap(Key::Down);
  Selectable* start = tw::UISystem::Focused();
  ASSERT_NE(start, nullptr) << c.name << ": a direction focuses nothing";
  ASSERT_TRUE(tw::UISystem::FocusVisible());

  // Every direction from every widget reached so far, by arrow key and by d-pad in turn.
  std::set<const Selectable*> reached{start};
  std::vector<Selectable*> todo{start};
  int step = 0;
  while (!todo.empty()) {
    Selectable* from = todo.back();
    todo.pop_back();
    for (NavDirection d : {NavDirection::Up, NavDirection::Down, NavDirection::Left, NavDirection::Right}) {
      if (!from->IsInteractable()) break;
      tw::UISystem::SetFocus(from);
      if (++step % 2 == 0) {
        Pad(Event::Kind::Navigate, d);
      } else {
        const Key k = d == NavDirection::Up ? Key::Up : d == NavDirection::Down ? Key::Down : d == NavDirection::Left ? Key::Left : Key::Right;
        Tap(k);
      }
      Selectable* to = tw::UISystem::Focused();
      if (to != nullptr && reached.insert(to).second) todo.push_back(to);
    }
  }
  EXPECT_EQ(Missing(all, reached), "") << c.name << ": not reached by directions";

  // Tab goes round every widget once and comes back; Shift+Tab goes round the other way.
  tw::UISystem::SetFocus(start);
  std::vector<const Selectable*> forward;
  for (size_t i = 0; i < all.size(); ++i) {
    Tap(Key::Tab);
    forward.push_back(tw::UISystem::Focused());
  }
  EXPECT_EQ(forward.back(), start) << c.name << ": Tab does not come round in one cycle";
  const std::set<const Selectable*> tabbed(forward.begin(), forward.end());
  EXPECT_EQ(Missing(all, tabbed), "") << c.name << ": not reached by Tab";
  std::vector<const Selectable*> backward;
  Shifted(true);
  for (size_t i = 0; i < all.size(); ++i) {
    backward.push_back(tw::UISystem::Focused());
    Tap(Key::Tab);
  }
  Shifted(false);
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(backward, forward) << c.name << ": Shift+Tab is not Tab backwards";
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, FocusWalk,
    ::testing::Values(WalkCase{"title", "MainMenuScene", {}}, WalkCase{"tutorial", "MainMenuScene", {}},
                      WalkCase{"help", "MainMenuScene", [] { return PressNamed("InfoButton"); }},
                      WalkCase{"settings", "MainMenuScene", [] { return game::OpenSettings(1); }},
                      WalkCase{"settings_more", "MainMenuScene", [] { return game::OpenSettings(2); }},
                      WalkCase{"settings_controls", "MainMenuScene", [] { return game::OpenSettings(3); }},
                      WalkCase{"heroes", "CharacterScene", {}}, WalkCase{"maps", "MapScene", {}},
                      // A tile chosen, so the buy button is on the screen from the start (the details, and
                      // with them the buy button, follow the focus onto the tiles).
                      WalkCase{"shop", "UpgradeScene", [] { return PressNamed("Upgrade_Deal"); }}, WalkCase{"achievements", "AchievementScene", {}},
                      WalkCase{"collection", "CollectionScene", {}},
                      WalkCase{"mods_none", "ModsScene", {}},
                      // Many mods, each with its button and the lines of its report.
                      WalkCase{"mods", "ModsScene",
                               [] {
                                 game::ShowLongModReport();
                                 tw::SceneManager::LoadScene("ModsScene");
                                 return true;
                               }},
                      WalkCase{"runs_empty", "RunsScene", {}},
                      // Runs in the history, the newest with its replay (and so its Watch button).
                      WalkCase{"runs", "RunsScene", [] { return OpenRuns(false); }},
                      WalkCase{"runs_records", "RunsScene", [] { return OpenRuns(true); }},
                      WalkCase{"results", "ResultScene", {}, true},
                      WalkCase{"levelup", "GameScene", RunPanel("levelup")},
                      WalkCase{"relic_chest", "GameScene", RunPanel("relic")},
                      WalkCase{"pause", "GameScene", RunPanel("pause")},
                      WalkCase{"pause_quit_question", "GameScene",
                               [] { return game::OpenRunPanel("pause") && PressNamed("Quit"); }},
                      WalkCase{"gameover", "GameScene", RunPanel("gameover")},
                      WalkCase{"gameover_with_revives", "GameScene", RunPanel("revive")},
                      WalkCase{"clear", "GameScene", RunPanel("clear")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace frontend_test
