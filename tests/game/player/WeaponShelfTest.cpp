#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/run/GameManager.h"
#include "game/settings/ChoiceDelay.h"
#include "game/panels/InGameUpgradePanel.h"
#include "game/hud/WeaponIcon.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"
#include "tests/game/run/RunFixture.h"
#ifdef TW_COUNT_ALLOCATIONS
#include "app/AllocationCounter.h"
#endif

namespace shelf_test {
namespace {

/// A Priestess run on the Moor (she starts with Lightning) with no enemy schedule, so only the
/// weapons the tests take are at work.
class WeaponShelf : public core_test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Select("Priestess", PlayerKind::Priestess);
    gm_ = &StartRun();
    gm_->spawner->spawnData.clear();
    ThePlayer().invincible = true;
  }

  static Weapon* Held(WeaponKind kind) {
    for (const auto& o : ThePlayer().weapons) {
      if (Weapon* w = o ? o->GetComponent<Weapon>() : nullptr; w != nullptr && w->kind == kind) return w;
    }
    return nullptr;
  }
  static void MaxOut(WeaponKind kind) {
    while (Held(kind) != nullptr && !ThePlayer().isMax(kind)) ThePlayer().WeaponLevelUp(kind);
  }
  /// The kinds of the icons on show, left to right.
  static std::vector<WeaponKind> ShownIcons() {
    std::vector<WeaponKind> out;
    const tw::GameObject* display = tw::World::Get().Find("WeaponDisplay");
    if (display == nullptr) return out;
    for (const tw::Transform* t : display->transform().children()) {
      const WeaponIcon* icon = t->gameObject().GetComponent<WeaponIcon>();
      if (icon != nullptr && t->gameObject().activeSelf()) out.push_back(icon->kind);
    }
    return out;
  }
  static std::vector<WeaponKind> HeldKinds() {
    std::vector<WeaponKind> out;
    for (const auto& o : ThePlayer().weapons) {
      if (const Weapon* w = o ? o->GetComponent<Weapon>() : nullptr) out.push_back(w->kind);
    }
    return out;
  }
  /// No projectile of the weapon is out, none is switched on, and both pools are full.
  static void ExpectIdle(const Weapon& w, const std::string& what) {
    EXPECT_TRUE(w.projectiles.empty()) << what;
    EXPECT_EQ(w.normalSpawnPool.size(), static_cast<size_t>(w.PoolSize())) << what;
    EXPECT_EQ(w.ultSpawnPool.size(), static_cast<size_t>(w.PoolSize())) << what;
    for (const auto* pool : {&w.normalSpawnPool, &w.ultSpawnPool}) {
      for (const auto& o : *pool) EXPECT_FALSE(o->activeInHierarchy()) << what;
    }
  }
  /// Steps `frames` frames; true when the weapon had a projectile out in any of them.
  static bool FiresWithin(const Weapon& w, int frames) {
    bool fired = false;
    for (int i = 0; i < frames; ++i) {
      tw::Engine::Frame();
      fired = fired || !w.projectiles.empty();
    }
    return fired;
  }

  GameManager* gm_ = nullptr;
};

