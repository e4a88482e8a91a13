/*
 * Puts a bot in a quiet run and reads back what it does through the same input axes and panels a
 * player uses. Most tests follow one path: start the run, place an enemy, gem, relic box or held
 * item around the player, add the bot, step a few frames, then check the axes or the state of the
 * run. The later tests need no bot and check what the run records for its summary, such as falls,
 * their causes and the relics held.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "game/Game.h"
#include "game/run/GameManager.h"
#include "game/pickups/Item.h"
#include "game/run/SimBot.h"
#include "game/panels/RelicPanel.h"
#include "game/weapons/Weapon.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace {

using enemy_test::QuietRun;

// Sets the two flags directly instead of going through `PlayAs`. Callers add the bot after the
// scene around the player is laid out, so its first update already sees it.
SimBot* AddKiteBot() {
  SimBot* bot = tw::World::Get().Create("SimBot")->AddComponent<SimBot>();
  bot->wander = true;
  bot->kite = true;
  return bot;
}

// `enemy` is an offset from the player's holder, and `expectedAway` is the unit vector pointing
// the opposite way. For "UpLeft" the offset (-2, 2) turned round is (2, -2), and divided by its
// length of 2.83 that gives (0.7071, -0.7071).
struct KiteCase {
  const char* name;
  tw::Vector2 enemy;
  tw::Vector2 expectedAway;
};

class SimBotKites : public QuietRun, public ::testing::WithParamInterface<KiteCase> {};

TEST_P(SimBotKites, SteersAwayFromAnEnemyCloseBy) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  ASSERT_NE(SpawnAt(gm, "Undead101", {h.x + GetParam().enemy.x, h.y + GetParam().enemy.y}), nullptr);
  AddKiteBot();
  Frames(3);
  const tw::Vector2 axes{tw::Input::GetAxis("Horizontal"), tw::Input::GetAxis("Vertical")};
  // The dot product leaves room for a sideways drift: with axes of length 1, 0.6 allows about 53
  // degrees off the straight line away. Standing still gives 0 and fails, as does walking towards
  // the enemy.
  EXPECT_GT(tw::Vector2::Dot(axes, GetParam().expectedAway), 0.6f) << axes.x << ", " << axes.y;
}

INSTANTIATE_TEST_SUITE_P(Table, SimBotKites,
                         ::testing::Values(KiteCase{"Right", {2, 0}, {-1, 0}}, KiteCase{"Below", {0, -3}, {0, 1}},
                                           KiteCase{"UpLeft", {-2, 2}, {0.7071f, -0.7071f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuietRun, KiteBotWalksToAGemWhenNoEnemyIsNear) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  Enemy* e = SpawnAt(gm, "Undead101", {h.x + 40, h.y});
  ASSERT_NE(e, nullptr);
  e->EXP = 30;  // above the bands: always one gem of its whole worth, where the enemy stood
  // The gem must lie straight above the player, so that walking to it shows on the vertical axis
  // alone. The enemy has to be moved before `GenerateExp` reads it, and `MonsterDead` comes last
  // because the gem is made from the living enemy.
  e->transform().SetPosition({h.x, h.y + 6, 0});
  gm.GenerateExp(e);
  gm.MonsterDead(e);
  ASSERT_FALSE(gm.EXPs.empty());
  AddKiteBot();
  Frames(3);
  const tw::Vector2 axes{tw::Input::GetAxis("Horizontal"), tw::Input::GetAxis("Vertical")};
  EXPECT_GT(axes.y, 0.8f) << axes.x << ", " << axes.y;
}

// Puts an item in the player's hands without a walk to it. The pickup object is destroyed straight
// after `ItemGot`, so what counts as held is the entry in `itemOwned`, not the object.
void Hold(GameManager& gm, Item::ItemKind kind) {
  tw::GameObject* o = tw::World::Get().Create("Pickup");
  Item* item = o->AddComponent<Item>();
  item->kind = kind;
  gm.ItemGot(item);
  tw::Destroy(o);
}

TEST_F(QuietRun, KiteBotWalksAWayToARelicBox) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  Enemy* boss = SpawnAt(gm, "Jungle209", {h.x - 25, h.y}, true);
  ASSERT_NE(boss, nullptr);
  gm.MonsterDead(boss);
  // Exactly one box, 25 to the left, leaves the bot a single goal, so a strongly negative
  // horizontal axis can only mean it is heading there.
  ASSERT_EQ(gm.relicBoxes.size(), 1u);
  AddKiteBot();
  Frames(3);
  EXPECT_LT(tw::Input::GetAxis("Horizontal"), -0.8f);
}

TEST_F(QuietRun, KiteBotEatsMeatWhenHurtAndKeepsItOtherwise) {
  GameManager& gm = StartQuietRun();
  // Without regeneration, the rise from 20 to exactly 50 further down can only come from the meat.
  gm.heal = 0;
  Hold(gm, Item::ItemKind::MEAT);
  AddKiteBot();
  Frames(30);
  EXPECT_EQ(gm.itemOwned.size(), 1u) << "at full health the meat waits";
  ThePlayer().HP = 20;
  Frames(2);
  EXPECT_TRUE(gm.itemOwned.empty());
  EXPECT_FLOAT_EQ(ThePlayer().HP, 50);
}

TEST_F(QuietRun, KiteBotTakesTheEvolutionAtAChest) {
  GameManager& gm = StartQuietRun();
  Player& p = ThePlayer();
  // The Dagger at its top level and the relic are both given before the panel opens, so the
  // evolution is on offer when the bot comes to choose.
  p.AddWeapon(WeaponKind::Dagger);
  while (!p.isMax(WeaponKind::Dagger)) p.WeaponLevelUp(WeaponKind::Dagger);
  gm.GetRelic(gm.relicData->Describe(RelicKind::ProjectileNumber));
  AddKiteBot();
  ASSERT_TRUE(gm.OpenPanelNamed("relic"));
  Frames(3);
  // The panel gone and time running again show that the bot finished the choice within three
  // frames, not merely that it picked something.
  EXPECT_EQ(tw::World::Get().FindObjectOfType<RelicPanel>(), nullptr);
  EXPECT_EQ(tw::Time::timeScale, 1);
  bool evolved = false;
  for (auto& o : p.weapons)
    if (const Weapon* w = o ? o->GetComponent<Weapon>() : nullptr; w != nullptr && w->kind == WeaponKind::Dagger)
      evolved = w->upgraded;
  EXPECT_TRUE(evolved);
  EXPECT_EQ(gm.relicsOwned.size(), 1u) << "the evolution adds no relic";
}

TEST_F(QuietRun, TheSummaryKeepsWhatWasHeldAfterTheClearHasLeftTheScene) {
  GameManager& gm = StartQuietRun();
  ThePlayer().AddWeapon(WeaponKind::Dagger);
  gm.GetRelic(gm.relicData->Describe(RelicKind::Heal));
  // Taking the owned relic again raises its level instead of adding a second one. The summary
  // shows both views: `relics` lists each taking, hence 10 twice, while `relicLevels` has one
  // entry at level 2.
  gm.GetRelic(gm.OwnedRelic(RelicKind::Heal));
  gm.ClearGame();
  tw::SceneManager::LoadScene("MainMenuScene");
  Frames(2);
  // Guards the point of the test: with the run's manager gone, `WriteSummary` can only draw on
  // what was kept outside the scene.
  ASSERT_EQ(DataManager::Instance().gameManager.Get(), nullptr);
  nlohmann::json out = nlohmann::json::object();
  game::WriteSummary(out);
  EXPECT_EQ(out["cleared"], true);
  ASSERT_EQ(out["weapons"].size(), 1u);
  EXPECT_EQ(out["weapons"][0]["kind"], static_cast<int>(WeaponKind::Dagger));
  EXPECT_EQ(out["relics"], nlohmann::json::array({10, 10}));
  ASSERT_EQ(out["relicLevels"].size(), 1u);
  EXPECT_EQ(out["relicLevels"][0]["level"], 2);
  for (const char* key : {"itemsUsed", "containersOpened", "boxesDropped", "boxesOpened", "gemsDropped", "gemsCollected"})
    EXPECT_TRUE(out.contains(key)) << key;
}

// The player who stands still: it never steers, even with an enemy on it, yet every panel is
// answered, so a run of it measures what the start does to someone who does not move.
TEST_F(QuietRun, StillBotStandsWhereItStartsAndTakesALevelUp) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  ASSERT_NE(SpawnAt(gm, "Undead101", {h.x + 1.5f, h.y}), nullptr);
  SimBot* bot = tw::World::Get().Create("SimBot")->AddComponent<SimBot>();
  bot->PlayAs("still");
  Player& p = ThePlayer();
  // Fills the bar to its limit so that a level-up is due at once, without the bot having to walk
  // to a gem.
  p.EXP = p.MaxEXP;
  Frames(30);
  EXPECT_EQ(tw::Input::GetAxis("Horizontal"), 0);
  EXPECT_EQ(tw::Input::GetAxis("Vertical"), 0);
  // Compared exactly, since even a tiny step would mean the bot had steered or been pushed.
  EXPECT_EQ(gm.playerParent->transform().position().x, h.x);
  EXPECT_EQ(gm.playerParent->transform().position().y, h.y);
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(tw::Time::timeScale, 1) << "the level-up panel was answered";
}

// The refused names are near misses: empty, a capital letter, a trailing space and an unknown
// word. A name must therefore match in full, case and spaces included.
TEST(SimBotNames, EveryNameIsKnownAndNothingElse) {
  for (std::string_view name : SimBot::kBots) EXPECT_TRUE(SimBot::IsBot(name)) << name;
  for (std::string_view name : {"", "Kite", "kite ", "newbie"}) EXPECT_FALSE(SimBot::IsBot(name)) << name;
}

// Every fall to 0 health is kept with the run clock, the revived ones too, for the report of how
// long a revived player lasts.
TEST_F(QuietRun, EachFallIsKeptWithTheRunClock) {
  GameManager& gm = StartQuietRun();
  Frames(30);
  // Read before the fall, because the booked time must be the clock at that moment.
  const float first = gm.timeElapsed;
  gm.PlayerDied();
  ASSERT_EQ(gm.loot.deathTimes.size(), 1u);
  EXPECT_FLOAT_EQ(gm.loot.deathTimes[0], first);
  EXPECT_GT(first, 0.4f);
}

// A fall is booked with the kind of the enemy whose touch brought it, and the summary of a lost
// run names it as what killed the player.
TEST_F(QuietRun, AFallNamesTheEnemyWhoseTouchBroughtIt) {
  GameManager& gm = StartQuietRun();
  Player& p = ThePlayer();
  // Both lines are needed for a single touch to be fatal: the player must be open to damage, and 1
  // health leaves nothing to survive on.
  p.invincible = false;
  p.HP = 1;
  const tw::Vector3 h = Holder();
  ASSERT_NE(SpawnAt(gm, "Undead101", {h.x, h.y}), nullptr);
  // Stops at the first fall so that just one cause is booked. If no fall comes within 120 frames,
  // the size check below fails before anything is indexed.
  for (int i = 0; i < 120 && gm.loot.deathTimes.empty(); ++i) Frames(1);
  ASSERT_EQ(gm.loot.deathCauses.size(), 1u);
  EXPECT_EQ(gm.loot.deathCauses[0], "Undead101");
  nlohmann::json out = nlohmann::json::object();
  game::WriteSummary(out);
  EXPECT_EQ(out["deathCauses"], nlohmann::json::array({"Undead101"}));
  EXPECT_EQ(out["killedBy"], "Undead101");
}

}  // namespace
