#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "game/weapons/WeaponAudioClip.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace weapons_test {
namespace {

/// How a shipped weapon template starts its cycle, as the game's design gives it.
struct CycleCase {
  const char* weapon;
  WeaponKind kind;
  /// Normal projectiles in the pool, and as many Ult ones.
  size_t pool;
  /// The pools are there as soon as the weapon object is made (else from its first frame on).
  bool poolsOnCreation;
  /// Seconds from the start to the first activation: half a second, or for the plain variants
  /// their template's cool-down.
  double first;
};

const CycleCase kCycles[] = {
    {"Whip", WeaponKind::Whip, 2, true, 0.5},
    {"Whip_Plain", WeaponKind::Whip, 2, false, 1.3},
    {"CircleLightning", WeaponKind::CircleLightning, 5, false, 0.5},
    {"CircleLightning_Aura", WeaponKind::CircleLightning, 2, false, 3.0},
    {"Sickle", WeaponKind::Sickle, 20, true, 0.5},
    {"Scythe", WeaponKind::Scythe, 20, true, 0.5},
    {"ButterflyBlade", WeaponKind::ButterflyBlade, 20, true, 0.5},
    {"Eyes", WeaponKind::Eyes, 20, true, 0.5},
    {"Dagger", WeaponKind::Dagger, 25, true, 0.5},
    {"FireBoomerang", WeaponKind::FireBoomerang, 40, true, 0.5},
    {"ShotGun", WeaponKind::ShotGun, 40, true, 0.5},
    {"MusicNote", WeaponKind::MusicNote, 30, true, 0.5},
    {"WoodenCross", WeaponKind::WoodenCross, 40, true, 0.5},
    {"XCross", WeaponKind::XCross, 40, true, 0.5},
    {"GoldenStar", WeaponKind::GoldenStar, 80, true, 0.5},
    {"Bomb", WeaponKind::Bomb, 25, true, 0.5},
    {"Lightning", WeaponKind::Lightning, 20, false, 0.5},
    {"Tornado", WeaponKind::Tornado, 20, false, 0.5},
    {"FairyExplosion", WeaponKind::FairyExplosion, 40, false, 0.5},
    {"ReflectingSpear", WeaponKind::ReflectingSpear, 25, true, 0.5},
};

class Cycle : public closerange_test::CloseRange, public ::testing::WithParamInterface<CycleCase> {
 protected:
  /// An activation shows as a projectile handed out or a sound of the weapon played: every
  /// behaviour does one or the other as it activates.
  static bool Activated(const Weapon& w, const Watcher& watch) {
    const WeaponAudioClip* clip = w.audioClip();
    return !watch.launches.empty() || (clip != nullptr && clip->lastPlayed() != nullptr);
  }
};

// Each weapon builds its pools of its own size when its design says, takes its kind, activates
// first after its start delay, and stops re-arming once deactivated.
TEST_P(Cycle, StartsAfterItsDelayWithItsPoolsAndStopsWhenDeactivated) {
  const CycleCase& c = GetParam();
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, c.weapon);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->normalSpawnPool.size(), c.poolsOnCreation ? c.pool : 0u) << "as the weapon is made";
  EXPECT_EQ(w->ultSpawnPool.size(), c.poolsOnCreation ? c.pool : 0u) << "as the weapon is made";

  Watcher watch(*w);
  const double started = tw::Time::time + tw::Time::deltaTime;
  for (int f = 0; f < 5 * 60 && !Activated(*w, watch); ++f) watch.Frame();
  ASSERT_TRUE(Activated(*w, watch));
  EXPECT_NEAR(tw::Time::time - started, c.first, 0.04);
  EXPECT_EQ(w->kind, c.kind);
  EXPECT_EQ(w->normalSpawnPool.size() + w->projectiles.size(), c.pool);
  EXPECT_EQ(w->ultSpawnPool.size(), c.pool);
  EXPECT_TRUE(w->IsInvoking(&Weapon::Activate)) << "the next activation is due";

  w->Deactivate();
  EXPECT_FALSE(w->IsInvoking(&Weapon::Activate));
  // What the last activation started still finishes (within two cool-downs, also when its first
  // hand-out raises the count it goes by); after that nothing more leaves.
  watch.Frames(static_cast<int>(2 * w->cool * 60) + 30);
  const size_t launched = watch.launches.size();
  watch.Frames(8 * 60);
  EXPECT_EQ(watch.launches.size(), launched);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Cycle, ::testing::ValuesIn(kCycles),
                         [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.weapon); });

}  // namespace
}  // namespace weapons_test