// Every kind of the catalogue, the merged Ult kinds too, waits on the shelf with its pools made,
// switched off: it fires nothing, shows no icon and is not one of the weapons held.
TEST_F(WeaponShelf, ShelvedWeaponsWaitSwitchedOffWithTheirPoolsMade) {
  Frames(180);
  Player& p = ThePlayer();
  EXPECT_EQ(HeldKinds(), std::vector<WeaponKind>{WeaponKind::Lightning});
  EXPECT_EQ(ShownIcons(), std::vector<WeaponKind>{WeaponKind::Lightning});
  EXPECT_EQ(p.Shelved(WeaponKind::Lightning), nullptr) << "the starting weapon is made when the character starts";
  for (int k = static_cast<int>(WeaponKind::Whip); k <= static_cast<int>(WeaponKind::FairyExplosion); ++k) {
    const auto kind = static_cast<WeaponKind>(k);
    if (kind == WeaponKind::Lightning) continue;
    const std::string what = "kind " + std::to_string(k);
    tw::GameObject* o = p.Shelved(kind);
    ASSERT_NE(o, nullptr) << what;
    EXPECT_FALSE(o->activeInHierarchy()) << what;
    const Weapon* w = o->GetComponent<Weapon>();
    ASSERT_NE(w, nullptr) << what;
    EXPECT_EQ(w->kind, kind) << what;
    EXPECT_TRUE(w->poolsBuilt()) << what;
    EXPECT_GT(w->PoolSize(), 0) << what;
    ExpectIdle(*w, what);
  }
  const tw::GameObject* lent = gm_->poisonWeapon.Get();
  ASSERT_NE(lent, nullptr);
  EXPECT_FALSE(lent->activeSelf());
  EXPECT_TRUE(lent->GetComponent<Weapon>()->poolsBuilt()) << "the lent weapon's pools are made at load";
  ExpectIdle(*lent->GetComponent<Weapon>(), "lent");
}

// Pools made for a weapon that is still switched off are its inactive children, made awake, so a
// first hand-out has nothing left to set up; the behaviour's own call then builds no second set.
TEST_F(WeaponShelf, PoolsMadeForASwitchedOffWeaponAreAwakeAndBuiltOnce) {
  tw::GameObject* off = tw::World::Get().Create("Off", &gm_->playerParent->transform());
  off->SetActive(false);
  tw::GameObject* o = tw::Templates::Instantiate(WeaponData::instance()->GetPrefab(WeaponKind::Dagger), &off->transform());
  ASSERT_NE(o, nullptr);
  Weapon* w = o->GetComponent<Weapon>();
  w->PreparePools();
  ASSERT_TRUE(w->poolsBuilt());
  ASSERT_EQ(w->normalSpawnPool.size(), static_cast<size_t>(w->PoolSize()));
  for (const auto* pool : {&w->normalSpawnPool, &w->ultSpawnPool}) {
    for (const auto& shot : *pool) {
      EXPECT_EQ(shot->transform().parent(), &o->transform());
      EXPECT_FALSE(shot->activeSelf());
      EXPECT_TRUE(shot->GetComponent<Projectile>()->initialized);
    }
  }
  const size_t children = o->transform().childCount();
  o->transform().SetParent(&gm_->playerParent->transform(), false);  // wakes: the behaviour builds its pools
  EXPECT_EQ(o->transform().childCount(), children);
  EXPECT_TRUE(FiresWithin(*w, 60));
}

// A weapon taken from the shelf starts as one made on the spot would: its first shot leaves on
// the same frame, for every kind.
TEST_F(WeaponShelf, AShelvedWeaponFiresFirstOnTheSameFrameAsOneMadeOnTheSpot) {
  const WeaponData& catalogue = *WeaponData::instance();
  for (int k = static_cast<int>(WeaponKind::Whip); k <= static_cast<int>(WeaponKind::FairyExplosion); ++k) {
    const auto kind = static_cast<WeaponKind>(k);
    if (kind == WeaponKind::Lightning) continue;
    const std::string what = "kind " + std::to_string(k);
    ASSERT_NE(ThePlayer().Shelved(kind), nullptr) << what;
    ThePlayer().AddWeapon(kind);
    Weapon* taken = Held(kind);
    ASSERT_NE(taken, nullptr) << what;
    EXPECT_EQ(ThePlayer().Shelved(kind), nullptr) << what;
    tw::GameObject* made = tw::Templates::Instantiate(catalogue.GetPrefab(kind), &gm_->playerParent->transform());
    ASSERT_NE(made, nullptr) << what;
    Weapon* fresh = made->GetComponent<Weapon>();
    if (fresh->kind == WeaponKind::Nothing) fresh->kind = kind;
    int takenFirst = -1;
    int freshFirst = -1;
    for (int f = 0; f < 240 && (takenFirst < 0 || freshFirst < 0); ++f) {
      tw::Engine::Frame();
      if (takenFirst < 0 && !taken->projectiles.empty()) takenFirst = f;
      if (freshFirst < 0 && !fresh->projectiles.empty()) freshFirst = f;
    }
    EXPECT_GE(takenFirst, 0) << what << ": the taken weapon fires";
    EXPECT_EQ(takenFirst, freshFirst) << what;
    EXPECT_EQ(taken->level, 1) << what;
    EXPECT_FALSE(taken->upgraded) << what;
    // Out of the way of the next kind.
    ThePlayer().RemoveWeapon(kind);
    tw::Destroy(made);
    Frames(1);
  }
}

