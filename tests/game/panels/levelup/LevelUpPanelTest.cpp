/*
 * Drives the level-up panel through a live run: experience is given to the player, frames are
 * stepped until the panel stands open, and its buttons are then pressed while the tests read the
 * player's weapons, the time scale and the popup. The usual order is Open, Click to mark a card,
 * PressSelect to take it, and one more frame before the panel counts as gone. Tests of what may be
 * offered read the candidate list directly, ahead of any random draw. The number-text cases need
 * no run at all and format plain local objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/settings/ChoiceDelay.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/run/SimBot.h"
#include "game/panels/InGameUpgradeButton.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/panels/PanelRun.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/SickleWeapon.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"
#include "tests/game/run/RunFixture.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace levelup_test {
namespace {

using Choice = InGameUpgradePanel::CurrentWeapon;

/// A Rogue run on the Moor (starting with a Dagger) whose level-up panel the tests open.
class LevelUpTest : public core_test::RunTest {
 protected:
  // The character must be selected before StartRun, and gm_ is null until StartRun returns, so a
  // derived fixture or test may touch the run's allowances and factors only after this has
  // finished.
  void SetUp() override {
    RunTest::SetUp();
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    Select("Rogue", PlayerKind::Rogue);
    gm_ = &StartRun();
  }

  /// Fills the experience bar and runs until the panel has built its offer.
  InGameUpgradePanel& Open() {
    // Exactly MaxEXP makes one level due, so one panel opens and none follows it. Whatever the
    // panel reads while it is built, such as rerollRest, skipRest, goldAdjust or the language, has
    // to be set before this call.
    ThePlayer().EXP = ThePlayer().MaxEXP;
    Frames(2);
    InGameUpgradePanel* p = Panel();
    // A throw ends the test at once. The fatal gtest assertions cannot be used in a function that
    // returns a value, and there would be no panel to return a reference to.
    if (p == nullptr) throw std::runtime_error("no level-up panel opened");
    NoDelay(*p);
    return *p;
  }

  /// These tests choose at once; the choice delay has tests of its own.
  static void NoDelay(const InGameUpgradePanel& p) {
    // A panel that has no delay component is left as it is.
    if (ChoiceDelay* d = p.gameObject().GetComponent<ChoiceDelay>()) d->Finish();
  }
  // Looks the panel up afresh on each call. The run keeps its panel object after a choice, yet
  // this returns null while it is closed, so the tests read null as "closed".
  static InGameUpgradePanel* Panel() { return tw::World::Get().FindObjectOfType<InGameUpgradePanel>(); }
  // Cards and offer share their index: the button at i shows p.offer[i]. An index past the last
  // card throws from at() instead of reading outside the vector.
  static InGameUpgradeButton& ButtonAt(const InGameUpgradePanel& p, size_t i) {
    return *p.buttonObjs.at(i)->GetComponent<InGameUpgradeButton>();
  }
  // Presses the button directly, without a platform event, which the panel treats as a pointer
  // click: it marks the card and does not take it, however often it is repeated.
  static void Click(const InGameUpgradePanel& p, size_t i) { p.buttonObjs.at(i)->GetComponent<tw::Button>()->Press(); }
  static void PressSelect(const InGameUpgradePanel& p) { p.selectButton->GetComponent<tw::Button>()->Press(); }

  // Finds a held weapon by kind. Empty references and objects without a Weapon component are
  // passed over, since the player's list may also hold lent objects. Returns null when the kind is
  // not held.
  Weapon* Held(WeaponKind kind) {
    for (auto& o : ThePlayer().weapons)
      if (Weapon* w = o ? o->GetComponent<Weapon>() : nullptr; w != nullptr && w->kind == kind) return w;
    return nullptr;
  }
  // Adds to the weapons already held. The run starts with a Dagger, so three kinds here make four.
  void Hold(std::initializer_list<WeaponKind> kinds) {
    for (WeaponKind k : kinds) ThePlayer().AddWeapon(k);
  }
  // Levels a weapon until the player reports it at its maximum. The Held check comes first, so a
  // kind that is not held is left alone; call Hold before this for anything but the Dagger.
  void MaxOut(WeaponKind kind) {
    while (Held(kind) != nullptr && !ThePlayer().isMax(kind)) ThePlayer().WeaponLevelUp(kind);
  }
  // The full list the offer is drawn from, without opening a panel, so tests of the rules do not
  // depend on the draw.
  std::vector<Choice> Candidates() { return InGameUpgradePanel::Candidates(ThePlayer(), *WeaponData::instance()); }
  static bool Offers(const std::vector<Choice>& c, WeaponKind k) {
    return std::any_of(c.begin(), c.end(), [k](const Choice& x) { return x.kind == k; });
  }

  // Belongs to the run; set in SetUp and not freed here.
  GameManager* gm_ = nullptr;
};

TEST_F(LevelUpTest, LevelUpPausesTheRunAndOffersFourChoicesWithFocusOnTheFirst) {
  InGameUpgradePanel& p = Open();
  EXPECT_EQ(gm_->popup.Get(), &p.gameObject());
  EXPECT_EQ(tw::Time::timeScale, 0);
  // The level rises as the panel opens, before any card is chosen. Skipping or choosing later does
  // not change it.
  EXPECT_EQ(ThePlayer().level, 2);
  // One weapon held: sixteen kinds to take, far more than fit.
  ASSERT_EQ(p.buttonObjs.size(), 4u);
  ASSERT_EQ(p.arrows.size(), 4u);
  // A selectedLevel of -1 means that no card is marked. Zero cannot serve for this, because it is
  // the level of a weapon not yet held.
  EXPECT_EQ(p.selectedLevel, -1);
  EXPECT_EQ(tw::UISystem::Focused(), p.buttonObjs[0]->GetComponent<tw::Button>());
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(p.arrows[i]->GetComponent<tw::Image>()->enabled()) << i;
    EXPECT_NE(ButtonAt(p, i).itemName->text, "") << i;
  }

  // Compared exactly further down: with the time scale at 0 the run's clock must not move at all
  // over the three frames.
  const float clock = gm_->timeElapsed;
  PressSelect(p);  // nothing marked: nothing happens
  Frames(3);
  EXPECT_EQ(Panel(), &p);
  EXPECT_EQ(tw::Time::timeScale, 0);
  EXPECT_EQ(gm_->timeElapsed, clock);
  EXPECT_EQ(ThePlayer().level, 2) << "no second level-up while the panel is open";
}

TEST_F(LevelUpTest, ClickMarksOnlyAndSelectAppliesResumesAndCloses) {
  InGameUpgradePanel& p = Open();
  Click(p, 1);
  Click(p, 2);
  // Marking the third card has to clear the second one's arrow, so that one mark at most is shown.
  EXPECT_FALSE(p.arrows[1]->GetComponent<tw::Image>()->enabled());
  EXPECT_TRUE(p.arrows[2]->GetComponent<tw::Image>()->enabled());
  // Copied, so that the expectations after the press do not depend on what the panel does with its
  // offer once a choice is applied.
  const Choice chosen = p.offer[2];
  EXPECT_EQ(p.selectedKind, chosen.kind);
  EXPECT_EQ(p.selectedLevel, chosen.level);
  // Both counts are read before the press, because the draw decides whether card 2 is a new weapon
  // or a held one.
  const size_t before = ThePlayer().weapons.size();
  const int levelBefore = ThePlayer().CurrentLevelOf(chosen.kind);
  PressSelect(p);
  PressSelect(p);  // a second press before the panel is gone applies nothing more
  EXPECT_EQ(tw::Time::timeScale, 1);
  // Level 0 stands for a kind not held: taking it adds one weapon at level 1. Otherwise the weapon
  // count is not checked and the held weapon's level goes up by one, for example the Dagger from 1
  // to 2.
  if (chosen.level == 0) {
    EXPECT_EQ(ThePlayer().weapons.size(), before + 1);
    EXPECT_EQ(ThePlayer().CurrentLevelOf(chosen.kind), 1);
  } else {
    EXPECT_EQ(ThePlayer().CurrentLevelOf(chosen.kind), levelBefore + 1);
  }
  // Time resumes within the press itself, but the panel and the popup are gone only after the next
  // frame.
  Frames(1);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_FALSE(gm_->popup);
}

TEST_F(LevelUpTest, ConfirmingTheMarkedCardAgainTakesItAndAClickOnlyEverMarks) {
  using Kind = tw::HeadlessPlatform::Event::Kind;
  // Goes through the platform's event queue, unlike Click. The panel tells a confirm from the keys
  // apart from a pointer click, and only the former takes a card that is already marked.
  auto send = [this](Kind kind, tw::NavDirection d = tw::NavDirection::None) { Send(kind, d); };
  InGameUpgradePanel& p = Open();
  Click(p, 1);
  Click(p, 1);
  EXPECT_EQ(Panel(), &p) << "two clicks mark, they do not take";
  EXPECT_EQ(tw::Time::timeScale, 0);

  // Confirm on the focused first card marks it; moving on and confirming marks the next one.
  send(Kind::Submit);
  // The earlier clicks left card 1 marked while the focus is on card 0, so this confirm moves the
  // mark and takes nothing.
  EXPECT_EQ(Panel(), &p);
  EXPECT_TRUE(p.arrows[0]->GetComponent<tw::Image>()->enabled());
  // Moving the focus does not move the mark: card 0 keeps its arrow until the next confirm lands
  // on card 1.
  send(Kind::Navigate, tw::NavDirection::Down);
  ASSERT_EQ(Panel(), &p);
  ASSERT_EQ(tw::UISystem::Focused(), p.buttonObjs[1]->GetComponent<tw::Button>());
  send(Kind::Submit);
  ASSERT_EQ(Panel(), &p) << "a newly marked card is only marked";
  EXPECT_TRUE(p.arrows[1]->GetComponent<tw::Image>()->enabled());
  EXPECT_FALSE(p.arrows[0]->GetComponent<tw::Image>()->enabled());

  const Choice chosen = p.offer[1];
  const int levelBefore = ThePlayer().CurrentLevelOf(chosen.kind);
  send(Kind::Submit);
  EXPECT_EQ(tw::Time::timeScale, 1);
  // One check covers both cases, since the level of a kind not held reads as 0 and a new weapon
  // arrives at level 1.
  EXPECT_EQ(ThePlayer().CurrentLevelOf(chosen.kind), levelBefore + 1);
  Frames(1);
  EXPECT_EQ(Panel(), nullptr);
}

TEST_F(LevelUpTest, HeldWeaponShowsItsLevelAndNewOnesTheLevelZeroDescription) {
  // Two steps take the Dagger from level 1 to 3, which is the level its candidate entry must carry
  // below.
  ThePlayer().WeaponLevelUp(WeaponKind::Dagger);
  ThePlayer().WeaponLevelUp(WeaponKind::Dagger);
  const std::vector<Choice> c = Candidates();
  ASSERT_EQ(c.size(), 16u) << "every kind but the two merged ones";
  // Candidates carry the current level, not the one to come: a new kind has 0, the Dagger 3.
  EXPECT_EQ(c.front(), Choice(WeaponKind::Whip, 0));
  EXPECT_TRUE(std::find(c.begin(), c.end(), Choice(WeaponKind::Dagger, 3)) != c.end());

  InGameUpgradePanel& p = Open();
  // Reroll until the Dagger shows up, then read both kinds of button.
  gm_->rerollRest = 1000;
  // Rerolling 200 times cannot use up the 1000 rerolls granted above, so the loop ends either with
  // a Dagger on offer or with the assertion after it failing.
  for (int i = 0; i < 200 && !Offers(p.offer, WeaponKind::Dagger); ++i) p.RerollSelected();
  ASSERT_TRUE(Offers(p.offer, WeaponKind::Dagger));
  for (size_t i = 0; i < p.offer.size(); ++i) {
    // The expected texts are built from the same catalogue template the card reads, so rebalancing
    // a weapon does not break this test.
    const Weapon* t = WeaponData::instance()->Describe(WeaponData::instance()->GetPrefab(p.offer[i].kind));
    InGameUpgradeButton& b = ButtonAt(p, i);
    EXPECT_EQ(b.itemName->text, tw::Localization::Get("Weapon_" + t->weaponName + "_Name"));
    EXPECT_EQ(b.thumb->sprite, t->weaponIcon);
    if (p.offer[i].kind == WeaponKind::Dagger) {
      // The candidate's level is 3, so the card announces 3 + 1. Descriptions are indexed by the
      // current level, hence entry 3 for the step from 3 to 4.
      EXPECT_EQ(b.level->text, "Level 4") << "the card says what the weapon becomes";
      EXPECT_EQ(b.description->text, tw::Localization::Get(t->upgradeDescription[3]));
    } else {
      EXPECT_EQ(b.level->text, "New");
      // A new weapon's numbers over its level-0 words.
      std::string numbers, scratch;
      InGameUpgradePanel::AppendNumbers(*t, WeaponData::instance()->DescribeShot(*t, false), gm_->SheetOfRun(), numbers,
                                        scratch);
      EXPECT_EQ(b.description->text, numbers + "\n" + tw::Localization::Get(t->upgradeDescription[0]));
    }
  }
}

TEST_F(LevelUpTest, FourWeaponsHeldOfferNoNewKinds) {
  Hold({WeaponKind::Whip, WeaponKind::Bomb, WeaponKind::Eyes});
  const std::vector<Choice> c = Candidates();
  // The three added kinds and the starting Dagger fill the four places, so the list is just those
  // four, each still at level 1.
  ASSERT_EQ(c.size(), 4u);
  for (const Choice& x : c) EXPECT_EQ(x.level, 1) << static_cast<int>(x.kind);
}

TEST_F(LevelUpTest, ALentWeaponCountsTowardsTheFour) {
  Hold({WeaponKind::Whip, WeaponKind::Bomb});
  // An object without a Weapon component, as a lent one may be. It fills the fourth place beside
  // Dagger, Whip and Bomb, which shuts out new kinds, but has no level to raise, so three
  // candidates remain.
  tw::GameObject* lent = tw::World::Get().Create("PoisonStandIn");
  ThePlayer().weapons.emplace_back(lent);
  const std::vector<Choice> c = Candidates();
  EXPECT_EQ(c.size(), 3u);
  for (const Choice& x : c) EXPECT_NE(x.level, 0);
}

TEST_F(LevelUpTest, MergedKindsAreNeverOfferedAndTheirSourcesGoOnceMerged) {
  std::vector<Choice> c = Candidates();
  EXPECT_FALSE(Offers(c, WeaponKind::ButterflyBlade));
  EXPECT_FALSE(Offers(c, WeaponKind::GoldenStar));
  // Sickle and Scythe are the sources of ButterflyBlade and are open to a player who does not hold
  // the merged weapon yet.
  EXPECT_TRUE(Offers(c, WeaponKind::Sickle));
  Hold({WeaponKind::ButterflyBlade});
  c = Candidates();
  EXPECT_FALSE(Offers(c, WeaponKind::Sickle));
  EXPECT_FALSE(Offers(c, WeaponKind::Scythe));
  // Holding the merged weapon does not make it a candidate for levelling either.
  EXPECT_FALSE(Offers(c, WeaponKind::ButterflyBlade));
  // A source of the other merged weapon, GoldenStar, which is not held; one merge must not remove
  // the other's sources.
  EXPECT_TRUE(Offers(c, WeaponKind::WoodenCross));
}

TEST_F(LevelUpTest, EvolvedAndFullyLevelledWeaponsAreNotOffered) {
  Hold({WeaponKind::Whip, WeaponKind::Bomb, WeaponKind::Eyes});
  MaxOut(WeaponKind::Dagger);
  // Evolving alone takes the Whip off the list; it was not levelled to its maximum here. With four
  // places filled, only Bomb and Eyes are left, in the order of their kinds.
  ThePlayer().UpgradeWeapon(WeaponKind::Whip);
  const std::vector<Choice> c = Candidates();
  EXPECT_EQ(c, (std::vector<Choice>{{WeaponKind::Bomb, 1}, {WeaponKind::Eyes, 1}}));
}

TEST_F(LevelUpTest, NothingLeftOffersOnlyGoldWorthTheGoldFactor) {
  Hold({WeaponKind::Whip, WeaponKind::Bomb, WeaponKind::Eyes});
  for (WeaponKind k : {WeaponKind::Dagger, WeaponKind::Whip, WeaponKind::Bomb, WeaponKind::Eyes}) MaxOut(k);
  // Set before the panel opens, because the card's text is made from the factor as the offer is
  // built.
  gm_->goldAdjust = 2.55f;
  InGameUpgradePanel& p = Open();
  ASSERT_EQ(p.buttonObjs.size(), 1u);
  EXPECT_TRUE(p.offer[0].isMoney);
  // The gold choice carries 10 as its level, and 10 times 2.55 is 25.5. The label drops the
  // fraction, while the amount granted further down keeps it.
  EXPECT_EQ(ButtonAt(p, 0).itemName->text, "25 Gold");
  EXPECT_EQ(ButtonAt(p, 0).level->text, "") << "gold has no level";
  EXPECT_EQ(ButtonAt(p, 0).description->text, tw::Localization::Get("Get Gold"));
  EXPECT_EQ(ButtonAt(p, 0).thumb->sprite, p.goldSprite);
  Click(p, 0);
  EXPECT_EQ(p.selectedKind, WeaponKind::Nothing);
  EXPECT_EQ(p.selectedLevel, 10);
  PressSelect(p);
  EXPECT_FLOAT_EQ(gm_->goldGot, 25.5f) << "the gold granted is not truncated";
}

TEST_F(LevelUpTest, FewCandidatesAreAllShown) {
  Hold({WeaponKind::Whip, WeaponKind::Bomb, WeaponKind::Eyes});
  MaxOut(WeaponKind::Dagger);
  MaxOut(WeaponKind::Whip);
  InGameUpgradePanel& p = Open();
  ASSERT_EQ(p.buttonObjs.size(), 2u);
  std::vector<WeaponKind> kinds;
  for (const Choice& c : p.offer) kinds.push_back(c.kind);
  // The cards come in the order of the draw, so the kinds are sorted before they are compared with
  // a fixed list.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<WeaponKind>{WeaponKind::Bomb, WeaponKind::Eyes}));
}

// One row per allowance button. The name is both the test's suffix and the English label expected
// on the button, so it must match the localised text.
struct AllowanceCase {
  const char* name;
  bool reroll;
};

// Runs the same tests for reroll and skip. The parameter comes through the interface class because
// the fixture already derives from a gtest test class through RunTest.
class Allowance : public LevelUpTest, public ::testing::WithParamInterface<AllowanceCase> {
 protected:
  // Returns a reference, so a test can set the allowance as well as read it. Set it before Open to
  // decide whether the button is shown.
  int& Rest() { return GetParam().reroll ? gm_->rerollRest : gm_->skipRest; }
  static tw::GameObject& ButtonOf(const InGameUpgradePanel& p) {
    return *(GetParam().reroll ? p.rerollButton : p.skipButton).Get();
  }
  static const std::string& TextOf(const InGameUpgradePanel& p) {
    return (GetParam().reroll ? p.rerollButtonText : p.skipButtonText)->text;
  }
};

TEST_P(Allowance, NoneLeftHidesTheButtonFromTheStart) {
  Rest() = 0;
  InGameUpgradePanel& p = Open();
  EXPECT_FALSE(ButtonOf(p).activeSelf());
}

TEST_P(Allowance, TheLastOneIsUsedAndItsButtonGoes) {
  Rest() = 1;
  InGameUpgradePanel& p = Open();
  ASSERT_TRUE(ButtonOf(p).activeSelf());
  // Pins the whole string with its size tag, for instance "<size=56>Reroll</size>" over "(1
  // left)".
  EXPECT_EQ(TextOf(p), std::string("<size=56>") + GetParam().name + "</size>\n(1 left)");
  // Marks a card first, so that the reroll has a mark to clear and the skip has a marked choice it
  // must not apply.
  Click(p, 0);
  const std::vector<tw::Ref<tw::GameObject>> old = p.buttonObjs;
  const size_t weapons = ThePlayer().weapons.size();
  ButtonOf(p).GetComponent<tw::Button>()->Press();
  // The last use takes the allowance from 1 to 0, whichever button it was. From here the two part:
  // a reroll keeps the panel open and the run stopped, a skip closes and resumes.
  EXPECT_EQ(Rest(), 0);
  if (GetParam().reroll) {
    EXPECT_FALSE(ButtonOf(p).activeSelf());
    EXPECT_EQ(p.selectedLevel, -1) << "the mark goes with the old offer";
    EXPECT_EQ(p.buttonObjs.size(), 4u);
    // The cards are made with the panel: the new offer shows on them, none marked.
    for (const auto& o : p.buttonObjs) {
      ASSERT_TRUE(o);
      EXPECT_TRUE(o->activeSelf());
      const tw::Image* card = o->GetComponent<tw::Image>();
      if (card != nullptr) {
        // Plain white is the colour of an unmarked card.
        EXPECT_EQ(card->color, (tw::Color{1, 1, 1, 1}));
      }
    }
    EXPECT_EQ(tw::Time::timeScale, 0);
    Frames(1);
    EXPECT_EQ(Panel(), &p);
  } else {
    EXPECT_EQ(tw::Time::timeScale, 1);
    Frames(1);
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(ThePlayer().weapons.size(), weapons) << "a skip applies nothing";
    EXPECT_EQ(ThePlayer().level, 2) << "the level gained stays";
  }
}

INSTANTIATE_TEST_SUITE_P(Buttons, Allowance,
                         ::testing::Values(AllowanceCase{"Reroll", true}, AllowanceCase{"Skip", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelUpTest, TheBotTakesAChoiceAndTheRunGoesOn) {
  SimBot* bot = tw::World::Get().Create("SimBot")->AddComponent<SimBot>();
  bot->wander = false;
  const size_t weapons = ThePlayer().weapons.size();
  // Open is not used here, because the bot may already have closed the panel by the time Open
  // looks for it. The four frames cover the panel opening, the bot's choice and the closing.
  ThePlayer().EXP = ThePlayer().MaxEXP;
  Frames(4);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(tw::Time::timeScale, 1);
  EXPECT_EQ(ThePlayer().level, 2);
  const bool levelled = ThePlayer().CurrentLevelOf(WeaponKind::Dagger) == 2;
  // The draw is random, so either outcome is right: the Dagger raised from 1 to 2, or one weapon
  // more than before.
  EXPECT_TRUE(levelled || ThePlayer().weapons.size() == weapons + 1);
}

}  // namespace
}  // namespace levelup_test

namespace levelup_test {
namespace {

TEST_F(LevelUpTest, TwoLevelsAtOnceOpenOnePanelThenTheNextAfterItCloses) {
  // Level 1 asks 6 and level 2 asks 17, so 23 pays for exactly two levels with nothing left over.
  ThePlayer().EXP = 6 + 17;
  Frames(2);
  InGameUpgradePanel* first = Panel();
  ASSERT_NE(first, nullptr);
  // Only the first level is granted while its panel is open; the second waits for the panel to
  // close.
  EXPECT_EQ(ThePlayer().level, 2);
  NoDelay(*first);
  Click(*first, 0);
  PressSelect(*first);
  Frames(1);
  EXPECT_EQ(Panel(), nullptr) << "the first panel is gone";
  Frames(2);
  InGameUpgradePanel* second = Panel();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ThePlayer().level, 3);
  EXPECT_EQ(tw::Time::timeScale, 0);
  // The run keeps its panel: the same one opens again, with a fresh offer and nothing marked.
  EXPECT_EQ(second, first);
  EXPECT_FALSE(second->closed());
  EXPECT_EQ(second->selectedLevel, -1);
  EXPECT_EQ(second->buttonObjs.size(), 4u);
}

// Experience enough for several levels at once (a magnet, a merged gem) opens one panel after
// another without the run moving on between them; each says how many still follow, so the chain
// reads as one and not as panels flashing by.
TEST_F(LevelUpTest, AChainOfLevelUpsSaysHowManyFollow) {
  // Levels 1, 2 and 3 ask 6, 17 and 28; one short of level 5.
  ThePlayer().EXP = 6 + 17 + 28 + 38;
  const float clock = gm_->timeElapsed;
  // At the first panel 89 - 6 = 83 is left. That covers 17 and 28, which makes two more, and
  // leaves 38, which is less than the 39 of level 4. The second panel has one to follow and the
  // last none, so its text is empty.
  const char* expected[] = {"2 more level-ups follow", "1 more level-up follows", ""};
  for (int step = 0; step < 3; ++step) {
    Frames(2);
    InGameUpgradePanel* p = Panel();
    ASSERT_NE(p, nullptr) << "step " << step;
    EXPECT_EQ(ThePlayer().level, 2 + step);
    ASSERT_NE(p->chainText.Get(), nullptr);
    EXPECT_EQ(p->chainText->text, expected[step]) << "step " << step;
    // At the first panel 83 points stand against the 17 needed, nearly five times the bar, so the
    // scale has to be capped at 1.
    EXPECT_LE(gm_->EXPBar->transform().localScale().x, 1.0f) << "the bar fills, no more";
    NoDelay(*p);
    Click(*p, 0);
    PressSelect(*p);
    Frames(1);
  }
  Frames(2);
  EXPECT_EQ(Panel(), nullptr) << "38 of 39 is no level-up";
  EXPECT_EQ(ThePlayer().level, 4);
  // A little slack is allowed for the frames between one panel closing and the next one opening.
  EXPECT_NEAR(gm_->timeElapsed, clock, 0.2f) << "the run stood still through the chain";
}

TEST_F(LevelUpTest, WaitingLevelUpsFollowTheExperienceCurve) {
  // MaxExp has to be the figure the curve gives for that level, because the count starts from the
  // player's current MaxEXP and derives the later steps from the level.
  struct Case {
    int level;
    float maxExp, exp;
    int waiting;
  };
  // Level 4 asks 39, 5 asks 54 (then +15 a level up to 9, +20 after).
  for (const Case& c : {Case{1, 6, 0, 0}, Case{1, 6, 5.9f, 0}, Case{1, 6, 6, 1}, Case{1, 6, 6 + 17 + 28, 3},
                        Case{4, 39, 39 + 54 - 1, 1}, Case{4, 39, 39 + 54, 2}, Case{9, 114, 114 + 134 + 154, 3},
                        Case{1, 6, 1e9f, Player::kMostLevelUpsWaiting}}) {
    Player& p = ThePlayer();
    p.level = c.level;
    p.MaxEXP = c.maxExp;
    p.EXP = c.exp;
    // Read without stepping a frame, so no level is granted and no panel opens between rows. For
    // 51 points at level 1: 51 - 6 - 17 - 28 = 0, three levels. For 92 at level 4: 92 - 39 = 53,
    // one short of 54, so one. The last row shows that a huge amount stops at the cap.
    EXPECT_EQ(p.LevelUpsWaiting(), c.waiting) << "level " << c.level << " exp " << c.exp;
  }
}

// The run makes its panel while it loads: a level-up opens it (the offer drawn, the cards filled,
// the run stopped) and a choice closes it without reaching the heap, the first time and after.
TEST_F(LevelUpTest, OpeningAndTakingAChoiceAllocateNothing) {
#ifndef TW_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in this build";
#else
  // Lets the run settle, so that work left from starting it is not counted against the panel.
  Frames(3);
  for (int round = 0; round < 3; ++round) {
    const uint64_t before = tw::AllocationCount();
    // After the first round, more levels are due than this one: the panel says how many follow.
    ThePlayer().EXP = ThePlayer().MaxEXP * static_cast<float>(1 + round * 4);
    // Opened by name right after the experience is set, with no frame between, so the panel under
    // measurement is the one asked for here.
    ASSERT_TRUE(gm_->OpenPanelNamed("levelup"));
    // Past the choice delay, as a player would wait it out.
    Frames(30);
    InGameUpgradePanel* p = Panel();
    ASSERT_NE(p, nullptr) << "round " << round;
    ASSERT_FALSE(p->buttonObjs.empty());
    EXPECT_EQ(tw::Time::timeScale, 0);
    Click(*p, 0);
    EXPECT_EQ(tw::AllocationCount() - before, 0u) << "round " << round;
    EXPECT_EQ(p->chainText->text.empty(), round == 0) << "round " << round;
    // Clears the surplus of the later rounds; otherwise another panel would follow this one and
    // the check for a closed panel below would fail.
    ThePlayer().EXP = 0;
    // A new weapon taken brings its own shots; that is not the panel's.
    PressSelect(*p);
    Frames(3);
    EXPECT_EQ(Panel(), nullptr);
  }
#endif
}

// The numbers a new weapon's card shows come from its template, its projectile's template and the
// run's sheet: change any of them and the card follows.
struct NumbersCase {
  // Shown as the test's name, so it must be unique in the table and hold only letters and digits.
  const char* name;
  float originCool, area, weaponDamage;
  int damageMin, damageMax, shots;
  RunSheet sheet;
  const char* shown;
};
// gtest finds this by argument lookup and uses it in failure messages; without it the case would
// be printed as raw bytes.
void PrintTo(const NumbersCase& c, std::ostream* os) { *os << c.name; }
class WeaponNumbers : public ::testing::TestWithParam<NumbersCase> {};
TEST_P(WeaponNumbers, ReadFromTheTemplatesAndTheSheet) {
  tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
  // The language is global to the process and the expected strings are English with decimal
  // points, so it is set here without relying on what ran before.
  tw::Localization::SetLanguage("English");
  const NumbersCase& c = GetParam();
  // Any weapon class serves: only the fields are read, as the catalogue reads a template's.
  SickleWeapon w;
  w.originCool = c.originCool;
  w.area = c.area;
  w.damageAdjust = c.weaponDamage;
  w.originProjectileNumber = c.shots;
  Projectile shot;
  shot.damageMin = c.damageMin;
  shot.damageMax = c.damageMax;
  std::string out, scratch;
  InGameUpgradePanel::AppendNumbers(w, &shot, c.sheet, out, scratch);
  EXPECT_EQ(out, c.shown);
}
// Builds a sheet with the four factors the card uses and leaves the rest at their defaults.
// Sheet(1, 1, 1, 0) changes nothing.
RunSheet Sheet(float damage, float cool, float size, int number) {
  RunSheet s;
  s.damageAdjust = damage;
  s.coolAdjust = cool;
  s.projectileSize = size;
  s.projectileNumber = number;
  return s;
}
INSTANTIATE_TEST_SUITE_P(
    Table, WeaponNumbers,
    ::testing::Values(
        // The roll stops one short of damageMax.
        NumbersCase{"Plain", 2.0f, 1.5f, 0, 16, 26, 1, Sheet(1, 1, 1, 0), "Damage 16\u201325 \u00b7 every 2.0 s \u00b7 area 1.5"},
        NumbersCase{"TheSheetApplies", 2.0f, 1.0f, 0, 10, 21, 1, Sheet(1.5f, 0.5f, 1.2f, 0),
                    "Damage 15\u201330 \u00b7 every 1.0 s \u00b7 area 1.2"},
        NumbersCase{"TheWeaponsBonusIsAddedToTheRoll", 3.0f, 1.0f, 5, 10, 12, 1, Sheet(1, 1, 1, 0),
                    "Damage 15\u201316 \u00b7 every 3.0 s \u00b7 area 1.0"},
        NumbersCase{"OneValueRollShowsOneNumber", 0.8f, 1.0f, 0, 7, 8, 1, Sheet(1, 1, 1, 0),
                    "Damage 7 \u00b7 every 0.8 s \u00b7 area 1.0"},
        NumbersCase{"MoreThanOneShotIsCounted", 1.0f, 1.0f, 0, 7, 12, 2, Sheet(1, 1, 1, 1),
                    "3 \u00d7 damage 7\u201311 \u00b7 every 1.0 s \u00b7 area 1.0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelUpTest, ANewWeaponsCardFollowsItsTemplate) {
  InGameUpgradePanel& p = Open();
  // The offer's size serves as "not found". With one weapon held, no more than one of the cards
  // can be a level-up, so a new kind must be among them.
  size_t card = p.offer.size();
  for (size_t i = 0; i < p.offer.size(); ++i)
    if (p.offer[i].level == 0) card = i;
  ASSERT_LT(card, p.offer.size()) << "a run with one weapon is offered new ones";
  const WeaponKind kind = p.offer[card].kind;
  // The catalogue's reading of the template is what the card shows; change its cool-down and area.
  auto* t = const_cast<Weapon*>(WeaponData::instance()->Describe(WeaponData::instance()->GetPrefab(kind)));
  // With the cool-down factor of 0.5 below, 4.6 s becomes the 2.3 s expected on the card. The area
  // shows as 2.3 unchanged, as the run's size factor is left alone.
  t->originCool = 4.6f;
  t->area = 2.3f;
  gm_->coolAdjust = 0.5f;
  gm_->rerollRest = 1000;
  for (int i = 0; i < 200; ++i) {
    // Rerolls at least once before looking, because the cards now showing were filled before the
    // template and the factor changed.
    p.RerollSelected();
    if (std::any_of(p.offer.begin(), p.offer.end(), [kind](const Choice& c) { return c.kind == kind; })) break;
  }
  for (size_t i = 0; i < p.offer.size(); ++i) {
    if (p.offer[i].kind != kind) continue;
    const std::string& text = ButtonAt(p, i).description->text;
    EXPECT_NE(text.find("every 2.3 s"), std::string::npos) << text;
    EXPECT_NE(text.find("area 2.3"), std::string::npos) << text;
    // Leaves at the first matching card; reaching the end of the test means that 200 rerolls did
    // not bring the kind back.
    return;
  }
  ADD_FAILURE() << "the weapon never came back";
}

TEST_F(LevelUpTest, TheCardsSpeakGermanWithGermanNumbers) {
  // Must come before Open, as the cards take their texts while the offer is built.
  tw::Localization::SetLanguage("German");
  InGameUpgradePanel& p = Open();
  bool sawNew = false;
  for (size_t i = 0; i < p.offer.size(); ++i) {
    const InGameUpgradeButton& b = ButtonAt(p, i);
    if (p.offer[i].level == 0) {
      sawNew = true;
      EXPECT_EQ(b.level->text, "Neu");
      EXPECT_NE(b.description->text.find("Schaden "), std::string::npos) << b.description->text;
      EXPECT_NE(b.description->text.find(",") , std::string::npos) << "decimal comma: " << b.description->text;
    } else {
      EXPECT_EQ(b.level->text, "Stufe " + std::to_string(p.offer[i].level + 1));
    }
  }
  // Guards the loop: without a new weapon among the cards, the checks for the damage word and the
  // decimal comma would not have run.
  EXPECT_TRUE(sawNew);
  EXPECT_EQ(p.chainText->text, "");
  Click(p, 0);
  PressSelect(p);
  Frames(1);
  // The player is at level 2 now, which asks 17. That opens the next panel, and 28 and 39 pay for
  // exactly two more.
  ThePlayer().EXP = 17 + 28 + 39;
  Frames(2);
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->chainText->text, "2 weitere Stufen folgen");
  // Restores the global language for the tests that run after this one in the same process and
  // expect English texts.
  tw::Localization::SetLanguage("English");
}

}  // namespace
}  // namespace levelup_test
