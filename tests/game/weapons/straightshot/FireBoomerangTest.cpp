/*
 * Throws fire boomerangs in a quiet run and checks the launches that a Watcher gathers while it
 * steps the frames. The parameterised test takes a projectile count and the angles expected for
 * it, and compares the whole fan at once. The second test follows one boomerang from its launch
 * until it goes inactive, and measures how far it got and where it ended. Both set the weapon's
 * numbers and the facing before the first watched frame.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/weapons/FireBoomerangWeapon.h"
#include "game/weapons/WeaponAudioClip.h"
#include "tests/game/weapons/straightshot/StraightShotFixture.h"
#include "tests/CaseName.h"

namespace straightshot_test {
namespace {

// None flies straight ahead: the fan opens 25 degrees to one side first.
struct Fan {
  int number;
  std::vector<float> offsets;  // degrees from the facing direction, sorted
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter when a case fails.
void PrintTo(const Fan& c, std::ostream* os) { *os << c.number << " boomerangs"; }

class BoomerangFan : public StraightShot, public ::testing::WithParamInterface<Fan> {};

TEST_P(BoomerangFan, OpensTwentyFiveDegreesApartAroundTheFacing) {
  GameManager& gm = StartQuietRun();
  FireBoomerangWeapon* w = Take<FireBoomerangWeapon>(gm, "FireBoomerang");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::FireBoomerang);
  w->originProjectileNumber = GetParam().number;
  w->projectileNumber = GetParam().number;
  // A second throw within the 60 watched frames would add launches and break the size check, so
  // the cool-down is long.
  w->originCool = 5;
  Face({-1, 0});
  Watcher watch(*w);
  watch.Frames(60);
  ASSERT_EQ(watch.launches.size(), GetParam().offsets.size());
  std::vector<float> offsets;
  for (const Launch& l : watch.launches) {
    EXPECT_NEAR(l.at, watch.launches[0].at, 1e-6) << "all at once";
    // Facing left is 180 degrees, which keeps the fan clear of the fold at 0 and 360: offsets of
    // -50 to 50 read as 130 to 230. Facing right, -25 would read as 335.
    offsets.push_back(Degrees(l.obj) - 180.0f);
  }
  // The expected offsets are sorted, so the order in which the boomerangs leave does not matter.
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(offsets[i], GetParam().offsets[i], 0.01f) << i;
  // The throw sounds; the boomerangs themselves have no clip of their own.
  EXPECT_EQ(w->gameObject().GetComponent<tw::AudioSource>()->clip, tw::AudioClip::Find("weapon_FireBoomerang"));
}

INSTANTIATE_TEST_SUITE_P(Counts, BoomerangFan,
                         ::testing::Values(Fan{1, {-25}}, Fan{2, {-25, 25}}, Fan{3, {-50, -25, 25}},
                                           Fan{4, {-50, -25, 25, 50}}),
                         [](const auto& info) { return std::to_string(info.param.number) + "Boomerangs"; });

TEST_F(StraightShot, BoomerangFliesOutAndComesBackToThePlayer) {
  GameManager& gm = StartQuietRun();
  FireBoomerangWeapon* w = Take<FireBoomerangWeapon>(gm, "FireBoomerang");
  ASSERT_NE(w, nullptr);
  w->originCool = 9;
  Face({1, 0});
  Watcher watch(*w);
  Until(watch, 1);
  ASSERT_EQ(watch.launches.size(), 1u);
  const tw::GameObject* b = watch.launches[0].obj;
  const tw::Vector3 start = b->transform().localPosition();
  float far = 0;
  tw::Vector3 last = start;
  // The position is read before each frame, so `last` ends as the place where the boomerang was
  // still active one frame before it vanished.
  for (int i = 0; i < 600 && b->activeSelf(); ++i) {
    last = b->transform().localPosition();
    far = std::max(far, tw::Vector2(last.x - start.x, last.y - start.y).Magnitude());
    watch.Frame();
  }
  EXPECT_GT(far, 2.0f);
  EXPECT_LT(tw::Vector2(last.x - start.x, last.y - start.y).Magnitude(), 0.6f) << "back where it left";
}

}  // namespace
}  // namespace straightshot_test