// A two-weapon merge gives up both weapons (switched off, out of the held list, the results
// list and the display, their damage records closed) and takes the Ult kind off the shelf.
TEST_F(WeaponShelf, AMergeSwitchesOffItsTwoWeaponsAndTakesTheUltFromTheShelf) {
  Player& p = ThePlayer();
  p.AddWeapon(WeaponKind::WoodenCross);
  p.AddWeapon(WeaponKind::XCross);
  MaxOut(WeaponKind::WoodenCross);
  MaxOut(WeaponKind::XCross);
  tw::GameObject* wooden = &Held(WeaponKind::WoodenCross)->gameObject();
  tw::GameObject* cross = &Held(WeaponKind::XCross)->gameObject();
  std::vector<tw::Ref<tw::GameObject>> out;
  for (int f = 0; f < 300 && out.empty(); ++f) {
    tw::Engine::Frame();
    out = Held(WeaponKind::WoodenCross)->projectiles;
  }
  ASSERT_FALSE(out.empty()) << "a shot is out when the two merge";
  p.AddWeapon(WeaponKind::GoldenStar);
  for (const auto& shot : out) {
    EXPECT_FALSE(shot->GetComponent<Projectile>()->manager) << "a shot of a weapon given up books to no record";
  }
  EXPECT_EQ(HeldKinds(), (std::vector<WeaponKind>{WeaponKind::Lightning, WeaponKind::GoldenStar}));
  EXPECT_EQ(ShownIcons(), (std::vector<WeaponKind>{WeaponKind::Lightning, WeaponKind::GoldenStar}));
  EXPECT_FALSE(wooden->activeSelf());
  EXPECT_FALSE(cross->activeSelf());
  const DataManager& dm = DataManager::Instance();
  const auto record = [&dm](WeaponKind k) { return dm.dealByWeapon.at(static_cast<size_t>(k))[0]; };
  EXPECT_FALSE(record(WeaponKind::WoodenCross).held);
  EXPECT_FALSE(record(WeaponKind::XCross).held);
  EXPECT_TRUE(record(WeaponKind::GoldenStar).held);
  gm_->SnapshotRun();
  const auto& listed = GameManager::lastRun().weapons;
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].kind, WeaponKind::Lightning);
  EXPECT_EQ(listed[1].kind, WeaponKind::GoldenStar);
  EXPECT_EQ(listed[1].level, 1);
  EXPECT_TRUE(FiresWithin(*Held(WeaponKind::GoldenStar), 300));
  // Given-up weapons stay silent: nothing they own is out after their shots have ended.
  Frames(600);
  EXPECT_FALSE(wooden->activeSelf());
  EXPECT_TRUE(Held(WeaponKind::WoodenCross) == nullptr);
}

// The poison item's weapon, lent twice, spits as many clouds the first time as the second: its
// first switching on adds no cycle of its own to the one the lending starts.
TEST_F(WeaponShelf, ThePoisonWeaponFiresOneCycleOnItsFirstLendAsOnLaterOnes) {
  Weapon* poison = gm_->poisonWeapon->GetComponent<Weapon>();
  int counts[2] = {0, 0};
  for (int& clouds : counts) {
    gm_->DoPoison();
    size_t out = poison->projectiles.size();
    clouds = static_cast<int>(out);
    for (int f = 0; f < 60 * 7 + 5; ++f) {
      tw::Engine::Frame();
      if (poison->projectiles.size() > out) clouds += static_cast<int>(poison->projectiles.size() - out);
      out = poison->projectiles.size();
    }
    EXPECT_FALSE(ThePlayer().hasItemWeapon);
    Frames(120);  // the last clouds fade
  }
  EXPECT_EQ(counts[0], counts[1]);
  // One cloud every quarter second for seven seconds.
  EXPECT_NEAR(counts[0], 7 / 0.25, 2);
}

