/*
 * Checks the relic chest of a run: which entries it may offer, how its reels draw and stop, how
 * marking and confirming work, and what a taken relic does to the run. Tests put the run in a
 * state with Take, MaxAllBut and MaxOut, open the chest by name, and then press reels or call the
 * panel directly. The entry of each reel is settled when the chest opens, so the rolling is
 * display and a choice may be made before it ends. Confirming passes the relic to the game
 * manager, which changes the stats or evolves a weapon, and the run resumes. The chest object is
 * kept between openings, so state left from the last one matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/settings/ChoiceDelay.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/panels/InGameRelicButton.h"
#include "game/panels/RelicPanel.h"
#include "game/hud/RelicTooltip.h"
#include "engine/ui/UISystem.h"
#include "game/relics/RelicData.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"
#include "tests/game/run/RunFixture.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#include "tests/CaseName.h"
#endif

namespace relic_test {
namespace {

/// A Rogue run (starting with a Dagger) with no enemies, whose chest the tests open.
class RelicChest : public core_test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    Select("Rogue", PlayerKind::Rogue);
    gm_ = &StartRun();
    // Done after StartRun, since the spawner belongs to the run just made. With no enemies
    // scheduled, nothing but the tests themselves changes weapons, relics or gold.
    gm_->spawner->spawnData.clear();
    gm_->upgradeCanvas = {};
    ThePlayer().invincible = true;
  }

  RelicData& Relics() { return *gm_->relicData; }
  // The catalogue's own object for a kind, not one the player owns; its level does not count
  // takes.
  const Relic* Template(RelicKind k) { return Relics().Describe(k); }
  /// Takes a relic `times` times, as the chest's confirm does.
  void Take(RelicKind k, int times = 1) {
    for (int i = 0; i < times; ++i) {
      // Looked up again on each pass: the first take hands over the template, which makes the
      // owned relic, and later ones must hand over that owned object because it counts the takes.
      const Relic* owned = gm_->OwnedRelic(k);
      gm_->GetRelic(owned != nullptr ? owned : Template(k));
    }
  }
  /// Every relic at its highest level but those listed.
  void MaxAllBut(std::initializer_list<RelicKind> keep) {
    for (const auto& t : Relics().relicsUnlocked) {
      if (std::find(keep.begin(), keep.end(), t->kind) != keep.end()) continue;
      // Takes maxLevel times whatever the present level is, so a relic already owned goes past its
      // maximum. The chest leaves it out all the same.
      Take(t->kind, t->maxLevel);
    }
  }
  // Empty references and objects without a Weapon component are skipped; null means that the kind
  // is not held.
  Weapon* Held(WeaponKind kind) {
    for (auto& o : ThePlayer().weapons)
      if (Weapon* w = o ? o->GetComponent<Weapon>() : nullptr; w != nullptr && w->kind == kind) return w;
    return nullptr;
  }
  void MaxOut(WeaponKind kind) {
    // Adds the weapon first if it is missing, so a test can ask for any kind without holding it
    // beforehand.
    if (Held(kind) == nullptr) ThePlayer().AddWeapon(kind);
    while (!ThePlayer().isMax(kind)) ThePlayer().WeaponLevelUp(kind);
  }
  RelicPanel& Open() {
    // Opens the panel by name, without a box to pick up. The frame after it lets the chest fill
    // its reels before anyone reads them.
    EXPECT_TRUE(gm_->OpenPanelNamed("relic"));
    Frames(1);
    RelicPanel* p = tw::World::Get().FindObjectOfType<RelicPanel>();
    // Ends the test here, because there is no panel to return a reference to.
    if (p == nullptr) throw std::runtime_error("no chest opened");
    // These tests choose at once; the choice delay has tests of its own.
    if (ChoiceDelay* d = p->gameObject().GetComponent<ChoiceDelay>()) d->Finish();
    return *p;
  }
  // Reels are indexed from left to right; an index past the last one throws.
  static InGameRelicButton& Reel(const RelicPanel& p, size_t i) {
    return *p.buttons.at(i)->GetComponent<InGameRelicButton>();
  }
  static void RollToTheEnd(const RelicPanel& p) {
    // The limit turns a reel that does not stop into a failure instead of an endless loop. Frames
    // are stepped with the run paused, so the reels have to roll on time that the pause does not
    // stop.
    for (int i = 0; i < 2000; ++i) {
      bool rolling = false;
      for (size_t s = 0; s < p.buttons.size(); ++s) rolling = rolling || Reel(p, s).rolling();
      if (!rolling) return;
      tw::Engine::Frame();
    }
    FAIL() << "the reels never stopped";
  }

  GameManager* gm_ = nullptr;
};

// ---- what is on offer ----

TEST_F(RelicChest, OffersUnownedAsTemplatesOwnedBelowTheirHighestLevelAndNothingAtIt) {
  Take(RelicKind::Damage, 2);                                                        // below its highest
  Take(RelicKind::ProjectileNumber, Template(RelicKind::ProjectileNumber)->maxLevel);  // at it
  // Built from the two lists alone, so no chest has to be open.
  const std::vector<Relic*> list = RelicPanel::GetRelicList(Relics().relicsUnlocked, gm_->relicsOwned);
  EXPECT_EQ(list.size(), Relics().relicsUnlocked.size() - 1) << "all but the one at its highest level";
  for (const Relic* r : list) {
    EXPECT_NE(r->kind, RelicKind::ProjectileNumber);
    if (r->kind == RelicKind::Damage) {
      // Compares addresses: if the template were offered for an owned relic, confirming it would
      // not raise the level that is being counted.
      EXPECT_EQ(r, gm_->OwnedRelic(RelicKind::Damage)) << "the owned object, which counts the takes";
      EXPECT_EQ(r->level, 2);
    } else {
      EXPECT_EQ(r, Template(r->kind));
    }
  }
}

TEST_F(RelicChest, TheLowestDueEvolutionIsOfferedFirst) {
  EXPECT_EQ(RelicPanel::GetWeaponToEvolution(*gm_), WeaponKind::Nothing);
  // An evolution is due when the weapon is at its highest level and the relic that goes with it is
  // owned: ProjectileNumber for the Dagger, Vampiric for the Whip. Each half is added in turn to
  // show that one alone is not enough.
  MaxOut(WeaponKind::Dagger);
  EXPECT_EQ(RelicPanel::GetWeaponToEvolution(*gm_), WeaponKind::Nothing) << "no relic for it yet";
  MaxOut(WeaponKind::Whip);
  Take(RelicKind::ProjectileNumber);
  EXPECT_EQ(RelicPanel::GetWeaponToEvolution(*gm_), WeaponKind::Dagger);
  Take(RelicKind::Vampiric);
  EXPECT_EQ(RelicPanel::GetWeaponToEvolution(*gm_), WeaponKind::Whip) << "Whip (0) before Dagger (2)";
  // The Whip is still at its highest level and its relic still owned; being evolved is what takes
  // it out, and the Dagger is next in line.
  ThePlayer().UpgradeWeapon(WeaponKind::Whip);
  EXPECT_EQ(RelicPanel::GetWeaponToEvolution(*gm_), WeaponKind::Dagger) << "an evolved weapon is not offered again";
}

// Entries is the length of the list to draw from. With evolution set, entry 0 is the evolution and
// must be drawn first.
struct DrawCase {
  int entries;
  bool evolution;
};

class SlotDraw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(SlotDraw, OneReelPerEntryUpToFourAllDifferentTheEvolutionLeftmost) {
  const DrawCase c = GetParam();
  // A fixed seed makes a failure repeatable, and the 200 rounds go on through the same sequence to
  // cover many draws.
  tw::Random::InitState(5);
  for (int round = 0; round < 200; ++round) {
    const std::vector<int> picks = RelicPanel::DrawSlots(c.entries, c.evolution);
    ASSERT_EQ(static_cast<int>(picks.size()), std::min(c.entries, 4));
    // A set drops duplicates, so equal sizes mean that all picks differ.
    EXPECT_EQ(std::set<int>(picks.begin(), picks.end()).size(), picks.size());
    for (int i : picks) {
      EXPECT_GE(i, 0);
      EXPECT_LT(i, c.entries);
    }
    // With no entries the draw is empty and there is no first pick to look at.
    if (c.evolution && !picks.empty()) {
      EXPECT_EQ(picks[0], 0);
    }
  }
}

// The counts lie on both sides of the four reels: none, one, fewer, exactly four, and many more.
INSTANTIATE_TEST_SUITE_P(Counts, SlotDraw,
                         ::testing::Values(DrawCase{0, false}, DrawCase{1, false}, DrawCase{1, true}, DrawCase{3, false},
                                           DrawCase{3, true}, DrawCase{4, false}, DrawCase{4, true}, DrawCase{13, false},
                                           DrawCase{14, true}),
                         [](const auto& info) { return "Entries" + std::to_string(info.param.entries) + (info.param.evolution ? "_WithEvolution" : ""); });

// ---- the reels ----

TEST_F(RelicChest, EachReelStopsOnItsOwnEntryAfterItsStepsHurriedOrNot) {
  for (const bool hurry : {false, true}) {
    RelicPanel& p = Open();
    ASSERT_EQ(p.buttons.size(), 4u);
    // Hurrying shortens the time per step and not the number of steps, so the same stop checks
    // hold on both passes.
    if (hurry) p.ScrollFaster();
    std::set<const Relic*> stops;
    for (size_t s = 0; s < 4; ++s) {
      // Gives 160, 240, 320 and 400 steps, so the reels come to rest one after another from left
      // to right.
      EXPECT_EQ(Reel(p, s).stopTime, 8 * (10 * static_cast<int>(s) + 20));
      // Gives -405, -135, 135 and 405: four reels 270 apart, centred on zero.
      EXPECT_NEAR(p.buttons[s]->transform().localPosition().x, 270.0f * static_cast<float>(s) - 405, 1e-3f);
      stops.insert(Reel(p, s).selectedRelic.Get());
    }
    EXPECT_EQ(stops.size(), 4u) << "four different entries";
    RollToTheEnd(p);
    for (size_t s = 0; s < 4; ++s) {
      const InGameRelicButton& r = Reel(p, s);
      EXPECT_EQ(r.stepsTaken(), r.stopTime);
      // At rest the second picture stands in the window at 0 and the first lies 400 below it, so
      // the second is the one that must show the chosen relic.
      EXPECT_EQ(r.sprite2Y(), 0);
      EXPECT_EQ(r.sprite1Y(), -400);
      EXPECT_EQ(r.sprite2Picture(), r.selectedRelic->icon) << "slot " << s;
    }
    // Marks and confirms, which closes this chest, so that the second pass opens a new one with
    // the run going again.
    p.RelicPressed(Reel(p, 0).selectedRelic.Get(), p.buttons[0].Get());
    p.SelectPressed();
    Frames(1);
  }
}

TEST_F(RelicChest, FewerThanFourEntriesShowOneCentredReelEach) {
  MaxAllBut({RelicKind::Heal, RelicKind::Exp, RelicKind::Armor});
  {
    RelicPanel& p = Open();
    ASSERT_EQ(p.buttons.size(), 3u);
    // Three reels stand at -270, 0 and 270; the offset follows the number of reels and keeps the
    // row centred.
    for (size_t s = 0; s < 3; ++s) EXPECT_NEAR(p.buttons[s]->transform().localPosition().x, 270.0f * static_cast<float>(s) - 270, 1e-3f);
    p.ScrollFaster();
    RollToTheEnd(p);
    std::set<RelicKind> kinds;
    for (size_t s = 0; s < 3; ++s) {
      kinds.insert(Reel(p, s).selectedRelic->kind);
      EXPECT_EQ(Reel(p, s).sprite2Picture(), Reel(p, s).selectedRelic->icon);
    }
    EXPECT_EQ(kinds.size(), 3u);
    // Takes one relic to close the chest; the next opening needs the popup gone.
    p.RelicPressed(Reel(p, 0).selectedRelic.Get(), p.buttons[0].Get());
    p.SelectPressed();
    Frames(1);
  }
  MaxAllBut({RelicKind::Heal});
  {
    RelicPanel& p = Open();
    ASSERT_EQ(p.buttons.size(), 1u);
    EXPECT_NEAR(p.buttons[0]->transform().localPosition().x, 0, 1e-3f);
    const InGameRelicButton& r = Reel(p, 0);
    // With a single entry there is no neighbour to scroll past, so both pictures draw on the same
    // one before, during and after the roll.
    EXPECT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.sprite2Picture(), r.selectedRelic->icon) << "one entry: both pictures are that entry";
    p.ScrollFaster();
    RollToTheEnd(p);
    EXPECT_EQ(r.sprite2Picture(), r.selectedRelic->icon);
  }
}

TEST_F(RelicChest, WithNothingLeftTheBoxPaysGoldAndNoChestOpens) {
  MaxAllBut({});
  // Asked before the box is picked up: no relic is below its highest level and no evolution is
  // due.
  EXPECT_FALSE(RelicPanel::HasOffer(*gm_));
  Enemy* boss = nullptr;
  {
    tw::GameObject* prefab = gm_->enemyData->GetPrefab("Jungle209");
    gm_->Spawn(*prefab, SpawnData(0, "Jungle209", 1, SpawnData::Destination::Player, true));
    // Spawn appends to the list, so the boss just made is the last entry.
    boss = gm_->monsters.back().Get();
    boss->transform().SetPosition({30, 0, 0});
    // The death leaves the relic box that is picked up below. It is reported to the manager
    // directly, without any fighting.
    gm_->MonsterDead(boss);
  }
  // Read after the boss's death, so that the difference measured below is what the box pays and
  // nothing else.
  const float gold = gm_->goldGot;
  gm_->GetRelicBox(gm_->relicBoxes.at(0).Get());
  Frames(2);
  EXPECT_EQ(tw::World::Get().FindObjectOfType<RelicPanel>(), nullptr);
  EXPECT_FALSE(gm_->popup);
  EXPECT_EQ(tw::Time::timeScale, 1);
  // The fixed payment for an empty chest is scaled by the run's gold factor like other gold.
  EXPECT_FLOAT_EQ(gm_->goldGot, gold + static_cast<float>(gm_->emptyChestGold) * gm_->goldAdjust);
  EXPECT_TRUE(gm_->relicBoxes.empty()) << "the box is used up";
}

// ---- marking and confirming ----

TEST_F(RelicChest, SelectBeforeMarkingHurriesAndMarkingThenConfirmingAppliesAndResumes) {
  RelicPanel& p = Open();
  EXPECT_EQ(tw::Time::timeScale, 0);
  // Without a mark the select button has no relic to give, so it speeds up the reels and leaves
  // the panel open.
  p.SelectPressed();
  Frames(1);
  EXPECT_EQ(tw::World::Get().FindObjectOfType<RelicPanel>(), &p) << "nothing marked: the panel stays";
  // The hurried time per step; a chest that has just opened uses 0.025.
  EXPECT_FLOAT_EQ(Reel(p, 2).scrollTime, 0.002f);

  p.buttons[1]->GetComponent<tw::Button>()->Press();
  const Relic* chosen = Reel(p, 1).selectedRelic.Get();
  EXPECT_EQ(p.selectedRelic.Get(), chosen);
  EXPECT_TRUE(Reel(p, 1).arrow->activeSelf());
  EXPECT_FALSE(Reel(p, 0).arrow->activeSelf());
  // The marked relic's name over what it does.
  EXPECT_EQ(p.description->text, "<color=#ffe08a>" + tw::Localization::Get(chosen->relicName) + "</color>\n" +
                                     tw::Localization::Get(chosen->relicDescription));
  EXPECT_TRUE(Reel(p, 1).rolling()) << "confirming at once takes the entry the reel will stop on";
  // Copied before confirming. What ends up in relicsOwned is compared by kind and not by address,
  // because an unowned relic is offered as its template.
  const RelicKind kind = chosen->kind;
  p.selectButton->Press();
  EXPECT_EQ(tw::Time::timeScale, 1);
  ASSERT_EQ(gm_->relicsOwned.size(), 1u);
  EXPECT_EQ(gm_->relicsOwned[0]->kind, kind);
  Frames(1);
  EXPECT_FALSE(gm_->popup);
}

TEST_F(RelicChest, ConfirmingTheMarkedReelAgainWithTheKeyboardTakesIt) {
  RelicPanel& p = Open();
  tw::Button* reel = p.buttons[2]->GetComponent<tw::Button>();
  // Tells the input state that a confirm is under way. The press below that repeats the mark takes
  // the relic only because of this; the same two presses without it merely mark.
  tw::Input::State().Submit();
  reel->Press();  // marks
  EXPECT_EQ(tw::World::Get().FindObjectOfType<RelicPanel>(), &p);
  EXPECT_TRUE(gm_->relicsOwned.empty());
  reel->Press();  // the same reel again: takes it
  EXPECT_EQ(gm_->relicsOwned.size(), 1u);
  // The chest is closed and time runs again within the press itself, with no frame stepped in
  // between.
  EXPECT_TRUE(p.closed());
  EXPECT_EQ(tw::Time::timeScale, 1);
}

// A reel the keys walk to tells its relic before it is marked; without the keys' focus the
// marked one (or the hint) shows.
TEST_F(RelicChest, TheFocusedReelTellsItsRelic) {
  RelicPanel& p = Open();
  const std::string hint = tw::Localization::Get("Relic_Chest_Hint");
  // The first reel has the focus from the start, yet the hint stays until the player moves, so a
  // new chest explains itself first.
  EXPECT_EQ(p.description->text, hint) << "the first reel's focus is not shown yet";
  // Walks one reel to the right, from 0 to 1, without marking it.
  Send(tw::HeadlessPlatform::Event::Kind::Navigate, tw::NavDirection::Right, 2);
  ASSERT_TRUE(p.buttons[1]->GetComponent<tw::Button>()->IsFocused());
  const Relic* second = Reel(p, 1).selectedRelic.Get();
  EXPECT_EQ(p.description->text, "<color=#ffe08a>" + tw::Localization::Get(second->relicName) + "</color>\n" +
                                     tw::Localization::Get(second->relicDescription));
}

// Resting the pointer on an owned relic's icon in the HUD tells its name, its level and its effect.
TEST_F(RelicChest, TheHudTellsWhatAnOwnedRelicDoesUnderThePointer) {
  // Two takes make two icons in the row, which lets the test point at the second and still ask for
  // the total level.
  Take(RelicKind::Damage, 2);
  Frames(2);
  RelicTooltip* tip = tw::World::Get().FindObjectOfType<RelicTooltip>();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->box->activeSelf());
  auto pointAt = [this](tw::Vector2 p) {
    tw::HeadlessPlatform::Event e;
    // Dated one frame ahead so that the next frame delivers it; the second frame lets the tooltip
    // respond.
    e.frame = tw::Time::frameCount + 1;
    e.kind = tw::HeadlessPlatform::Event::Kind::PointerMove;
    e.point = p;
    platform_.Push(e);
    Frames(2);
  };
  // Accepts the icon only if it hangs directly under the HUD's relic row; anything else becomes
  // null and fails the next check.
  const tw::GameObject* icon = gm_->relicsOwned.back()->gameObject().transform().parent() == &gm_->relicParent->transform()
                                   ? &gm_->relicsOwned.back()->gameObject()
                                   : nullptr;
  ASSERT_NE(icon, nullptr);
  // Its width stays 0 if the icon is not among the elements drawn, which the assertion after the
  // loop catches.
  tw::Rect at;
  for (const tw::UIElement& e : tw::UISystem::Elements())
    if (e.object == icon) at = e.rect;
  ASSERT_GT(at.w, 0) << "the icon is drawn";
  pointAt({at.x + at.w / 2, at.y + at.h / 2});
  EXPECT_TRUE(tip->box->activeSelf());
  const Relic* glove = Template(RelicKind::Damage);
  // The icon under the pointer is the second take's, whose own level is 1. The tip says level 2,
  // so it reports the level of the kind and not that of the single icon.
  EXPECT_EQ(tip->text->text, "<color=#ffe08a>" + tw::Localization::Get(glove->relicName) + "</color> (level 2)\n" +
                                 tw::Localization::Get(glove->relicDescription));
  pointAt({960, 540});
  EXPECT_FALSE(tip->box->activeSelf()) << "away from the row the tip goes";
  // Under the pause menu the icon tells nothing.
  gm_->BackPressed();
  Frames(1);
  pointAt({at.x + at.w / 2, at.y + at.h / 2});
  EXPECT_FALSE(tip->box->activeSelf()) << "a panel lies over the row";
}

TEST_F(RelicChest, AClickOnTheMarkedReelOnlyMarksIt) {
  RelicPanel& p = Open();
  // The same two presses as in the keyboard test, but without a confirm in the input state, so
  // they count as pointer clicks.
  tw::Button* reel = p.buttons[2]->GetComponent<tw::Button>();
  reel->Press();
  reel->Press();
  EXPECT_TRUE(gm_->relicsOwned.empty());
  EXPECT_FALSE(p.closed());
}

TEST_F(RelicChest, TheEvolutionStandsLeftmostAndTakingItEvolvesWithoutARelic) {
  MaxOut(WeaponKind::Dagger);
  // The Dagger's matching relic; together with the highest level it makes the evolution due.
  Take(RelicKind::ProjectileNumber);
  RelicPanel& p = Open();
  EXPECT_EQ(p.toUpgrade, WeaponKind::Dagger);
  const InGameRelicButton& left = Reel(p, 0);
  // The evolution is shown through a placeholder relic of kind Nothing, which carries the evolved
  // weapon's icon so that the reel can treat it like any other entry.
  ASSERT_EQ(left.selectedRelic->kind, RelicKind::Nothing);
  EXPECT_EQ(left.selectedRelic->icon, WeaponData::instance()->GetIcon(WeaponKind::Dagger, true));
  p.buttons[0]->GetComponent<tw::Button>()->Press();
  // The evolved weapon's name over what it does.
  EXPECT_EQ(p.description->text,
            "<color=#ffe08a>" + tw::Localization::Get(WeaponData::instance()->GetNameCode(WeaponKind::Dagger, true)) +
                "</color>\n" + tw::Localization::Get(WeaponData::instance()->GetUltDescription(WeaponKind::Dagger)));
  // One relic is owned already, so the count is compared with this value and not with zero.
  const size_t owned = gm_->relicsOwned.size();
  // Held as a reference that notices when its object is destroyed, so the last check can accept
  // either a destroyed or a switched-off placeholder.
  const tw::Ref<tw::GameObject> placeholder = p.evolutionRelic;
  p.SelectPressed();
  Frames(1);
  EXPECT_TRUE(Held(WeaponKind::Dagger)->upgraded);
  EXPECT_EQ(gm_->relicsOwned.size(), owned);
  EXPECT_TRUE(!placeholder || !placeholder->activeInHierarchy()) << "the placeholder goes with the chest";
}

// ---- applying relics ----

TEST_F(RelicChest, TakingARelicThriceAddsThreeIconsCountsOnTheFirstAndAppliesThrice) {
  const float cool = gm_->coolAdjust;
  Take(RelicKind::CoolAdjust, 3);
  // Each take adds an object of its own for the row, but only the first counts them all, so it
  // stands at 3 and the others stay at 1.
  ASSERT_EQ(gm_->relicsOwned.size(), 3u);
  EXPECT_EQ(gm_->relicsOwned[0]->level, 3);
  EXPECT_EQ(gm_->relicsOwned[1]->level, 1);
  EXPECT_EQ(gm_->relicsOwned[2]->level, 1);
  // Three takes at 0.05 each. The stat falls, since a smaller factor means a shorter cool-down.
  EXPECT_NEAR(gm_->coolAdjust, cool - 0.15f, 1e-5f);
  EXPECT_EQ(gm_->relicParent->transform().childCount(), 3);
  EXPECT_EQ(gm_->relicsOwned[2]->gameObject().GetComponent<tw::Image>()->sprite, Template(RelicKind::CoolAdjust)->icon);
  EXPECT_TRUE(DataManager::Instance().IsUnlock(DataManager::RELIC_UNLOCK, Template(RelicKind::CoolAdjust)->relicName));
}

TEST_F(RelicChest, EveryKindChangesItsStat) {
  // Kept apart from the sheet below, because speed belongs to the player and not to the manager.
  const float speed = ThePlayer().speed;
  struct Sheet {
    float projectileSize, projectileSpeed, damageAdjust, coolAdjust, criticalDamage, expAdjust, damageGot, heal,
        vampiric, projectileDuration;
    int projectileNumber, criticalProbability, penetrateAdjust;
  };
  // Filled by position: the values must stay in the order in which the struct declares its fields,
  // floats first and then the three integers.
  const Sheet before{gm_->projectileSize, gm_->projectileSpeed, gm_->damageAdjust, gm_->coolAdjust,
                     gm_->criticalDamage, gm_->expAdjust,       gm_->damageGot,    gm_->heal,
                     gm_->vampiric,       gm_->projectileDuration, gm_->projectileNumber, gm_->criticalProbability,
                     gm_->penetrateAdjust};
  // One take of every unlocked relic, so each stat must have moved by exactly one step.
  for (const auto& t : Relics().relicsUnlocked) Take(t->kind);
  EXPECT_NEAR(gm_->projectileSize, before.projectileSize + 0.15f, 1e-5f);
  EXPECT_NEAR(gm_->projectileSpeed, before.projectileSpeed + 0.1f, 1e-5f);
  EXPECT_EQ(gm_->projectileNumber, before.projectileNumber + 1);
  EXPECT_NEAR(ThePlayer().speed, speed + 0.15f, 1e-5f);
  EXPECT_NEAR(gm_->damageAdjust, before.damageAdjust + 0.1f, 1e-5f);
  EXPECT_NEAR(gm_->coolAdjust, before.coolAdjust - 0.05f, 1e-5f);
  EXPECT_EQ(gm_->criticalProbability, before.criticalProbability + 5);
  EXPECT_NEAR(gm_->criticalDamage, before.criticalDamage + 0.2f, 1e-5f);
  EXPECT_EQ(gm_->penetrateAdjust, before.penetrateAdjust + 1);
  EXPECT_NEAR(gm_->expAdjust, before.expAdjust + 0.08f, 1e-5f);
  EXPECT_NEAR(gm_->damageGot, before.damageGot - 0.1f, 1e-5f);
  EXPECT_NEAR(gm_->heal, before.heal + 0.15f, 1e-5f);
  // A tighter tolerance than the others, as the step itself is only 0.0005.
  EXPECT_NEAR(gm_->vampiric, before.vampiric + 0.0005f, 1e-6f);
  EXPECT_NEAR(gm_->projectileDuration, before.projectileDuration + 0.1f, 1e-5f);
  EXPECT_EQ(gm_->relicsOwned.size(), Relics().relicsUnlocked.size()) << "one of each";
}

TEST_F(RelicChest, TheFifthAndTenthRelicsUnlockTheirAchievementsOnce) {
  std::vector<std::string> reported;
  // Collects the reported ids in a local list, so the test can count them without knowing their
  // names.
  Player::SetAchievementUnlocker([&](const std::string& id) { reported.push_back(id); });
  const std::string* five = nullptr;
  const std::string* ten = nullptr;
  auto count = [&](const std::string* id) { return id == nullptr ? -1 : static_cast<int>(std::count(reported.begin(), reported.end(), *id)); };
  Take(RelicKind::Damage, 4);
  // Counted after four relics, because finding a relic may report things of its own. What matters
  // is that the fifth adds exactly one report.
  const size_t afterFour = reported.size();
  Take(RelicKind::Heal);
  ASSERT_EQ(reported.size(), afterFour + 1) << "the fifth relic";
  five = &reported.back();
  // Copied, since the pointer refers to an element of the vector and further reports may move the
  // vector's storage.
  const std::string fiveId = *five;
  // One Heal, three Exp and one Armor bring the total from five to ten, counting repeats of a kind
  // as relics too.
  Take(RelicKind::Heal);
  Take(RelicKind::Exp, 3);
  Take(RelicKind::Armor);
  EXPECT_EQ(std::count(reported.begin(), reported.end(), fiveId), 1);
  ten = &reported.back();
  EXPECT_NE(*ten, fiveId) << "the tenth relic";
  EXPECT_EQ(count(ten), 1);
}

TEST_F(RelicChest, PlaceholdersEvolveInPlaceOrMergeAndOneWithoutARuleDoesNothing) {
  tw::GameObject* o = tw::Templates::Instantiate(Relics().dummyRelicForEvolution);
  // One placeholder serves all three cases; its weaponKind tells GetRelic which evolution or merge
  // to carry out.
  Relic* placeholder = o->GetComponent<Relic>();
  MaxOut(WeaponKind::Dagger);
  placeholder->weaponKind = WeaponKind::Dagger;
  gm_->GetRelic(placeholder);
  EXPECT_TRUE(Held(WeaponKind::Dagger)->upgraded);

  // GoldenStar is a merge: both crosses are brought to their highest level, and both leave the
  // player when the merged weapon arrives.
  MaxOut(WeaponKind::WoodenCross);
  MaxOut(WeaponKind::XCross);
  placeholder->weaponKind = WeaponKind::GoldenStar;
  gm_->GetRelic(placeholder);
  EXPECT_EQ(Held(WeaponKind::WoodenCross), nullptr);
  EXPECT_EQ(Held(WeaponKind::XCross), nullptr);
  EXPECT_NE(Held(WeaponKind::GoldenStar), nullptr);

  const size_t weapons = ThePlayer().weapons.size();
  placeholder->weaponKind = WeaponKind::Sickle;  // no rule of its own
  gm_->GetRelic(placeholder);
  EXPECT_EQ(ThePlayer().weapons.size(), weapons);
  // Placeholders are not kept: after three of them the list of owned relics is still empty.
  EXPECT_TRUE(gm_->relicsOwned.empty());
  // This object was instantiated by the test itself, so the test has to remove it.
  tw::Destroy(o);
}

// ---- the kept chest ----

// The run makes its chest while it loads; each opening starts as the first did: the hint in place
// of the last description, nothing marked, the reels at their normal speed, the delay waited again.
TEST_F(RelicChest, AKeptChestOpensAfreshEachTime) {
  // The reference stays good after the chest closes, since the run switches the object off and
  // keeps it. That lets the address be compared further down.
  RelicPanel& first = Open();
  // Leaves behind everything a new opening has to undo: hurried reels, a marked reel and its
  // description.
  first.ScrollFaster();
  first.buttons[1]->GetComponent<tw::Button>()->Press();
  first.SelectPressed();
  Frames(1);
  EXPECT_FALSE(gm_->popup);
  EXPECT_EQ(tw::World::Get().FindObjectOfType<RelicPanel>(), nullptr);

  // Opens by name without the helper, because Open finishes the choice delay and this test must
  // see it waiting again.
  ASSERT_TRUE(gm_->OpenPanelNamed("relic"));
  Frames(1);
  RelicPanel* again = tw::World::Get().FindObjectOfType<RelicPanel>();
  ASSERT_EQ(again, &first) << "the same chest, switched on again";
  EXPECT_FALSE(again->closed());
  EXPECT_EQ(tw::Time::timeScale, 0);
  EXPECT_FALSE(again->selectedRelic);
  EXPECT_EQ(again->description->text, tw::Localization::Get("Relic_Chest_Hint"));
  ASSERT_EQ(again->buttons.size(), 4u);
  for (size_t s = 0; s < again->buttons.size(); ++s) {
    EXPECT_FLOAT_EQ(Reel(*again, s).scrollTime, 0.025f) << "reel " << s;
    EXPECT_FALSE(Reel(*again, s).arrow->activeSelf()) << "reel " << s;
    EXPECT_TRUE(Reel(*again, s).rolling()) << "reel " << s;
  }
  const ChoiceDelay* delay = again->gameObject().GetComponent<ChoiceDelay>();
  ASSERT_NE(delay, nullptr);
  EXPECT_TRUE(delay->Waiting());
  // The second chest's reels still stop on their own entries, all different.
  RollToTheEnd(*again);
  // A set of addresses: as many stops as reels means that no entry was drawn twice.
  std::set<const Relic*> stops;
  for (size_t s = 0; s < again->buttons.size(); ++s) stops.insert(Reel(*again, s).selectedRelic.Get());
  EXPECT_EQ(stops.size(), again->buttons.size());
}

// Opening a chest (the reels filled and rolling, the run stopped), letting the reels roll and
// marking one reach no heap, for a plain chest and one that offers an evolution, the first
// time and after. Taking the relic makes its icon; that is not the chest's.
TEST_F(RelicChest, OpeningRollingAndMarkingAllocateNothing) {
#ifndef TW_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in this build";
#else
  // Lets the work of starting the run finish before anything is counted.
  Frames(3);
  for (int round = 0; round < 4; ++round) {
    // Makes the Dagger's evolution due from the third round on. It is done before the counter is
    // read, as new weapon levels and relic icons are not what is measured.
    if (round == 2) {
      MaxOut(WeaponKind::Dagger);
      Take(RelicKind::ProjectileNumber);
    }
    const uint64_t before = tw::AllocationCount();
    ASSERT_TRUE(gm_->OpenPanelNamed("relic"));
    Frames(30);
    RelicPanel* p = tw::World::Get().FindObjectOfType<RelicPanel>();
    ASSERT_NE(p, nullptr) << "round " << round;
    ASSERT_FALSE(p->buttons.empty());
    // Round 2 marks and takes reel 0, which is the evolution, so by round 3 the Dagger is evolved
    // and the chest is a plain one again.
    EXPECT_EQ(p->toUpgrade != WeaponKind::Nothing, round == 2) << "round " << round;
    EXPECT_EQ(tw::Time::timeScale, 0);
    p->buttons[0]->GetComponent<tw::Button>()->Press();
    Frames(30);
    // Read before confirming, so the count covers opening, 30 frames of rolling, marking and 30
    // more frames.
    EXPECT_EQ(tw::AllocationCount() - before, 0u) << "round " << round;
    p->selectButton->Press();
    Frames(3);
    EXPECT_EQ(tw::World::Get().FindObjectOfType<RelicPanel>(), nullptr);
  }
#endif
}

TEST_F(RelicChest, TakingRelicsAllocatesNothingAndFillsTheRowInOrder) {
#ifndef TW_COUNT_ALLOCATIONS
  GTEST_SKIP() << "allocations are not counted in this build";
#else
  // Four takes (a repeat among them), short of the fifth relic's achievement, of relics this
  // profile has found before (a first find reports its achievement and saves the profile).
  const RelicKind takes[] = {RelicKind::Damage, RelicKind::Speed, RelicKind::Damage, RelicKind::Armor};
  // Unlocks beforehand, so the takes below are not first finds.
  for (RelicKind k : takes) DataManager::Instance().Unlock(DataManager::RELIC_UNLOCK, Template(k)->relicName);
  Frames(3);
  const uint64_t before = tw::AllocationCount();
  for (RelicKind k : takes) {
    Take(k);
    Frames(2);
  }
  EXPECT_EQ(tw::AllocationCount() - before, 0u);
  const tw::Transform& row = gm_->relicParent->transform();
  // Four icons for four takes: the second Damage gets an icon of its own and does not merge with
  // the first.
  ASSERT_EQ(row.childCount(), 4);
  for (int i = 0; i < 4; ++i) {
    tw::GameObject& icon = row.GetChild(i)->gameObject();
    EXPECT_TRUE(icon.activeInHierarchy()) << i;
    EXPECT_EQ(icon.GetComponent<tw::Image>()->sprite, Template(takes[i])->icon) << i;
    // The row and the list of owned relics must hold the same objects in the same order, so that
    // position i in one is position i in the other.
    EXPECT_EQ(&icon, &gm_->relicsOwned[static_cast<size_t>(i)]->gameObject()) << i;
  }
  // Both Damage takes are counted on the kind's first object.
  EXPECT_EQ(gm_->OwnedRelic(RelicKind::Damage)->level, 2);
#endif
}

}  // namespace
}  // namespace relic_test
