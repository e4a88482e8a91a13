/*
 * Plays a headless run up to the moments that stop or finish it, a death, a clear, a pause or a
 * quit, and checks what the player then sees and what the run keeps. The tests put a run in the
 * state they need, press a button or push a platform event, step frames so the run can react, and
 * then read the panel, the time scale, the active scene and the counters. RunEndTest starts a new
 * run for each test and holds the helpers for dying, reviving and resuming. State is shared
 * through the run's GameManager and singletons such as DataManager, so values are set before the
 * panel that shows them opens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runtime/Engine.h"
#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/services/Adverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialogs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/run/SimBot.h"
#include "game/panels/ClearPanel.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/SpawnData.h"
#include "game/panels/GameoverPanel.h"
#include "game/panels/PauseMenu.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/relics/RelicData.h"
#include "game/weapons/WeaponData.h"
#include "engine/ui/UISystem.h"
#include <algorithm>
#include "game/settings/ChoiceDelay.h"
#include "tests/game/run/RunFixture.h"
#include "tests/CaseName.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace runend_test {
namespace {

// Null means nothing usable is up: either no T was found, or the one found is already marked for
// destruction and only waits to be removed. The tests use it both to reach a panel and to prove
// that one has closed.
template <class T>
T* Find() {
  T* t = tw::World::Get().FindObjectOfType<T>();
  return t != nullptr && !t->gameObject().destroying() ? t : nullptr;
}

/// How many T are up; the run's kept panel, switched off between openings, is not.
template <class T>
int Live() {
  // Walks every object instead of stopping at the first match, so a second panel opened by mistake
  // shows up as 2.
  int n = 0;
  for (const auto& o : tw::World::Get().objects())
    if (!o->destroying() && o->activeInHierarchy() && o->GetComponent<T>() != nullptr) ++n;
  return n;
}

// Calls the button directly, with no pointer, key or focus involved. Effects that the run carries
// out over later frames need a Frames call after it.
void Press(const tw::Ref<tw::GameObject>& o) { o->GetComponent<tw::Button>()->Press(); }

// Relies on the caption being the button's first child and carrying a Text; a button laid out
// otherwise would be dereferenced through null.
std::string Label(const tw::Ref<tw::GameObject>& button) {
  return button->transform().GetChild(0)->gameObject().GetComponent<tw::Text>()->text;
}

/// A Priestess run on the Moor, with the advertising stand-in of the test's own.
class RunEndTest : public core_test::RunTest {
 protected:
  // The advert service is in place before StartRun, so the run never sees another one. The
  // language files are loaded first because the panels' words are compared literally.
  void SetUp() override {
    RunTest::SetUp();
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    auto ads = std::make_unique<tw::LocalAdverts>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The
    // service then owns the object and ads_ only looks at it.
    ads_ = ads.get();
    tw::Adverts::Install(std::move(ads));
    Select("Priestess", PlayerKind::Priestess);
    gm_ = &StartRun();
  }
  void TearDown() override {
    tw::Adverts::Install(nullptr);
    RunTest::TearDown();
  }

  // Kills the player with one huge loss of health and gives the run a frame to open the panel. It
  // throws where a test would use ASSERT, because those macros need a function returning void and
  // this one returns a reference; gtest reports the exception as a failure.
  GameoverPanel& Die() {
    ThePlayer().AddHP(-100000);
    Frames(1);
    GameoverPanel* p = Find<GameoverPanel>();
    if (p == nullptr) throw std::runtime_error("no game-over panel opened");
    return *p;
  }

  // Checks the state right after a revive and then plays on until the invincibility has run out.
  // On return the player can be killed again, which the tests with several deaths depend on.
  void ExpectRevived(float invincibleFor = GameoverPanel::kReviveInvincible) {
    EXPECT_EQ(Find<GameoverPanel>(), nullptr);
    // A frame of regeneration may have followed.
    EXPECT_NEAR(ThePlayer().HP, 0.6f * ThePlayer().MaxHP, 0.1f);
    EXPECT_TRUE(ThePlayer().invincible);
    EXPECT_FALSE(DataManager::Instance().playerDead);
    // The panel held the time scale at 0; unless it is back at 1, the game time awaited below
    // would not pass.
    EXPECT_EQ(tw::Time::timeScale, 1);
    // The invincibility ends on game time.
    Frames(static_cast<int>(invincibleFor * 60) + 5);
    EXPECT_FALSE(ThePlayer().invincible);
  }

  /// A press and release of a key, the press on the next frame, then frames enough for both.
  void PressKey(tw::Key key) {
    for (bool down : {true, false}) {
      tw::HeadlessPlatform::Event e;
      // With frameCount at 100, the press lands on frame 101 and the release on 102, so the two
      // never fall in the same frame.
      e.frame = tw::Time::frameCount + (down ? 1 : 2);
      e.kind = down ? tw::HeadlessPlatform::Event::Kind::KeyDown : tw::HeadlessPlatform::Event::Kind::KeyUp;
      e.key = key;
      platform_.Push(e);
    }
    Frames(3);
  }

  /// Resumes the open pause menu with its button and lets the fade run out.
  void Resume(PauseMenu& menu) {
    // The fade lasts about a second, some 60 frames, so 70 leave a margin after which the menu is
    // closed and the time scale is 1 again.
    Press(menu.resumeButton);
    Frames(70);
  }

  GameManager* gm_ = nullptr;
  tw::LocalAdverts* ads_ = nullptr;
};

struct SurvivedCase {
  float seconds;
  const char* shown;
};
// gtest finds this by argument-dependent lookup and prints it for a failing case in place of the
// raw bytes.
void PrintTo(const SurvivedCase& c, std::ostream* os) { *os << c.seconds << " s shows " << c.shown; }
class SurvivedText : public ::testing::TestWithParam<SurvivedCase> {};
// Seconds are cut off, not rounded: 307.9 is 5 * 60 + 7.9 and gives 05:07, and 59.99 stays 00:59
// instead of becoming 01:00. There is no hours field, so 6000 seconds widen the minutes to 100:00.
TEST_P(SurvivedText, MinutesAndSecondsTwoDigitsEach) {
  EXPECT_EQ(GameoverPanel::SurvivedText(GetParam().seconds), GetParam().shown);
}
// gtest wants unique test names of letters, digits and underscores, so the shown time with its
// colon goes through CaseName first.
INSTANTIATE_TEST_SUITE_P(Table, SurvivedText,
                         ::testing::Values(SurvivedCase{0, "00:00"}, SurvivedCase{307.9f, "05:07"},
                                           SurvivedCase{59.99f, "00:59"}, SurvivedCase{1200.4f, "20:00"},
                                           SurvivedCase{6000, "100:00"}),
                         [](const auto& info) { return "Shows" + tw::test::CaseName(info.param.shown); });

TEST_F(RunEndTest, FreeReviveThenTheSecondDeathLeadsToTheResults) {
  gm_->reviveRest = 1;
  gm_->adContinueRest = 2;
  // Both clocks are set alike: the run's own and the copy in DataManager.
  DataManager::Instance().timeElased = 307.9f;
  gm_->timeElapsed = 307.9f;
  GameoverPanel& first = Die();
  EXPECT_EQ(tw::Time::timeScale, 0);
  EXPECT_EQ(first.timeText->text, "05:07");
  EXPECT_EQ(Label(first.OKButton), "Revive : 1");
  EXPECT_TRUE(first.ADButton->activeSelf());
  Press(first.OKButton);
  Frames(1);
  EXPECT_EQ(gm_->reviveRest, 0);
  // The free revive is spent on its own and leaves the advert revives alone.
  EXPECT_EQ(gm_->adContinueRest, 2);
  ExpectRevived();

  // Only DataManager's copy moves on this time, while the run's clock is still a little past five
  // minutes. The 06:40 expected below, 400 being 6 * 60 + 40, therefore shows which of the two the
  // panel reads.
  DataManager::Instance().timeElased = 400.2f;
  GameoverPanel& second = Die();
  EXPECT_EQ(Live<GameoverPanel>(), 1);
  EXPECT_EQ(&second, &first) << "the panel the run made as it loaded";
  EXPECT_EQ(tw::Time::timeScale, 0);
  // With no free revive left the same button changes its meaning, from reviving to leading on to
  // the results.
  EXPECT_EQ(second.revive, 0);
  EXPECT_EQ(second.timeText->text, "06:40");
  EXPECT_EQ(Label(second.OKButton), "Results");
  EXPECT_TRUE(second.ADButton->activeSelf());
  Press(second.OKButton);
  Frames(2);
  EXPECT_EQ(tw::Time::timeScale, 1);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  // The flag stays set when the death is accepted, in contrast to a revive, which clears it.
  EXPECT_TRUE(DataManager::Instance().playerDead);
}

// Standing up again amid the crowd that felled the player would be a second death at once: the
// enemies within reach are thrown back to the edge of it and knocked back on from there; those
// farther off keep their places.
TEST_F(RunEndTest, AReviveThrowsTheEnemiesCloseByBackToTheEdgeOfReach) {
  gm_->reviveRest = 1;
  const tw::GameObject* prefab = gm_->enemyData->GetPrefab("Undead101");
  ASSERT_NE(prefab, nullptr);
  const tw::Vector3 c = gm_->playerParent->transform().position();
  // Offsets from the player at distances 1, 2.5, about 4.24 and 12. The first three have to lie
  // within kReviveClearRadius and the last beyond it; the loop below treats the last entry as the
  // one left alone, so the order matters.
  const tw::Vector2 places[] = {{1, 0}, {0, -2.5f}, {-3, 3}, {12, 0}};
  std::vector<Enemy*> enemies;
  for (const tw::Vector2& at : places) {
    gm_->Spawn(*prefab, SpawnData(0, "Undead101", 1, SpawnData::Destination::Player, false));
    // Spawn appends to the list, so the newest enemy is at the back. It is moved to its chosen
    // place at once, whatever spot the spawn gave it.
    Enemy* e = gm_->monsters.back().Get();
    e->transform().SetPosition({c.x + at.x, c.y + at.y, 0});
    enemies.push_back(e);
  }
  // No frame is run between the press and the readings, so the positions are those the revive
  // itself set, before any enemy can walk or slide on.
  Press(Die().OKButton);
  for (size_t i = 0; i < enemies.size(); ++i) {
    const tw::Vector3 at = enemies[i]->transform().position();
    const float m = tw::Vector2::Distance({at.x, at.y}, {c.x, c.y});
    if (i + 1 < enemies.size()) {
      EXPECT_NEAR(m, GameManager::kReviveClearRadius, 1e-3f) << i;
      // Along the line it stood on.
      const tw::Vector2 dir = tw::Vector2{at.x - c.x, at.y - c.y}.Normalized();
      // The dot product of two unit vectors is the cosine of the angle between them; above 0.999
      // means less than about 2.6 degrees off the old line.
      EXPECT_GT(tw::Vector2::Dot(dir, places[i].Normalized()), 0.999f) << i;
      EXPECT_TRUE(enemies[i]->isKnuckBacking) << i;
    } else {
      EXPECT_NEAR(m, 12, 1e-3f) << "beyond reach, left in place";
    }
  }
  ExpectRevived();
}

TEST_F(RunEndTest, NoAdvertReadyRevivesAtOnceAndUsesAnAdvertRevive) {
  // With no advert to show, the button must still work: it revives without a wait, yet one of the
  // run's two advert revives is charged for it.
  ads_->SetReady(false);
  gm_->reviveRest = 0;
  GameoverPanel& p = Die();
  Press(p.ADButton);
  Frames(1);
  EXPECT_EQ(gm_->adContinueRest, 1);
  EXPECT_EQ(gm_->reviveRest, 0);
  ExpectRevived();
}

TEST_F(RunEndTest, TwoAdvertRevivesLeaveNoAdvertButtonOnTheNextPanel) {
  gm_->reviveRest = 0;
  for (int i = 0; i < 2; ++i) {
    GameoverPanel& p = Die();
    ASSERT_TRUE(p.ADButton->activeSelf());
    Press(p.ADButton);
    // The advert's length in frames at 60 a second, plus a few so that its end has reached the
    // panel. The revive is granted only after that.
    Frames(static_cast<int>(tw::LocalAdverts::kSeconds * 60) + 5);  // watched to the end
    ExpectRevived();
  }
  EXPECT_EQ(gm_->adContinueRest, 0);
  GameoverPanel& last = Die();
  // Both advert revives are spent by now, so the third panel opens without the button.
  EXPECT_FALSE(last.ADButton->activeSelf());
}

TEST_F(RunEndTest, AdvertClosedEarlyGrantsNothingAndKeepsThePanelPaused) {
  gm_->reviveRest = 0;
  GameoverPanel& p = Die();
  // Taken after the death, so that any step of the clock or change of health behind the advert
  // shows as a difference from these exact values.
  const float frozen = gm_->timeElapsed;
  const float hp = ThePlayer().HP;
  Press(p.ADButton);
  Frames(30);
  EXPECT_TRUE(ads_->showing());
  // Ends the advert half a second in, before its reward is earned. The next frame lets the panel
  // hear of it and show its toast.
  ads_->CloseEarly();
  Frames(1);
  EXPECT_EQ(Find<GameoverPanel>(), &p) << "the panel stays open";
  EXPECT_EQ(tw::Time::timeScale, 0);
  EXPECT_EQ(tw::ToastCount(), 1);
  EXPECT_EQ(gm_->timeElapsed, frozen) << "the run stood still behind the advert";
  EXPECT_EQ(ThePlayer().HP, hp) << "no revive";
  EXPECT_TRUE(DataManager::Instance().playerDead);
  EXPECT_EQ(gm_->adContinueRest, 1) << "the advert revive just tried is used up";
  EXPECT_TRUE(p.ADButton->activeSelf()) << "the buttons stay as they were";
}

// Once the advert revives were used up, the panel kept the advert button's room as an empty gap.
TEST_F(RunEndTest, WithoutTheAdvertButtonTheFrameClosesUpAboveTheOKButton) {
  // The gap between the survived time and the first button under it, in screen units.
  auto gapUnderTime = [](GameoverPanel& p) {
    // The layout must be brought up to date first, or the rectangles would still be those from
    // before the button was shown or hidden.
    tw::UISystem::Rebuild();
    const tw::GameObject& first = p.ADButton->activeSelf() ? *p.ADButton : *p.OKButton;
    const tw::Rect time = p.timeText->gameObject().GetComponent<tw::RectTransform>()->screenRect();
    const tw::Rect button = first.GetComponent<tw::RectTransform>()->screenRect();
    // Screen y grows upwards and a rectangle's y is its lower edge, so this is the time's bottom
    // minus the button's top. With the time at y 300 and a button at y 200 that is 60 high, the
    // gap is 40.
    return time.y - (button.y + button.h);
  };
  // The round with 2 comes first because it measures the gap the others are held to. Then 0 closes
  // the frame up, and 1 shows that the kept panel opens out again when the button returns.
  for (const int adverts : {2, 0, 1}) {
    // Each round spends the free revive through the OK button, so it is given back before the next
    // death.
    gm_->reviveRest = 1;
    gm_->adContinueRest = adverts;
    GameoverPanel& p = Die();
    Frames(1);
    ASSERT_EQ(p.ADButton->activeSelf(), adverts > 0);
    // Static so that the value measured in the first round outlives that pass of the loop.
    static float withAdvert = 0;
    if (adverts == 2) withAdvert = gapUnderTime(p);
    EXPECT_NEAR(gapUnderTime(p), withAdvert, 1) << adverts << " advert revives left";
    Press(p.OKButton);
    Frames(1);
    ExpectRevived();
  }
}

TEST_F(RunEndTest, OnTheStandInTheAdvertReviveIsOfferedAsASecondWind) {
  gm_->reviveRest = 0;
  GameoverPanel& p = Die();
  EXPECT_EQ(Label(p.ADButton), "Second Wind") << "no advert is promised where none exists";
  Press(p.ADButton);
  Frames(1);
  ASSERT_TRUE(ads_->showing());
  // Counts the objects titled with the game's words, not just whether one exists, so a doubled
  // card would fail too.
  int cards = 0;
  for (const auto& o : tw::World::Get().objects()) {
    const tw::Text* t = o->GetComponent<tw::Text>();
    if (t != nullptr && !o->destroying() && o->name() == "Title" && t->text == "Second Wind") ++cards;
  }
  EXPECT_EQ(cards, 1) << "the stand-in's card carries the game's words";
  ads_->CloseEarly();
  Frames(1);
  EXPECT_EQ(tw::ToastCount(), 1);
  EXPECT_EQ(tw::Time::timeScale, 0);
}

TEST_F(RunEndTest, ClearPanelHoldsTheRunAndItsOkLeadsOn) {
  // Sets the clock half a second past the clearing time, so the next frames end the run without
  // playing it through. The panel's 20:00 drops that half second.
  gm_->timeElapsed = static_cast<float>(GameManager::clearTime) + 0.5f;
  Frames(2);
  ClearPanel* p = Find<ClearPanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(tw::Time::timeScale, 0);
  EXPECT_EQ(p->timeText->text, "20:00");
  EXPECT_FALSE(gm_->musicSource->isPlaying());
  Press(p->okButton);
  Frames(2);
  EXPECT_EQ(tw::Time::timeScale, 1);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  EXPECT_TRUE(GameManager::lastRunCleared);
}

TEST_F(RunEndTest, BackKeyResumesThePauseMenuThroughASlowMotionFade) {
  gm_->pauseButton->Press();
  Frames(1);
  PauseMenu* menu = Find<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(tw::Time::timeScale, 0);
  const float frozen = gm_->timeElapsed;
  Frames(10);
  // Ten frames behind the menu leave the clock exactly where it was, so equality is tested without
  // a tolerance.
  EXPECT_EQ(gm_->timeElapsed, frozen);

  tw::HeadlessPlatform::Event back;
  back.frame = tw::Time::frameCount + 1;
  back.kind = tw::HeadlessPlatform::Event::Kind::Back;
  platform_.Push(back);
  Frames(2);
  // Resuming does not jump back to full speed: the run creeps at a tenth while the image fades,
  // and the buttons are gone already.
  EXPECT_FLOAT_EQ(tw::Time::timeScale, 0.1f);
  EXPECT_FALSE(menu->child->activeSelf());
  // About one second of real time in slow motion, the run moving behind the fading image.
  Frames(50);
  ASSERT_NE(Find<PauseMenu>(), nullptr);
  // The fade itself runs on real time. At a tenth of the speed these 50 frames move the run's
  // clock by only about 0.08 seconds, enough to tell it from a stopped one.
  EXPECT_GT(gm_->timeElapsed, frozen);
  EXPECT_LT(menu->gameObject().GetComponent<tw::Image>()->color.a, 0.6f);
  // 67 frames since the key was pushed, just over a second, so the fade has ended and the menu is
  // closed.
  Frames(15);
  EXPECT_EQ(Find<PauseMenu>(), nullptr);
  EXPECT_EQ(tw::Time::timeScale, 1);
}

TEST_F(RunEndTest, BackKeyOpensThePauseMenuInPlayAndTheNextPressResumes) {
  auto pressEscape = [this] {
    for (bool down : {true, false}) {
      tw::HeadlessPlatform::Event e;
      e.frame = tw::Time::frameCount + (down ? 1 : 2);
      e.kind = down ? tw::HeadlessPlatform::Event::Kind::KeyDown : tw::HeadlessPlatform::Event::Kind::KeyUp;
      e.key = tw::Key::Escape;
      platform_.Push(e);
    }
    // Covers the press, the release and one frame more, so a menu that took the same press twice
    // would already be closing when the checks are made.
    Frames(3);
  };
  pressEscape();
  EXPECT_EQ(Live<PauseMenu>(), 1);
  EXPECT_EQ(tw::Time::timeScale, 0) << "the press that opened the menu does not close it";
  Frames(10);
  ASSERT_NE(Find<PauseMenu>(), nullptr);
  EXPECT_FALSE(Find<PauseMenu>()->closing());

  pressEscape();
  EXPECT_FLOAT_EQ(tw::Time::timeScale, 0.1f);
  Frames(70);
  EXPECT_EQ(Live<PauseMenu>(), 0);
  EXPECT_EQ(tw::Time::timeScale, 1);

  // Over the game-over panel the key opens nothing.
  Die();
  pressEscape();
  EXPECT_EQ(Live<PauseMenu>(), 0);
}

// The run keeps one menu: each opening shows it as the first one was, and each resume works.
TEST_F(RunEndTest, ThePauseMenuOpensAsFreshEveryTime) {
  PauseMenu* first = nullptr;
  for (int round = 0; round < 3; ++round) {
    const float before = gm_->timeElapsed;
    gm_->pauseButton->Press();
    Frames(1);
    PauseMenu* menu = Find<PauseMenu>();
    ASSERT_NE(menu, nullptr) << "round " << round;
    // The first round fixes the object; later rounds must find the very same one, switched on
    // again.
    if (first == nullptr) first = menu;
    EXPECT_EQ(menu, first) << "round " << round;
    EXPECT_EQ(Live<PauseMenu>(), 1);
    EXPECT_EQ(tw::Time::timeScale, 0);
    // A resume leaves the closing flag set, the buttons hidden and the image faded. Each has to be
    // put back at the next opening, or the reused menu would come up half closed.
    EXPECT_FALSE(menu->closing());
    EXPECT_TRUE(menu->child->activeSelf()) << "the buttons are back";
    EXPECT_FLOAT_EQ(menu->gameObject().GetComponent<tw::Image>()->color.a, 0.6f) << "the dim is back";
    EXPECT_TRUE(menu->resumeButton->GetComponent<tw::Button>()->IsFocused());
    EXPECT_EQ(menu->titleText->text, "Paused");
    // The run's pointer follows whether the menu is open, not whether the object exists: it is set
    // here and null after the resume, though the object itself is kept.
    EXPECT_EQ(gm_->pauseMenu.Get(), &menu->gameObject());
    Frames(5);
    EXPECT_EQ(gm_->timeElapsed, before) << "round " << round;
    Resume(*menu);
    EXPECT_EQ(Find<PauseMenu>(), nullptr) << "round " << round;
    EXPECT_EQ(tw::Time::timeScale, 1);
    EXPECT_EQ(gm_->pauseMenu.Get(), nullptr) << "the run holds no closed menu";
    // The clock has moved by the slow motion of the fade.
    EXPECT_GT(gm_->timeElapsed, before);
  }
}

TEST_F(RunEndTest, ThePauseKeyAfterALevelUpPausesAndResumes) {
  // Filling the experience bar makes the run open its level-up panel within the next frames.
  ThePlayer().EXP = ThePlayer().MaxEXP;
  Frames(2);
  InGameUpgradePanel* levelUp = Find<InGameUpgradePanel>();
  ASSERT_NE(levelUp, nullptr);
  // If the panel carries a ChoiceDelay, its wait is ended here, so the choice can be pressed
  // straight away.
  if (ChoiceDelay* d = levelUp->gameObject().GetComponent<ChoiceDelay>()) d->Finish();
  // Two presses are needed: the first marks an upgrade, the second confirms it and lets the run go
  // on.
  Press(levelUp->buttonObjs.front());
  Press(levelUp->selectButton);
  Frames(2);
  ASSERT_EQ(tw::Time::timeScale, 1);
  // Two rounds, so that the key is shown to work both right after the level-up and after a resume.
  for (int round = 0; round < 2; ++round) {
    PressKey(tw::Key::P);
    ASSERT_EQ(Live<PauseMenu>(), 1) << "round " << round;
    EXPECT_EQ(tw::Time::timeScale, 0);
    PressKey(tw::Key::P);
    Frames(70);
    EXPECT_EQ(Live<PauseMenu>(), 0) << "round " << round;
    EXPECT_EQ(tw::Time::timeScale, 1);
  }
}

TEST_F(RunEndTest, TheGameOverPanelFollowsAChangeOfLanguageWhileOpen) {
  gm_->reviveRest = 1;
  GameoverPanel& p = Die();
  EXPECT_EQ(Label(p.OKButton), "Revive : 1");
  tw::Localization::SetLanguage("German");
  // The open panel picks up the new language on its next frame, without being closed and opened
  // again. The count in the caption has to survive the change.
  Frames(1);
  EXPECT_EQ(Label(p.OKButton), "Wiederbeleben: 1");
  EXPECT_EQ(p.titleText->text, "Spiel vorbei");
}

// Without a panel's template the moment is logged, and a clear or a death goes back to the menu.
struct MissingCase {
  const char* panel;
  // A pointer to member lets one test body empty whichever template the case names.
  tw::TemplateRef GameManager::*templ;
  bool leavesTheRun;
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.panel; }
// RunEndTest already brings in gtest's Test base, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class MissingPanelTemplate : public RunEndTest, public ::testing::WithParamInterface<MissingCase> {};
TEST_P(MissingPanelTemplate, OpensNothingAndFallsBack) {
  gm_->*(GetParam().templ) = {};
  // The name counts as known even with its template gone, so the call still returns true; only the
  // panel fails to appear.
  ASSERT_TRUE(gm_->OpenPanelNamed(GetParam().panel));
  Frames(2);
  EXPECT_EQ(Live<PauseMenu>() + Live<GameoverPanel>() + Live<ClearPanel>(), 0);
  // Two and a half seconds, time enough for the way back to the menu. A missing pause menu must
  // leave the run in its scene even after that.
  Frames(150);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), GetParam().leavesTheRun ? "MainMenuScene" : "GameScene");
}
// The names gameover and revive share one template, so emptying it has to make both fall back.
INSTANTIATE_TEST_SUITE_P(Table, MissingPanelTemplate,
                         ::testing::Values(MissingCase{"pause", &GameManager::pauseCanvas, false},
                                           MissingCase{"gameover", &GameManager::gameoverPanel, true},
                                           MissingCase{"revive", &GameManager::gameoverPanel, true},
                                           MissingCase{"clear", &GameManager::clearPanel, true}),
                         [](const auto& info) { return tw::test::CaseName(info.param.panel); });

// The run makes its pause menu, game-over panel and clear panel while it loads: pausing and
// resuming, a death, a revive, a later death and the clear reach the heap at no point.
TEST_F(RunEndTest, PausingAndResumingAllocateNothing) {
#ifndef TW_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in this build";
#else
  // A build to show: a second weapon with damage dealt, two relics.
  ThePlayer().AddWeapon(WeaponKind::Bomb);
  DataManager::Instance().AddDeal(WeaponKind::Bomb, false, 12345);
  gm_->GetRelic(gm_->relicData->Describe(RelicKind::Damage));
  gm_->GetRelic(gm_->relicData->Describe(RelicKind::Heal));
  // Lets the new weapon and relics settle first, so what they allocate falls outside the counted
  // stretch.
  Frames(3);
  for (int round = 0; round < 4; ++round) {
    // Read anew each round, so a failure names the round that allocated. The checks in between are
    // counted as well; gtest builds their messages only when they fail.
    const uint64_t before = tw::AllocationCount();
    ASSERT_TRUE(gm_->OpenPanelNamed("pause"));
    Frames(2);
    PauseMenu* menu = Find<PauseMenu>();
    ASSERT_NE(menu, nullptr) << "round " << round;
    EXPECT_EQ(tw::Time::timeScale, 0);
    Press(menu->resumeButton);
    Frames(70);
    EXPECT_EQ(Find<PauseMenu>(), nullptr);
    EXPECT_EQ(tw::AllocationCount() - before, 0u) << "round " << round;
  }
#endif
}

TEST_F(RunEndTest, ADeathAReviveALaterDeathAndTheClearAllocateNothing) {
#ifndef TW_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in this build";
#else
  Frames(3);
  gm_->reviveRest = 1;
  const uint64_t before = tw::AllocationCount();
  GameoverPanel& first = Die();
  EXPECT_EQ(first.revive, 1);
  Press(first.OKButton);
  Frames(1);
  EXPECT_EQ(Find<GameoverPanel>(), nullptr) << "revived";
  EXPECT_EQ(tw::AllocationCount() - before, 0u) << "the death and the revive";

  // A fresh count for each stage tells which one allocated.
  const uint64_t later = tw::AllocationCount();
  // Opened by name and not by another loss of health, since the revive one frame ago left the
  // player invincible.
  ASSERT_TRUE(gm_->OpenPanelNamed("gameover"));
  Frames(1);
  GameoverPanel* second = Find<GameoverPanel>();
  ASSERT_NE(second, nullptr);
  // Label returns a copy, but seven characters fit in the small buffer of the common std::string
  // implementations, so this check adds nothing to the count.
  EXPECT_EQ(Label(second->OKButton), "Results");
  EXPECT_EQ(tw::AllocationCount() - later, 0u) << "the later death";

  const uint64_t clear = tw::AllocationCount();
  // The game-over panel was just open for a dead player; the clear is a living player's ending, so
  // the flag is taken back first.
  DataManager::Instance().playerDead = false;
  ASSERT_TRUE(gm_->OpenPanelNamed("clear"));
  Frames(1);
  ASSERT_NE(Find<ClearPanel>(), nullptr);
  EXPECT_EQ(tw::AllocationCount() - clear, 0u) << "the clear";
#endif
}

TEST_F(RunEndTest, QuitAbandonsTheRunWithoutPayingItsGold) {
  const int before = DataManager::Instance().GetGold();
  // This goes to the run's gold, while DataManager's GetGold reads what the player owns across
  // runs. Quitting must leave the latter as it was.
  gm_->GetGold(50);
  gm_->BackPressed();
  Frames(1);
  PauseMenu* menu = Find<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  Press(menu->quitButton);
  Frames(2);
  ASSERT_TRUE(menu->asking()) << "Quit asks first";
  // The first press only raises the question: the scene is unchanged and the run still stopped
  // until the answer is given.
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "GameScene");
  EXPECT_EQ(tw::Time::timeScale, 0);
  Press(menu->confirmQuitButton);
  Frames(2);
  EXPECT_EQ(tw::Time::timeScale, 1);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
  EXPECT_EQ(DataManager::Instance().GetGold(), before);
}

// The question on Quit is answered with the keys alone: it takes the focus on its safe answer,
// the back key takes it away again (without resuming), and walking to the other answer quits.
TEST_F(RunEndTest, QuitAsksFirstAndTheKeysAnswer) {
  using Kind = tw::HeadlessPlatform::Event::Kind;
  // The direction defaults to None so that Submit and Back go through the same helper as Navigate.
  auto send = [this](Kind kind, tw::NavDirection d = tw::NavDirection::None) { Send(kind, d, 2); };
  gm_->BackPressed();
  Frames(1);
  PauseMenu* menu = Find<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->asking());
  EXPECT_FALSE(menu->quitConfirm->activeSelf());
  const std::string warning =
      menu->quitConfirm->transform().Find("Box/Warning")->gameObject().GetComponent<tw::Text>()->text;
  EXPECT_EQ(warning, "The run ends here: its gold and kills are not kept.");

  send(Kind::Navigate, tw::NavDirection::Right);
  ASSERT_TRUE(menu->quitButton->GetComponent<tw::Button>()->IsFocused()) << "Quit stands right of Resume";
  send(Kind::Submit);
  ASSERT_TRUE(menu->asking());
  EXPECT_TRUE(menu->keepPlayingButton->GetComponent<tw::Button>()->IsFocused());
  EXPECT_FALSE(tw::UISystem::Reachable(menu->resumeButton->GetComponent<tw::Button>()))
      << "the menu under the question is out of reach";

  // Leaving the question returns the focus to Quit, so the Submit that follows asks again.
  send(Kind::Back);
  EXPECT_FALSE(menu->asking()) << "back leaves the question";
  EXPECT_FALSE(menu->closing()) << "and does not resume";
  EXPECT_EQ(tw::Time::timeScale, 0);
  EXPECT_TRUE(menu->quitButton->GetComponent<tw::Button>()->IsFocused());

  send(Kind::Submit);
  ASSERT_TRUE(menu->asking());
  // The focus starts on the keep-playing answer, so a second Submit in a row cannot end the run by
  // accident.
  send(Kind::Submit);
  EXPECT_FALSE(menu->asking()) << "keep playing: back to the menu";
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "GameScene");

  // The focus is on Quit once more: Submit asks, Right moves to the confirming answer and the last
  // Submit leaves the run.
  send(Kind::Submit);
  send(Kind::Navigate, tw::NavDirection::Right);
  ASSERT_TRUE(menu->confirmQuitButton->GetComponent<tw::Button>()->IsFocused());
  send(Kind::Submit);
  Frames(2);
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "MainMenuScene");
}

// The menu shows the build: each weapon with its level and the damage it has dealt, each relic
// kind once with its level and effect, and the sheet's values.
TEST_F(RunEndTest, ThePauseMenuShowsTheBuild) {
  ThePlayer().AddWeapon(WeaponKind::Bomb);
  ThePlayer().WeaponLevelUp(WeaponKind::Bomb);
  // The menu drops the fraction and groups the thousands, so 1234.7 appears as 1,234.
  DataManager::Instance().AddDeal(WeaponKind::Bomb, false, 1234.7f);
  const Relic* hat = gm_->relicData->Describe(RelicKind::ProjectileNumber);
  ASSERT_NE(hat, nullptr);
  gm_->GetRelic(hat);
  // The same relic twice raises its level to 2 and must not add a second line.
  gm_->GetRelic(hat);
  gm_->damageAdjust = 1.25f;
  gm_->BackPressed();
  Frames(1);
  PauseMenu* menu = Find<PauseMenu>();
  ASSERT_NE(menu, nullptr);
  const std::string& weapons = menu->weaponsText->text;
  EXPECT_NE(weapons.find(WeaponData::instance()->GetName(WeaponKind::Bomb, false) + " \u00b7 level 2 \u00b7 1,234 damage dealt"),
            std::string::npos)
      << weapons;
  // Newlines stand between lines, not after the last: the starting weapon and the bomb make two
  // lines and one newline, and the single relic kind below makes none.
  EXPECT_EQ(std::count(weapons.begin(), weapons.end(), '\n'), 1) << "one line per weapon: " << weapons;
  const std::string& relics = menu->relicsText->text;
  EXPECT_NE(relics.find(tw::Localization::Get(hat->relicName) + "</color> (level 2): " +
                        tw::Localization::Get(hat->relicDescription)),
            std::string::npos)
      << relics;
  EXPECT_EQ(std::count(relics.begin(), relics.end(), '\n'), 0) << "one line per kind: " << relics;
  EXPECT_NE(menu->statsText->text.find("Damage \u00d71.25"), std::string::npos) << menu->statsText->text;
  Resume(*menu);

  // The next pause shows the build as it is then.
  gm_->damageAdjust = 2;
  gm_->BackPressed();
  Frames(1);
  EXPECT_NE(menu->statsText->text.find("Damage \u00d72.00"), std::string::npos) << menu->statsText->text;
}

TEST_F(RunEndTest, LosingTheFocusPausesARunInPlayOnce) {
  tw::Engine::RaiseFocusChanged(false);
  Frames(1);
  EXPECT_EQ(Live<PauseMenu>(), 1);
  // Going to the background on top of the lost focus must not open a second menu, and regaining
  // the focus must not resume: the player does that.
  tw::Engine::RaiseBackground();  // the run stands still already
  tw::Engine::RaiseFocusChanged(true);
  Frames(1);
  EXPECT_EQ(Live<PauseMenu>(), 1);
  EXPECT_EQ(tw::Time::timeScale, 0);
}

TEST_F(RunEndTest, LosingTheFocusOverTheGameOverPanelOpensNoPauseMenu) {
  Die();
  tw::Engine::RaiseFocusChanged(false);
  Frames(1);
  EXPECT_EQ(Live<PauseMenu>(), 0);
}

TEST_F(RunEndTest, SimBotTakesTheFreeReviveThenEndsTheRunAsADeath) {
  tw::GameObject* bot = tw::World::Get().Create("Bot");
  // The bot stays where it is, so nothing but the forced deaths decides how this run goes.
  bot->AddComponent<SimBot>()->wander = false;
  gm_->reviveRest = 1;
  ThePlayer().AddHP(-100000);
  Frames(3);
  EXPECT_EQ(gm_->reviveRest, 0);
  EXPECT_GT(ThePlayer().HP, 0);
  // Waits out the invincibility of the revive, so that the second blow counts as a death.
  Frames(static_cast<int>(GameoverPanel::kReviveInvincible * 60) + 5);
  ThePlayer().AddHP(-100000);
  Frames(3);
  // With no free revive left the bot accepts the death by itself, and the run goes on to the
  // results.
  EXPECT_EQ(tw::SceneManager::ActiveScene(), "ResultScene");
  EXPECT_TRUE(DataManager::Instance().playerDead);
}

}  // namespace
}  // namespace runend_test