#ifdef TW_COUNT_ALLOCATIONS
// Taking a weapon in play, by each way there is, reaches the heap no more than the first second
// of that weapon's work: everything it uses was made while the run loaded.
TEST_F(WeaponShelf, TakingAWeaponInPlayAllocatesNothing) {
  // Achievements and first unlocks of the collection are reported and saved by their own
  // subsystem, tested apart: here every weapon is in the collection already and nothing reports.
  Player::SetAchievementUnlocker(nullptr);
  DataManager::SetAchievementUnlocker(nullptr);
  const WeaponData& catalogue = *WeaponData::instance();
  for (int k = static_cast<int>(WeaponKind::Whip); k <= static_cast<int>(WeaponKind::FairyExplosion); ++k) {
    const std::string name = catalogue.GetCode(static_cast<WeaponKind>(k));
    DataManager::Instance().Unlock(DataManager::WEAPON_UNLOCK, name);
    DataManager::Instance().Unlock(DataManager::WEAPON_UNLOCK, name + "Ult");
  }
  Frames(3);
  Player& p = ThePlayer();

  // A level-up choice of a new weapon.
  ASSERT_TRUE(gm_->OpenPanelNamed("levelup"));
  Frames(2);
  auto* panel = tw::World::Get().FindObjectOfType<InGameUpgradePanel>();
  ASSERT_NE(panel, nullptr);
  if (ChoiceDelay* d = panel->gameObject().GetComponent<ChoiceDelay>()) d->Finish();
  size_t card = panel->offer.size();
  for (size_t i = 0; i < panel->offer.size(); ++i) {
    if (!panel->offer[i].isMoney && panel->offer[i].level == 0) card = i;
  }
  ASSERT_LT(card, panel->offer.size()) << "a new weapon is on offer";
  const WeaponKind chosen = panel->offer[card].kind;
  panel->buttonObjs.at(card)->GetComponent<tw::Button>()->Press();
  uint64_t before = tw::AllocationCount();
  panel->selectButton->GetComponent<tw::Button>()->Press();
  Frames(90);
  EXPECT_EQ(tw::AllocationCount() - before, 0u) << "level-up choice";
  ASSERT_NE(Held(chosen), nullptr);
  EXPECT_EQ(ShownIcons().size(), 2u);

  // A merge of two weapons at their highest level into their Ult kind.
  // Not the fourth weapon at once: that reports an achievement, which is not the shelf's.
  if (chosen != WeaponKind::Sickle && chosen != WeaponKind::Scythe) p.RemoveWeapon(chosen);
  for (WeaponKind k : {WeaponKind::Sickle, WeaponKind::Scythe}) {
    if (Held(k) == nullptr) p.AddWeapon(k);
    MaxOut(k);
  }
  Frames(30);
  before = tw::AllocationCount();
  p.AddWeapon(WeaponKind::ButterflyBlade);
  Frames(90);
  EXPECT_EQ(tw::AllocationCount() - before, 0u) << "merge";
  EXPECT_NE(Held(WeaponKind::ButterflyBlade), nullptr);
  EXPECT_EQ(Held(WeaponKind::Sickle), nullptr);

  // The poison item, the first time and again.
  for (int use = 0; use < 2; ++use) {
    before = tw::AllocationCount();
    gm_->DoPoison();
    Frames(60 * 7 + 5);
    EXPECT_EQ(tw::AllocationCount() - before, 0u) << "poison use " << use;
  }
}
#endif

}  // namespace
}  // namespace shelf_test
