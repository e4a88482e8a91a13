/*
 * Checks the weapon catalogue and the operations on held weapons that rest on it. WeaponData
 * answers questions about kinds, such as evolution rules, text terms, icons and templates; the
 * player adds, levels, evolves, merges and removes weapons, while GameManager tells whether an
 * evolution is allowed. Start comes first in each test, since it loads the texts and opens the run
 * through which the player is reached. Two sorts of rule run through the cases: a weapon that
 * evolves in place with a relic, and two weapons that merge into a third.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Localization.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "game/hud/WeaponIcon.h"
#include "game/relics/Relic.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace catalogue_test {
namespace {

using K = WeaponKind;
using R = RelicKind;
using Evolution = WeaponData::Evolution;

/// A quiet run (no enemies, no weapons, no icons) with the game's catalogue and texts.
class Catalogue : public enemy_test::QuietRun {
 protected:
  GameManager& Start() {
    tw::Localization::LoadFolder(std::string(TW_ASSET_DIR) + "/localization");
    GameManager& gm = StartQuietRun();
    // StartQuietRun empties the weapons but not their icons, so the icons go here; left in place
    // they would upset the icon counts. The frame after the clearing lets the destruction take
    // effect before a test begins.
    for (auto& icon : ThePlayer().weaponDisplays) {
      if (icon) tw::Destroy(icon.Get());
    }
    ThePlayer().weaponDisplays.clear();
    Frames(1);
    return gm;
  }
  static WeaponData& Data() { return *WeaponData::instance(); }

  // Gives the first held weapon of the kind, or null when there is none, so tests use null to mean
  // "not held".
  static Weapon* Held(K kind) {
    const std::vector<Weapon*> held = ThePlayer().WeaponsOf(kind);
    return held.empty() ? nullptr : held.front();
  }
  // Entries whose object is gone or carries no WeaponIcon are passed over, so only icons that
  // still exist are counted.
  static int IconsOf(K kind) {
    int n = 0;
    for (const auto& o : ThePlayer().weaponDisplays) {
      const WeaponIcon* icon = o ? o->GetComponent<WeaponIcon>() : nullptr;
      if (icon != nullptr && icon->kind == kind) ++n;
    }
    return n;
  }
  /// Takes `kind` and levels it to its MaxLevel.
  static Weapon* TakeMaxed(K kind) {
    ThePlayer().AddWeapon(kind);
    Weapon* w = Held(kind);
    // EXPECT_NE records a failure and carries on, which is why the loop below tests the pointer
    // again. The loop ends only because each level-up raises the level: a Dagger goes from 1 to 7
    // in six calls.
    EXPECT_NE(w, nullptr);
    while (w != nullptr && w->level < w->MaxLevel) ThePlayer().WeaponLevelUp(kind);
    return w;
  }
  // Puts a relic straight into relicsOwned, the list behind hasRelic, without playing through a
  // relic choice. The kind is set before the relic joins the list.
  static void Own(GameManager& gm, R kind) {
    Relic* r = tw::World::Get().Create("Relic")->AddComponent<Relic>();
    r->kind = kind;
    gm.relicsOwned.emplace_back(r);
  }
};

TEST_F(Catalogue, RegistersTheTwelveEvolutionsInOrder) {
  Start();
  // The comparison goes element by element, so the order counts as well as the content. The two
  // entries with three weapon kinds are merges, result first and then its sources; the other ten
  // pair a weapon with the relic it needs.
  const std::vector<Evolution> want = {
      {K::ButterflyBlade, K::Sickle, K::Scythe}, {K::GoldenStar, K::WoodenCross, K::XCross},
      {K::Whip, R::Vampiric},           {K::Dagger, R::ProjectileNumber},  {K::Eyes, R::Critical},
      {K::CircleLightning, R::Armor},   {K::FireBoomerang, R::Damage},     {K::Lightning, R::Heal},
      {K::MusicNote, R::CoolAdjust},    {K::ReflectingSpear, R::ProjectileSpeed}, {K::Tornado, R::Speed},
      {K::Bomb, R::ProjectileSize}};
  EXPECT_EQ(Data().evoList, want);
  EXPECT_EQ(Data().GetEvolution(K::ShotGun), nullptr);
  EXPECT_EQ(Data().GetEvolution(K::FairyExplosion), nullptr);
  EXPECT_EQ(Data().GetEvolution(K::Sickle), nullptr) << "Sickle has no Ult form of its own";
  ASSERT_NE(Data().GetEvolution(K::Dagger), nullptr);
  EXPECT_EQ(Data().GetEvolution(K::Dagger)->relic, R::ProjectileNumber);
}

TEST_F(Catalogue, TellsTwoWeaponUltKindsAndTheirSources) {
  Start();
  // K::Last is the end marker and not a kind, so the walk stops just before it. Every other value
  // must answer false except the two merge results.
  for (int k = 0; k < static_cast<int>(K::Last); ++k) {
    const K kind = static_cast<K>(k);
    EXPECT_EQ(Data().IsUlt(kind), kind == K::ButterflyBlade || kind == K::GoldenStar) << k;
  }
  EXPECT_TRUE(Data().UltOf(K::Sickle, K::ButterflyBlade));
  EXPECT_TRUE(Data().UltOf(K::Scythe, K::ButterflyBlade));
  EXPECT_FALSE(Data().UltOf(K::Dagger, K::ButterflyBlade));
  EXPECT_TRUE(Data().UltOf(K::XCross, K::GoldenStar));
  // Asking with Nothing must not count as a match on a rule that has no source weapons.
  EXPECT_FALSE(Data().UltOf(K::Nothing, K::Whip)) << "single-weapon rules name no sources";
}

TEST_F(Catalogue, BuildsNameTermsFromTheCodes) {
  Start();
  EXPECT_EQ(Data().GetCode(K::Whip), "Whip");
  EXPECT_EQ(Data().GetCode(K::MusicNote), "Music Note");
  EXPECT_EQ(Data().GetCode(K::ReflectingSpear), "Reflecting Spear");
  EXPECT_EQ(Data().GetCode(K::Nothing), "");
  // The term is put together as "Weapon_", the code, "Ult" for the evolved form, and "_Name".
  // GoldenStar gets no "Ult" even when asked for it, since it is itself the result of a merge and
  // has a single name. Codes keep their spaces, as in "Golden Star".
  EXPECT_EQ(Data().GetNameCode(K::Dagger, true), "Weapon_DaggerUlt_Name");
  EXPECT_EQ(Data().GetNameCode(K::Dagger, false), "Weapon_Dagger_Name");
  EXPECT_EQ(Data().GetNameCode(K::GoldenStar, true), "Weapon_Golden Star_Name");
  // The name players see comes from the localized text and need not resemble the kind, so both
  // forms of Tornado are compared with the loaded wording.
  EXPECT_EQ(Data().GetName(K::Tornado, false), "Cyclone");
  EXPECT_EQ(Data().GetName(K::Tornado, true), "Hurricane");
  EXPECT_EQ(Data().GetUltDescription(K::Bomb), "Weapon_Bomb_Ult");
}

TEST_F(Catalogue, GivesTheUltIconOnlyToKindsThatEvolveInPlace) {
  Start();
  // Without the atlas the lookups on both sides could give null and compare equal, so the test is
  // skipped and does not pass on nothing.
  if (tw::Sprites::Find("Icon/Weapon/Whip") == nullptr) GTEST_SKIP() << "no generated atlas";
  EXPECT_EQ(Data().GetIcon(K::Whip, true), tw::Sprites::Find("Icon/Weapon/Whip_Ult"));
  EXPECT_EQ(Data().GetIcon(K::Whip, false), tw::Sprites::Find("Icon/Weapon/Whip"));
  EXPECT_EQ(Data().GetIcon(K::GoldenStar, true), tw::Sprites::Find("Icon/Weapon/GoldenStar"));
  EXPECT_EQ(Data().GetIcon(K::Dagger, true), tw::Sprites::Find("Icon/Weapon/Dagger_Ult"));
}

TEST_F(Catalogue, MissingTemplateIsLoggedNotFatal) {
  Start();
  // The error below is provoked on purpose, so it is kept off stderr and read from the capture.
  // The switch is global, hence it is turned back on at the end for the tests that follow.
  tw::SetErrorLogToStderr(false);
  tw::LogCapture log;
  // The list is indexed by the kind's value, so this swaps the template name of ShotGun alone for
  // one that does not exist.
  Data().weaponPrefabs[static_cast<size_t>(K::ShotGun)] = {"NoSuchWeapon"};
  EXPECT_EQ(Data().GetIcon(K::ShotGun, false), nullptr);
  EXPECT_EQ(Data().GetUltDescription(K::ShotGun), "");
  ThePlayer().AddWeapon(K::ShotGun);
  EXPECT_TRUE(ThePlayer().weapons.empty());
  EXPECT_TRUE(log.HasError("no weapon template for ShotGun"));
  tw::SetErrorLogToStderr(true);
}

// Every kind: a template in kind order whose settings are complete and whose texts exist, and
// which, taken, builds both pools and fires without a logged fault.
TEST_F(Catalogue, EveryKindHasACompleteTemplateThatFights) {
  GameManager& gm = Start();
  // A hard stop, since the loop below indexes the list by kind and would run past the end of a
  // shorter one.
  ASSERT_EQ(Data().weaponPrefabs.size(), 18u);
  for (int k = 0; k < static_cast<int>(K::Last); ++k) {
    const K kind = static_cast<K>(k);
    SCOPED_TRACE(Data().weaponPrefabs[static_cast<size_t>(k)].name);
    const tw::Template* t = Data().GetPrefab(kind);
    ASSERT_NE(t, nullptr);
    const Weapon* w = Data().Describe(t);
    ASSERT_NE(w, nullptr);
    // Closes the circle from kind to template and back, which fails if two entries of the list are
    // swapped.
    EXPECT_EQ(Data().KindOf(t), kind);
    EXPECT_FALSE(w->weaponName.empty());
    EXPECT_GE(w->MaxLevel, 1);
    // One description belongs to each level, the first included: a MaxLevel of 7 calls for seven
    // entries.
    EXPECT_EQ(static_cast<int>(w->upgradeDescription.size()), w->MaxLevel);
    EXPECT_TRUE(w->normalProjectilePrefab && w->ultProjectilePrefab);
    EXPECT_NE(w->normalProjectilePrefab.name, w->ultProjectilePrefab.name);
    EXPECT_GT(w->originCool, 0);
    const std::string code = w->weaponName;
    // For the Dagger these begin with "Weapon_Dagger_Name" and "Weapon_DaggerUlt_Name". The Ult
    // terms are asked of all kinds, even those that have no evolution rule.
    std::vector<std::string> terms = {"Weapon_" + code + "_Name", "Weapon_" + code + "_Description",
                                      "Weapon_" + code + "Ult_Name", "Weapon_" + code + "Ult_Description",
                                      w->ultDescription};
    terms.insert(terms.end(), w->upgradeDescription.begin(), w->upgradeDescription.end());
    for (const std::string& term : terms) EXPECT_TRUE(tw::Localization::Has(term)) << term;
  }
  // The capture starts after the template checks, so the errors it holds come from taking the
  // weapons and fighting with them.
  tw::LogCapture log;
  for (int k = 0; k < static_cast<int>(K::Last); ++k) ThePlayer().AddWeapon(static_cast<K>(k));
  SpawnAt(gm, "Undead102", {2, 0});
  // Four seconds at 60 frames a second, with one enemy standing close by as a target.
  Frames(240);
  EXPECT_EQ(log.Errors(), "");
  for (int k = 0; k < static_cast<int>(K::Last); ++k) {
    const K kind = static_cast<K>(k);
    const Weapon* w = Held(kind);
    // Both merge results were among the kinds taken, so their four source weapons must no longer
    // be held.
    if (Data().UltOf(kind, K::ButterflyBlade) || Data().UltOf(kind, K::GoldenStar)) {
      EXPECT_EQ(w, nullptr) << k << " was merged away";
      continue;
    }
    ASSERT_NE(w, nullptr) << k;
    // A weapon in the middle of an attack may have its whole normal pool in flight, so projectiles
    // in use count as proof too. None of these weapons has evolved, so the evolved pool should
    // still hold its projectiles.
    EXPECT_FALSE(w->normalSpawnPool.empty() && w->projectiles.empty()) << w->weaponName << " built no pool";
    EXPECT_FALSE(w->ultSpawnPool.empty()) << w->weaponName;
  }
}

TEST_F(Catalogue, SingleEvolutionNeedsTheFullWeaponAndItsRelic) {
  GameManager& gm = Start();
  EXPECT_FALSE(gm.CanUpgradeWeapon(K::Dagger)) << "not held";
  Weapon* dagger = TakeMaxed(K::Dagger);
  ASSERT_EQ(dagger->level, 7);
  EXPECT_TRUE(ThePlayer().isMax(K::Dagger));
  EXPECT_FALSE(gm.CanUpgradeWeapon(K::Dagger)) << "no ProjectileNumber relic";
  Own(gm, R::Damage);
  EXPECT_FALSE(gm.CanUpgradeWeapon(K::Dagger)) << "the wrong relic";
  Own(gm, R::ProjectileNumber);
  EXPECT_TRUE(gm.hasRelic(R::ProjectileNumber));
  EXPECT_TRUE(gm.CanUpgradeWeapon(K::Dagger));
  TakeMaxed(K::ShotGun);
  // Owning each relic kind up to and including Duration leaves the absence of a rule as the only
  // reason for ShotGun to be refused.
  for (int r = 0; r <= static_cast<int>(R::Duration); ++r) Own(gm, static_cast<R>(r));
  EXPECT_FALSE(gm.CanUpgradeWeapon(K::ShotGun)) << "no rule";
  // The Dagger is full and its relic is owned by now, yet this query concerns merges only.
  EXPECT_FALSE(gm.CanUpgradeToThis(K::Dagger)) << "a single-weapon rule is no merge";
}

TEST_F(Catalogue, MergeNeedsBothSourcesAtTheirHighestLevels) {
  GameManager& gm = Start();
  // The Wooden Cross stays at level 1 on purpose, so that the first check has one full source and
  // one that is not.
  ThePlayer().AddWeapon(K::WoodenCross);
  TakeMaxed(K::XCross);
  EXPECT_FALSE(gm.CanUpgradeToThis(K::GoldenStar)) << "the Wooden Cross is still at level 1";
  while (!ThePlayer().isMax(K::WoodenCross)) ThePlayer().WeaponLevelUp(K::WoodenCross);
  EXPECT_TRUE(gm.CanUpgradeToThis(K::GoldenStar)) << "no relic is needed";
  EXPECT_FALSE(gm.CanUpgradeToThis(K::ButterflyBlade));
  // Being ready to merge into GoldenStar does not make it a weapon that can evolve in place.
  EXPECT_FALSE(gm.CanUpgradeWeapon(K::GoldenStar));
}

TEST_F(Catalogue, LevelUpAppliesTheRowAndShowsOnTheIcon) {
  Start();
  ThePlayer().AddWeapon(K::Dagger);
  Weapon* w = Held(K::Dagger);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ThePlayer().CurrentLevelOf(K::Dagger), 1);
  EXPECT_EQ(IconsOf(K::Dagger), 1);
  ThePlayer().WeaponLevelUp(K::Dagger);
  EXPECT_EQ(w->level, 2);
  EXPECT_EQ(w->originProjectileNumber, 3) << "number +2";
  EXPECT_FLOAT_EQ(w->damageAdjust, 5);
  for (const auto& o : ThePlayer().weaponDisplays) EXPECT_EQ(o->GetComponent<WeaponIcon>()->level, 2);
  // Eight calls take the level from 2 to 10, but only the five that reach levels 3 to 7 find a
  // row. Those add 40 to the 5 already gained, which gives 45.
  for (int i = 0; i < 8; ++i) ThePlayer().WeaponLevelUp(K::Dagger);
  EXPECT_EQ(w->level, 10) << "levels past the table only count";
  EXPECT_FLOAT_EQ(w->damageAdjust, 45);
}

TEST_F(Catalogue, EvolvingInPlaceSwitchesTheWeaponAndItsIcon) {
  Start();
  Weapon* w = TakeMaxed(K::Bomb);
  std::vector<std::string> ids;
  // Installed after the weapon is full, so the list holds just what the evolution itself unlocks.
  Player::SetAchievementUnlocker([&ids](const std::string& id) { ids.push_back(id); });
  ThePlayer().UpgradeWeapon(K::Bomb);
  EXPECT_TRUE(w->upgraded);
  // The weapon evolves as the same object, with its flag set, and no second one is added.
  EXPECT_EQ(ThePlayer().weapons.size(), 1u);
  const WeaponIcon* icon = ThePlayer().weaponDisplays.front()->GetComponent<WeaponIcon>();
  EXPECT_EQ(icon->maxLevel, 1) << "one gauge once evolved";
  EXPECT_EQ(ids.size(), 1u) << "the bomb's evolution achievement";
  EXPECT_TRUE(DataManager::Instance().IsUnlock(DataManager::WEAPON_UNLOCK, "BombUlt"));
}

TEST_F(Catalogue, MergingReplacesBothSourcesWithOneNewWeapon) {
  Start();
  TakeMaxed(K::WoodenCross);
  TakeMaxed(K::XCross);
  // A bystander that must survive: three weapons less two sources plus one result leaves two.
  ThePlayer().AddWeapon(K::Dagger);
  std::vector<std::string> ids;
  Player::SetAchievementUnlocker([&ids](const std::string& id) { ids.push_back(id); });
  ThePlayer().AddWeapon(K::GoldenStar);
  // Gives the destroyed sources and their icons a frame to go before they are looked up.
  Frames(1);
  EXPECT_EQ(Held(K::WoodenCross), nullptr);
  EXPECT_EQ(Held(K::XCross), nullptr);
  ASSERT_NE(Held(K::GoldenStar), nullptr);
  EXPECT_EQ(Held(K::GoldenStar)->level, 1);
  EXPECT_EQ(ThePlayer().weapons.size(), 2u);
  EXPECT_EQ(ThePlayer().weaponDisplays.size(), 2u);
  EXPECT_EQ(IconsOf(K::WoodenCross) + IconsOf(K::XCross), 0);
  EXPECT_EQ(IconsOf(K::GoldenStar), 1);
  const DataManager& dm = DataManager::Instance();
  // Each source brings its own achievement, in the order in which the merge rule names them.
  EXPECT_EQ(ids, (std::vector<std::string>{dm.evolutionAchievementCodes.at(K::WoodenCross),
                                           dm.evolutionAchievementCodes.at(K::XCross)}));
}

TEST_F(Catalogue, OperationsOnKindsNotHeldChangeNothing) {
  Start();
  ThePlayer().AddWeapon(K::Lightning);
  Weapon* w = Held(K::Lightning);
  ThePlayer().WeaponLevelUp(K::Tornado);
  ThePlayer().UpgradeWeapon(K::Tornado);
  ThePlayer().RemoveWeapon(K::Tornado);
  // Level 0 stands for "not held", and such a kind must not pass as full either.
  EXPECT_EQ(ThePlayer().CurrentLevelOf(K::Tornado), 0);
  EXPECT_FALSE(ThePlayer().isMax(K::Tornado));
  EXPECT_EQ(ThePlayer().weapons.size(), 1u);
  EXPECT_EQ(ThePlayer().weaponDisplays.size(), 1u);
  EXPECT_EQ(w->level, 1);
  EXPECT_FALSE(w->upgraded);
  EXPECT_EQ(ThePlayer().weaponDisplays.front()->GetComponent<WeaponIcon>()->level, 1);
  // The same call on a held kind does work, which shows that the calls above were ignored for
  // their kind.
  ThePlayer().RemoveWeapon(K::Lightning);
  Frames(1);
  EXPECT_TRUE(ThePlayer().weapons.empty());
  EXPECT_TRUE(ThePlayer().weaponDisplays.empty());
}

}  // namespace
}  // namespace catalogue_test
