/*
 * Drives a running game frame by frame and checks what becomes of pickups: containers spawn around
 * the player, break open, and their contents either count at once or wait in one of two slots
 * until used. Tests call the GameManager directly (ItemGot, Item1Pressed, DoBomb and the like),
 * then step frames so that timers, flights and collisions play out before the state is read. Held
 * kinds sit in itemOwned, oldest first, while itemImagesPosition tells where each picture stands.
 * A slot action locks the slots for 0.27 s, so tests step kSlotFrames between two of them, or the
 * next one would be refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/audio/AudioClips.h"
#include "game/pickups/ActiveItem.h"
#include "game/pickups/ActiveItemPool.h"
#include "game/pickups/EXP.h"
#include "game/run/GameManager.h"
#include "game/pickups/Item.h"
#include "game/player/Player.h"
#include "game/profile/DataManager.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace item_test {
namespace {

using Kind = Item::ItemKind;
using enemy_test::QuietRun;

/// Frames past one slot action: the 0.25 s animation and the 0.02 s after it.
constexpr int kSlotFrames = 17;

// Adds the slot helpers to the quiet run. Positions 1 and 2 are the visible slots, newest item in
// 1 once two are held; position 3 is where a picture goes as it leaves.
class ItemSlots : public QuietRun {
 protected:
  /// A consumable reaching the character, as ItemGot hands it over.
  static void PickUp(GameManager& gm, Kind kind) {
    // The carrier lives only for the hand-over. After it is destroyed, the slots can rely on
    // nothing but the kind kept in itemOwned.
    tw::GameObject* o = tw::World::Get().Create("Pickup");
    Item* item = o->AddComponent<Item>();
    item->kind = kind;
    gm.ItemGot(item);
    tw::Destroy(o);
  }
  static int PicturesAt(const GameManager& gm, int position) {
    return static_cast<int>(std::count(gm.itemImagesPosition.begin(), gm.itemImagesPosition.end(), position));
  }
  static int Used(const GameManager& gm, Kind kind) { return gm.loot.itemsUsed[static_cast<size_t>(kind)]; }
};

// Follows the queue through three pickups: {MEAT}, then {MEAT, BOMB}, then BOMB and MAGNET after
// the meat is pushed out and used. The pictures shift with it from 1 to 2 and from 2 to 3.
TEST_F(ItemSlots, FirstToSlotTwoSecondToSlotOneAndAThirdUsesTheOldestAtOnce) {
  GameManager& gm = StartQuietRun();
  // With heal at zero, the 80 expected below is exactly 50 plus the 30 that meat gives.
  gm.heal = 0;
  ThePlayer().HP = 50;
  PickUp(gm, Kind::MEAT);
  EXPECT_EQ(gm.itemOwned, std::vector<Kind>{Kind::MEAT});
  EXPECT_EQ(PicturesAt(gm, 2), 1);
  EXPECT_FALSE(gm.itemAvailable);
  // At 60 frames a second 0.27 s is 16.2 frames, so the 17th is the first on which the slots are
  // open again.
  Frames(kSlotFrames);
  EXPECT_TRUE(gm.itemAvailable);

  PickUp(gm, Kind::BOMB);
  EXPECT_EQ(PicturesAt(gm, 1), 1);
  EXPECT_EQ(PicturesAt(gm, 2), 1);
  Frames(kSlotFrames);

  PickUp(gm, Kind::MAGNET);
  EXPECT_EQ(gm.itemOwned, (std::vector<Kind>{Kind::BOMB, Kind::MAGNET}));
  EXPECT_EQ(Used(gm, Kind::MEAT), 1) << "the pushed-out item is used at once";
  EXPECT_FLOAT_EQ(ThePlayer().HP, 80);
  // The leaving picture stands at 3 only while the move runs, so this has to be read before the
  // next frames are stepped.
  EXPECT_EQ(PicturesAt(gm, 3), 1);
  Frames(kSlotFrames);
  EXPECT_EQ(PicturesAt(gm, 3), 0) << "the leaving picture is hidden and free again";
  EXPECT_EQ(PicturesAt(gm, 1), 1);
  EXPECT_EQ(PicturesAt(gm, 2), 1);
  // Positions alone do not prove what is on screen, so the active pictures are counted too: the
  // two held items and nothing else.
  int shown = 0;
  for (const auto& image : gm.itemImages) shown += image->gameObject().activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 2);
}

// A refused press must leave itemOwned as it was. Slot 1 takes the newer of two items, here the
// meat, and leaves the magnet to slot 2.
TEST_F(ItemSlots, SlotOneNeedsTwoItemsSlotTwoUsesTheOlderAndBothWaitOutTheLockOut) {
  GameManager& gm = StartQuietRun();
  PickUp(gm, Kind::MAGNET);
  gm.Item2Pressed();  // within 0.27 s of the pickup
  EXPECT_EQ(gm.itemOwned.size(), 1u);
  Frames(kSlotFrames);
  gm.Item1Pressed();  // only one item held
  EXPECT_EQ(gm.itemOwned.size(), 1u);
  // The refused press must not start a lock-out either, or the pickup that follows would meet
  // closed slots.
  EXPECT_TRUE(gm.itemAvailable);

  PickUp(gm, Kind::MEAT);
  Frames(kSlotFrames);
  gm.Item1Pressed();  // the newer one
  EXPECT_EQ(gm.itemOwned, std::vector<Kind>{Kind::MAGNET});
  EXPECT_EQ(Used(gm, Kind::MEAT), 1);
  Frames(kSlotFrames);
  gm.Item2Pressed();
  EXPECT_TRUE(gm.itemOwned.empty());
  EXPECT_EQ(Used(gm, Kind::MAGNET), 1);
}

TEST_F(ItemSlots, SlotKeysAndShoulderButtonsPressTheSlots) {
  GameManager& gm = StartQuietRun();
  PickUp(gm, Kind::MAGNET);
  Frames(kSlotFrames);
  PickUp(gm, Kind::MEAT);
  Frames(kSlotFrames);
  // Events are stamped with the frame they are due on, so they are placed relative to the current
  // count: down on f + 1, up on f + 2. Three frames cover both.
  const uint64_t f = tw::Time::frameCount;
  using E = tw::HeadlessPlatform::Event;
  platform_.Push({f + 1, E::Kind::KeyDown, tw::Key::E, {}});
  platform_.Push({f + 2, E::Kind::KeyUp, tw::Key::E, {}});
  Frames(3);
  EXPECT_EQ(gm.itemOwned, std::vector<Kind>{Kind::MAGNET}) << "E presses slot 1, the newer item";
  // The key press started a slot action of its own, which has to run out before the shoulder
  // button can have an effect.
  Frames(kSlotFrames);
  const uint64_t g = tw::Time::frameCount;
  platform_.Push({g + 1, E::Kind::KeyDown, tw::Key::PadLeftShoulder, {}});
  platform_.Push({g + 2, E::Kind::KeyUp, tw::Key::PadLeftShoulder, {}});
  Frames(3);
  EXPECT_TRUE(gm.itemOwned.empty()) << "the left shoulder presses slot 2";
}

TEST_F(ItemSlots, AMoveWithoutAPictureLogsNone) {
  GameManager& gm = StartQuietRun();
  PickUp(gm, Kind::BOMB);
  Frames(kSlotFrames);
  // Capturing starts after the pickup has settled, so that the text searched comes from the press.
  tw::LogCapture log;
  gm.Item2Pressed();
  EXPECT_NE(log.Debug().find("move none from 2 to 3"), std::string::npos) << log.Debug();
  EXPECT_NE(log.Debug().find("use 0 BOMB"), std::string::npos);
  EXPECT_NE(log.Debug().find("used 0 BOMB"), std::string::npos);
}

// The third pickup pushes the oldest magnet out to 3 and needs a picture for the bomb. The one on
// its way out is reused at slot 1, and the end of its earlier move must not switch it off there.
TEST_F(ItemSlots, ALeavingPictureTakenForANewItemIsNotHiddenByItsOldEnd) {
  GameManager& gm = StartQuietRun();
  // With two pictures only, the third pickup must take the one that is leaving.
  gm.itemImages.resize(2);
  PickUp(gm, Kind::MAGNET);
  Frames(kSlotFrames);
  PickUp(gm, Kind::MAGNET);
  Frames(kSlotFrames);
  PickUp(gm, Kind::BOMB);
  // Five frames beyond the slot action give a late hide from the old move time to show itself.
  Frames(kSlotFrames + 5);
  EXPECT_EQ(PicturesAt(gm, 1), 1);
  EXPECT_EQ(PicturesAt(gm, 2), 1);
  for (const auto& image : gm.itemImages) EXPECT_TRUE(image->gameObject().activeSelf());
}

// ---- containers ----

TEST_F(ItemSlots, TenContainersAroundTheStartAndOneMoreEveryThirtySeconds) {
  // Ten containers in use and twenty free make the thirty that exist; spawning only moves them
  // from one list to the other.
  GameManager& gm = StartQuietRun();
  ActiveItemPool& pool = *gm.itemPool;
  EXPECT_EQ(pool.usingObj.size(), 10u);
  EXPECT_EQ(pool.pool.size(), 20u);
  const tw::Vector3 h = Holder();
  for (const auto& c : pool.usingObj) {
    const tw::Vector3 at = c->transform().position();
    const float d = tw::Vector2::Distance({at.x, at.y}, {h.x, h.y});
    // Containers land in a ring from 10 up to 20 units around the player. The small allowance
    // covers float rounding at the inner edge.
    EXPECT_GE(d, 10 - 1e-3f);
    EXPECT_LT(d, 20);
    EXPECT_NE(c->kind, Kind::EXP);
    EXPECT_FALSE(c->isRevealed);
  }
  // Shortens the wait for the next container to less than one frame. Two frames then give exactly
  // one more, which also shows that the timer was wound up again.
  gm.itemCurrentCool = 0.01f;
  Frames(2);
  EXPECT_EQ(pool.usingObj.size(), 11u);
  // With 11 in play only 19 of these 40 calls find a free container; the other 21 must do nothing.
  for (int i = 0; i < 40; ++i) gm.SpawnItem();
  EXPECT_EQ(pool.usingObj.size(), 30u) << "never more than 30 in play";
}

// Hits of 3 and 2 open a fresh container, and the picture changes to that of its kind. Going back
// to the pool closes it but leaves its health spent.
TEST_F(ItemSlots, AContainerOpensWhenItsHealthRunsOutAndKeepsItOnReuse) {
  GameManager& gm = StartQuietRun();
  ActiveItem* c = gm.itemPool->usingObj.front().Get();
  c->Damage(3);
  EXPECT_FALSE(c->isRevealed);
  c->Damage(2);
  EXPECT_TRUE(c->isRevealed);
  EXPECT_EQ(c->gameObject().GetComponent<tw::SpriteRenderer>()->sprite, c->SpriteAt(static_cast<int>(c->kind)));

  gm.itemPool->EndUsing(c);
  // The free one taken next is the one given back last only once the rest are used up.
  ActiveItem* again = nullptr;
  // Get returns null once nothing is free, which ends the loop. Draining the pool makes sure the
  // container given back comes out, wherever it stood in the order.
  while (ActiveItem* next = gm.itemPool->Get()) {
    if (next == c) again = next;
  }
  ASSERT_EQ(again, c);
  EXPECT_FALSE(c->isRevealed);
  EXPECT_LE(c->HP, 0) << "health is not restored";
  c->Damage(1);
  EXPECT_TRUE(c->isRevealed) << "the first hit of anything opens a reused container";
}

TEST_F(ItemSlots, AProjectileBreaksAContainerWithoutSpendingItsPenetration) {
  GameManager& gm = StartQuietRun();
  ActiveItem* c = gm.itemPool->usingObj.front().Get();
  tw::GameObject* shot = tw::World::Get().Create("Shot");
  shot->SetTag("Weapon");
  shot->AddComponent<tw::CircleCollider>()->radius = 0.5f;
  Projectile* p = shot->AddComponent<Projectile>();
  // Five is the least this shot can deal, enough to break a fresh container in one hit whatever
  // damage is rolled.
  p->damageMin = 5;
  p->damageMax = 6;
  p->currentPenetrate = 1;
  shot->transform().SetPosition(c->transform().position());
  Frames(2);
  EXPECT_TRUE(c->isRevealed);
  // A container must not use up the shot: its single penetration is still there for an enemy.
  EXPECT_EQ(p->currentPenetrate, 1);
}

TEST_F(ItemSlots, RevealedGoldFliesToThePlayerCountsAtOnceAndReturnsToThePool) {
  GameManager& gm = StartQuietRun();
  ActiveItem* c = gm.itemPool->usingObj.front().Get();
  // The kind is set before the container opens, so the test does not depend on what was drawn at
  // spawn.
  c->kind = Kind::GOLD;
  c->Damage(10);
  // One unit away leaves a short flight, and two seconds of frames are ample for it to arrive.
  c->transform().SetPosition(Holder() + tw::Vector3{1, 0, 0});
  Frames(120);
  EXPECT_FLOAT_EQ(gm.goldGot, 15 * gm.goldAdjust) << "a gold pickup is worth 15 before the run's factor";
  EXPECT_EQ(gm.goldText->text, std::to_string(static_cast<int>(gm.goldGot)));
  EXPECT_FALSE(c->gameObject().activeSelf());
  EXPECT_EQ(std::count(gm.itemPool->usingObj.begin(), gm.itemPool->usingObj.end(), c), 0);
  // Gold is credited on arrival and never takes a slot.
  EXPECT_TRUE(gm.itemOwned.empty());
}

// ---- the four items ----

TEST_F(ItemSlots, MeatHealsThirtyAndOnlyTheRealGainIsBooked) {
  GameManager& gm = StartQuietRun();
  Player& p = ThePlayer();
  gm.heal = 0;
  DataManager& dm = DataManager::Instance();
  p.HP = p.MaxHP;
  // The total is read first and later compared by difference, so it need not start at zero.
  const float booked = dm.healedHP;
  gm.DoMeat();
  EXPECT_FLOAT_EQ(dm.healedHP, booked);
  // Only 10 of the 30 points fit under the maximum, so health stops there and 10 is booked.
  p.HP = p.MaxHP - 10;
  gm.DoMeat();
  EXPECT_FLOAT_EQ(p.HP, p.MaxHP);
  EXPECT_FLOAT_EQ(dm.healedHP, booked + 10);
}

TEST_F(ItemSlots, AMagnetSendsEveryLyingGemAndLeavesFlyingOnesAlone) {
  GameManager& gm = StartQuietRun();
  for (int i = 0; i < 300; ++i) {
    EXP* g = gm.EXPspawnPool.back().Get();
    gm.EXPspawnPool.pop_back();
    g->gameObject().SetActive(true);
    // Lays the gems out in a grid of 10 by 30, starting 30 units to the right of the player: gem
    // 299 lies at 39, 29.
    g->transform().SetPosition(Holder() + tw::Vector3{30 + static_cast<float>(i % 10), static_cast<float>(i / 10), 0});
    gm.EXPs.emplace_back(g);
  }
  EXP* flying = gm.EXPs.front().Get();
  flying->Eat();
  // Seven serves as a marker. Starting the gem a second time would put its speed back to -5, the
  // value a newly sent gem has.
  flying->speed = 7;
  gm.DoMagnet();
  for (const auto& g : gm.EXPs) EXPECT_TRUE(g->isEating);
  EXPECT_FLOAT_EQ(flying->speed, 7);
  EXPECT_FLOAT_EQ(gm.EXPs.back()->speed, -5) << "it backs away first";
  for (const auto& c : gm.itemPool->usingObj) EXPECT_FALSE(c->isEating) << "containers stay where they are";
}

// A queued item, the bomb going off and an opened relic box each play their sound on the run's
// effect player in place of what it sounded, by a name its clip list holds: taken off the list,
// the name plays nothing. (The chest's sound from a box walked onto: RelicBoxTest.)
TEST_F(ItemSlots, ItemBombAndChestSoundsReplaceTheEffectPlayersSoundByItsClipList) {
  GameManager& gm = StartQuietRun();
  tw::AudioSource* sound = gm.soundSource.Get();
  ASSERT_NE(sound, nullptr);
  AudioClips* clips = sound->gameObject().GetComponent<AudioClips>();
  ASSERT_NE(clips, nullptr);
  // Cases run in order on one run, and a name taken off the list stays off, so the listed cases
  // have to come first.
  struct Case {
    const char* clip;
    bool listed;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"item", true, [&gm] { PickUp(gm, Kind::MAGNET); }},
      {"space_warp", true, [&gm] { gm.DoBomb(); }},
      {"space_warp", false, [&gm] { gm.DoBomb(); }},
      {"item", false, [&gm] { PickUp(gm, Kind::MEAT); }},
      {"GemsChest_Open", false, [&gm] { gm.OpenPanelNamed("relic"); }},
  };
  for (const Case& c : cases) {
    if (!c.listed) {
      auto& list = clips->clips;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&c](const tw::AudioClip* a) { return a != nullptr && a->name == c.clip; }),
                 list.end());
    }
    // An unchanged one-shot count shows that the sound took over the player's own clip instead of
    // being laid over it.
    const int oneShots = sound->oneShotCount();
    c.act();
    EXPECT_EQ(sound->oneShotCount(), oneShots) << c.clip << ": not over what sounds";
    if (c.listed) {
      ASSERT_NE(sound->clip, nullptr) << c.clip;
      EXPECT_EQ(sound->clip->name, c.clip);
      EXPECT_TRUE(sound->isPlaying()) << c.clip;
    } else {
      EXPECT_EQ(sound->clip, nullptr) << c.clip << ": a name the scene does not list plays nothing";
    }
    // Lets a pickup's lock-out end so that the next case is not refused.
    Frames(kSlotFrames);
  }
}

TEST_F(ItemSlots, TheBombHitsEveryEnemyInReachDuringItsSecondUnbooked) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  std::vector<Enemy*> near;
  for (int i = 0; i < 6; ++i) {
    near.push_back(SpawnAt(gm, "Undead102", {h.x + 0.5f * static_cast<float>(i) - 1.2f, h.y + 1}));
    // Health this high keeps the enemies alive through the blast, so any damage can be read from
    // what is left.
    near.back()->HP = near.back()->MaxHP = 100000;
  }
  Enemy* late = SpawnAt(gm, "Undead102", {h.x + 12, h.y});
  late->HP = late->MaxHP = 100000;
  // This is a copy, while the one read afterwards is a reference; comparing the two shows whether
  // the bomb booked any damage to a weapon.
  const auto deals = DataManager::Instance().dealByWeapon;
  gm.DoBomb();
  Frames(30);
  late->transform().SetPosition({h.x + 2, h.y - 1, 0});  // walks in half-way through
  // Thirty frames and forty more make 70, just past the blast's 60, so the bomb object must be off
  // by then.
  Frames(40);
  for (Enemy* e : near) EXPECT_LT(e->HP, 100000) << "every enemy in reach is hit, not only the first";
  EXPECT_LT(late->HP, 100000) << "the blast lasts its whole second";
  EXPECT_FALSE(gm.bombObject->activeSelf());
  const auto& after = DataManager::Instance().dealByWeapon;
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k][0].deal, deals[k][0].deal) << k;
    EXPECT_EQ(after[k][1].deal, deals[k][1].deal) << k;
  }
}

TEST_F(ItemSlots, PoisonIsHeldByThePlayerBeforeItFiresLastsSevenSecondsAndASecondIsWasted) {
  GameManager& gm = StartQuietRun();
  Player& p = ThePlayer();
  p.lastDirection = {1, 0, 0};
  p.MoveTo({40, 25, 0});  // far from where the weapon was made
  gm.DoPoison();
  tw::GameObject* w = gm.poisonWeapon.Get();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->transform().parent(), &gm.playerParent->transform());
  EXPECT_TRUE(p.hasItemWeapon);
  Weapon* weapon = w->GetComponent<Weapon>();
  ASSERT_FALSE(weapon->projectiles.empty()) << "the first cloud leaves at once";
  const tw::Vector3 first = weapon->projectiles.front()->transform().position();
  EXPECT_LT(tw::Vector2::Distance({first.x, first.y}, {Holder().x, Holder().y}), 0.5f)
      << "the first cloud leaves from the player, not from where the weapon was made";
  // The count already includes the poison, so a second use must leave it unchanged and the end
  // must bring it down by one.
  const size_t held = p.weapons.size();
  gm.DoPoison();
  EXPECT_EQ(p.weapons.size(), held) << "a second poison is spent for nothing";
  // Seven seconds are 420 frames; five more let the weapon be taken away and switched off.
  Frames(60 * 7 + 5);
  EXPECT_FALSE(p.hasItemWeapon);
  EXPECT_FALSE(w->activeSelf());
  EXPECT_EQ(p.weapons.size(), held - 1);
}

}  // namespace
}  // namespace item_test
