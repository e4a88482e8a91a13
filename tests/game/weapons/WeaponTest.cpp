/*
 * Checks what weapons have in common: combining their numbers with the run's, lending projectiles
 * from pools, the cool-down cycle, sounds and kinds read from JSON. The pool tests take
 * projectiles by hand and follow them from normalSpawnPool or ultSpawnPool into `projectiles` and
 * back when their lifetime ends. The numbers are combined at the hand-out, so a change made later
 * shows on the next one. The last test leaves all this to a real run and looks at the kills and
 * the damage booked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/profile/DataManager.h"
#include "game/weapons/WeaponAudioClip.h"
#include "game/weapons/Whip.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace enemy_test {
namespace {

class WeaponFramework : public QuietRun {};

// The expected values are worked out from both sides: cool 3 x 0.5 = 1.5, number 2 + 2 = 4, size 2
// x 1.5 = 3, speed 10 x 0.5 x 1.2 = 6 and duration 2 x 1.5 = 3. The piercing is added in two
// steps, 2 + 1 = 3 on the projectile and + 1 for the count it starts with.
TEST_F(WeaponFramework, HandOutCombinesTheWeaponWithTheStatSheet) {
  GameManager& gm = StartQuietRun();
  gm.coolAdjust = 0.5f;
  gm.projectileNumber = 2;
  gm.projectileSize = 1.5f;
  gm.projectileSpeed = 1.2f;
  gm.projectileDuration = 1.5f;
  gm.penetrateAdjust = 1;
  AddShotTemplate("Shot", R"(, "originPenetrate": 2, "originChain": 3)");
  // Builds on Shot and replaces one field, so originPenetrate and originChain still come from
  // there.
  tw::Templates::AddText("FastShot", R"({"base": "Shot", "name": "FastShot", "components": [
      {"type": "Projectile", "originSpeed": 10}]})");
  TestWeapon* w = MakeWeapon(gm, "FastShot", "FastShot");
  w->originCool = 3;
  w->originProjectileNumber = 2;
  w->area = 2;
  w->projectileSpeed = 0.5f;
  w->penetrateAdjust = 1;
  tw::GameObject* o = w->ActivateProjectile(2, w);
  ASSERT_NE(o, nullptr);
  const Projectile& p = *o->GetComponent<Projectile>();
  EXPECT_FLOAT_EQ(w->cool, 1.5f);
  EXPECT_EQ(w->projectileNumber, 4);
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 3);
  EXPECT_FLOAT_EQ(p.speed, 6);
  EXPECT_FLOAT_EQ(p.duration, 3);
  EXPECT_EQ(p.penetrate, 3) << "base + the weapon's adjustment";
  EXPECT_EQ(p.currentPenetrate, 4) << "+ the stat sheet's at activation";
  EXPECT_EQ(p.chain, 0) << "the behaviour sets the chain after the hand-out";
  EXPECT_TRUE(o->activeSelf());
  EXPECT_EQ(p.manager.Get(), w);
  EXPECT_EQ(o->transform().parent(), &w->transform());
  EXPECT_EQ(o->transform().localPosition(), tw::Vector3(0, 0, 0));
  // A level-up shows from the next hand-out on.
  w->ActivateCoolTimeUpdate(-1);
  // The update lowers originCool from 3 to 2 but leaves `cool` as it was. The next hand-out works
  // it out afresh as 2 x 0.5 = 1.
  EXPECT_FLOAT_EQ(w->cool, 1.5f);
  w->ActivateProjectile(2, w);
  EXPECT_FLOAT_EQ(w->cool, 1);
}

TEST_F(WeaponFramework, HandsOutThePoolFrontAndTakesBackToItsEnd) {
  GameManager& gm = StartQuietRun();
  AddShotTemplate("Shot");
  TestWeapon* w = MakeWeapon(gm, "Shot", "Shot", 2);
  ASSERT_EQ(w->normalSpawnPool.size(), 2u);
  ASSERT_EQ(w->ultSpawnPool.size(), 2u);
  for (const auto& o : w->normalSpawnPool) EXPECT_FALSE(o->activeSelf());
  tw::GameObject* a = w->normalSpawnPool[0].Get();
  tw::GameObject* b = w->normalSpawnPool[1].Get();
  EXPECT_EQ(w->ActivateProjectile(1, w), a);
  EXPECT_EQ(w->ActivateProjectile(1, w), b);
  // Changed just before the call that finds the pool empty, so the new `cool` proves that the
  // numbers are refreshed before the pool is looked at.
  gm.coolAdjust = 2;
  EXPECT_EQ(w->ActivateProjectile(1, w), nullptr) << "the pool is empty: the shot is skipped";
  EXPECT_FLOAT_EQ(w->cool, 6) << "the refresh still happened";
  ASSERT_EQ(w->projectiles.size(), 2u);
  w->DeactivateProjectile(a);
  // Returning the same projectile again must change nothing, or it would be in the pool twice and
  // could be handed out to two shots at once.
  w->DeactivateProjectile(a);
  ASSERT_EQ(w->normalSpawnPool.size(), 1u) << "returned once";
  EXPECT_EQ(w->projectiles.size(), 1u);
  EXPECT_TRUE(a->activeSelf()) << "the projectile switches itself off";
  Frames(62);  // b's lifetime of 1 s ends and it returns behind a
  // `a` was still active and has run out its lifetime as well, so a size of 2 also shows that its
  // own end did not pool it again.
  ASSERT_EQ(w->normalSpawnPool.size(), 2u);
  EXPECT_EQ(w->normalSpawnPool[1].Get(), b);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(w->projectiles.empty());
}

TEST_F(WeaponFramework, UpgradeLetsFlyingProjectilesFinishAndHandsOutUltNext) {
  GameManager& gm = StartQuietRun();
  AddShotTemplate("Shot");
  AddShotTemplate("UltShot", R"(, "upgraded": true)");
  TestWeapon* w = MakeWeapon(gm, "Shot", "UltShot", 2);
  tw::GameObject* flying = w->ActivateProjectile(1, w);
  w->Upgrade();
  EXPECT_TRUE(w->upgraded);
  EXPECT_TRUE(w->projectiles.empty());
  // The flying projectile is put back on the pool's list at the upgrade, while it is still active.
  // When it ends later it must not be added again, which the size after the 62 frames checks.
  EXPECT_EQ(w->normalSpawnPool.size(), 2u);
  EXPECT_TRUE(flying->activeSelf());
  tw::GameObject* next = w->ActivateProjectile(1, w);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->GetComponent<Projectile>()->upgraded);
  Frames(62);
  EXPECT_FALSE(flying->activeSelf());
  EXPECT_EQ(w->normalSpawnPool.size(), 2u) << "not pooled twice";
  EXPECT_EQ(w->ultSpawnPool.size(), 2u);
}

// A detached projectile has no parent while it flies, so it starts where the player is and does
// not move along. It becomes the weapon's child again when its 0.5 s, or 30 frames, are over.
TEST_F(WeaponFramework, DetachedProjectilesStayInTheWorldAndComeHome) {
  GameManager& gm = StartQuietRun();
  AddShotTemplate("Shot");
  TestWeapon* w = MakeWeapon(gm, "Shot", "Shot", 1);
  w->isProjectileFollowCharacter = false;
  gm.playerParent->transform().SetPosition({4, 1, 0});
  tw::GameObject* o = w->ActivateProjectile(0.5f, w);
  EXPECT_EQ(o->transform().parent(), nullptr);
  EXPECT_EQ(o->transform().position(), tw::Vector3(4, 1, 0));
  gm.playerParent->transform().SetPosition({0, 0, 0});
  EXPECT_EQ(o->transform().position(), tw::Vector3(4, 1, 0));
  Frames(32);
  EXPECT_EQ(o->transform().parent(), &w->transform());
}

// The plain whip in its cycle: first strike `cool` seconds after it starts, then every `cool`
// while duration > 0; with duration 0 one strike that never ends and no re-arming.
struct CycleCase {
  float duration;
  int strikesIn4s;
};

void PrintTo(const CycleCase& c, std::ostream* os) {
  *os << "lasting " << c.duration << " s, " << c.strikesIn4s << " strikes in 4 s";
}

class WhipCycle : public QuietRun, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(WhipCycle, FiresOnItsCoolDown) {
  GameManager& gm = StartQuietRun();
  tw::GameObject* o = tw::Templates::Instantiate("Whip_Plain", &gm.playerParent->transform());
  ASSERT_NE(o, nullptr);
  Whip* w = o->GetComponent<Whip>();
  ASSERT_NE(w, nullptr);
  // Both are set: the first wait runs on `cool`, and originCool is what a hand-out works the next
  // one out from.
  w->originCool = w->cool = 1;
  w->duration = GetParam().duration;
  int strikes = 0;
  size_t held = 0;
  for (int f = 0; f < 240; ++f) {
    Frames(1);
    // This is the 56th frame, about 0.93 s, shortly before the first strike is due.
    if (f == 55) {
      EXPECT_EQ(strikes, 0) << "nothing before the first cool-down";
    }
    // A strike is seen as growth of the list since the last frame. That works because a strike of
    // 0.4 s is over well before the next one begins.
    if (w->projectiles.size() > held) ++strikes;
    held = w->projectiles.size();
  }
  EXPECT_EQ(w->kind, WeaponKind::Whip);
  EXPECT_EQ(strikes, GetParam().strikesIn4s);
}

// With a cool-down of 1 s the strikes fall just after 1, 2 and 3 s, and the fourth is not yet out
// when the 240 frames end. A negative duration behaves like 0: one strike, without re-arming.
INSTANTIATE_TEST_SUITE_P(Table, WhipCycle, ::testing::Values(CycleCase{0.4f, 3}, CycleCase{0, 1}, CycleCase{-1, 1}),
                         [](const auto& info) { return "Lasting" + tw::test::CaseName(info.param.duration) + "s"; });

// The 30 and 35 frames around the pause add up to 65 of game time, just past the cool-down of 60.
// If the 120 paused frames counted, the whip would strike during them.
TEST_F(WeaponFramework, PauseFreezesTheCycle) {
  GameManager& gm = StartQuietRun();
  tw::GameObject* o = tw::Templates::Instantiate("Whip_Plain", &gm.playerParent->transform());
  Whip* w = o->GetComponent<Whip>();
  w->originCool = w->cool = 1;
  Frames(30);
  tw::Time::timeScale = 0;
  Frames(120);
  EXPECT_TRUE(w->projectiles.empty());
  tw::Time::timeScale = 1;
  Frames(35);
  EXPECT_EQ(w->projectiles.size(), 1u);
}

TEST_F(WeaponFramework, SoundsFallBackToNormalClipsAndNotesCycle) {
  StartQuietRun();
  tw::GameObject* o = tw::World::Get().Create("Sounding");
  o->AddComponent<tw::AudioSource>();
  auto* a = o->AddComponent<WeaponAudioClip>();
  std::vector<const tw::AudioClip*> notes;
  // Nine clips, one more than the notes use, so that the ninth call shows the cycle turning back
  // early.
  for (int i = 0; i < 9; ++i) notes.push_back(tw::AudioClip::Add("testnote" + std::to_string(i), {}));
  a->PlayCoolTimeClip(true);
  EXPECT_EQ(a->lastPlayed(), nullptr) << "nothing to play";
  a->coolClips = {notes[0]};
  a->PlayCoolTimeClip(true);
  EXPECT_EQ(a->lastPlayed(), notes[0]) << "an Ult without Ult clips uses its normal ones";
  a->ultProjectileClips = {notes[1]};
  a->projectileClips = {notes[2]};
  a->PlayProjectileClip(true);
  EXPECT_EQ(a->lastPlayed(), notes[1]);
  a->PlayProjectileClip(false);
  EXPECT_EQ(a->lastPlayed(), notes[2]);
  // PlayNote draws on the cool-down clips, so the whole list goes there.
  a->coolClips = notes;
  std::vector<const tw::AudioClip*> played;
  for (int i = 0; i < 10; ++i) {
    a->PlayNote();
    played.push_back(a->lastPlayed());
  }
  EXPECT_EQ(played[7], notes[7]);
  EXPECT_EQ(played[8], notes[0]) << "the first eight clips in turn";
  EXPECT_EQ(played[9], notes[1]);
}

// A kind can be given by name or by its number, and an unknown name throws instead of falling back
// to a default. Writing gives the name. `k` starts as Nothing so that the first read has to change
// it.
TEST_F(WeaponFramework, WeaponKindsReadByName) {
  WeaponKind k = WeaponKind::Nothing;
  from_json(nlohmann::json("FairyExplosion"), k);
  EXPECT_EQ(k, WeaponKind::FairyExplosion);
  from_json(nlohmann::json(2), k);
  EXPECT_EQ(k, WeaponKind::Dagger);
  EXPECT_THROW(from_json(nlohmann::json("Spoon"), k), std::exception);
  nlohmann::json j;
  to_json(j, WeaponKind::ReflectingSpear);
  EXPECT_EQ(j, "ReflectingSpear");
}

// The starting weapon of every character fights: a run with the real schedule kills enemies
// within its first 40 seconds (the character stands still, so none leaves reach), and the damage
// is booked for that weapon's kind.
struct Starter {
  // Used for Select and as the name of the test case. It need not match the kind's name: "Grandma"
  // goes with OldLady.
  const char* code;
  PlayerKind kind;
};

class StartingWeapon : public QuietRun, public ::testing::WithParamInterface<Starter> {};

TEST_P(StartingWeapon, KillsEnemies) {
  Select(GetParam().code, GetParam().kind);
  GameManager& gm = StartRun();
  gm.upgradeCanvas = {};  // level-ups without the choice panel, which would stop the clock
  ASSERT_FALSE(ThePlayer().weapons.empty());
  // The character neither moves nor dodges, so it has to be kept alive for the whole 40 s.
  ThePlayer().invincible = true;
  Frames(40 * 60);
  EXPECT_GT(DataManager::Instance().enemyKilled, 10);
  const Weapon* start = ThePlayer().weapons.front()->GetComponent<Weapon>();
  ASSERT_NE(start, nullptr);
  // The table is indexed by the weapon's kind, so damage booked under another weapon would not
  // count here.
  EXPECT_GT(DataManager::Instance().dealByWeapon[static_cast<size_t>(start->kind)][0].deal, 100);
  // Enemies are still about after the kills, so the schedule has kept sending them.
  EXPECT_FALSE(gm.monsters.empty());
}

INSTANTIATE_TEST_SUITE_P(Characters, StartingWeapon,
                         ::testing::Values(Starter{"Priestess", PlayerKind::Priestess},
                                           Starter{"Grandma", PlayerKind::OldLady}, Starter{"Genie", PlayerKind::Genie},
                                           Starter{"Paladin", PlayerKind::Paladin}),
                         [](const auto& info) { return std::string(info.param.code); });

}  // namespace
}  // namespace enemy_test
