/*
 * Checks that both cross weapons throw back-to-back pairs whose axis switches with each
 * activation, and that an activation sets the weapon's own clip. The recorded launches carry no
 * mark of their activation, so the axis test groups them by index. That works only because the
 * number is fixed at two pairs, which makes four launches per activation.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/weapons/WoodenCrossWeapon.h"
#include "game/weapons/XCrossWeapon.h"
#include "tests/game/weapons/straightshot/StraightShotFixture.h"

namespace straightshot_test {
namespace {

// Crosses leave in back-to-back pairs; the pair's axis changes from one activation to the next.
struct Axes {
  const char* weapon;
  WeaponKind kind;
  // Three activations are listed, so the third shows the axis coming back to the first.
  std::vector<std::vector<float>> pairs;  // per activation, the two directions sorted, degrees
};

class CrossAxes : public StraightShot, public ::testing::WithParamInterface<Axes> {};

TEST_P(CrossAxes, PairsAlternateTheirAxisFromOneActivationToTheNext) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, GetParam().kind);
  w->originCool = 1;
  // Both the origin value and the current one are set, so the first activation already throws two
  // pairs.
  w->originProjectileNumber = 2;
  w->projectileNumber = 2;
  // Shorter than the 0.49 s between pairs, so a cross has left the list before the next pair goes
  // out and counts as a new launch when reused.
  w->duration = 0.4f;
  Face({-1, 0});  // the crosses do not follow the player's facing
  Watcher watch(*w);
  const size_t activations = GetParam().pairs.size();
  Until(watch, 4 * activations);
  ASSERT_EQ(watch.launches.size(), 4 * activations);
  for (size_t a = 0; a < activations; ++a) {
    for (size_t p = 0; p < 2; ++p) {
      // For activation 1 and pair 1 these are launches 6 and 7.
      const Launch& first = watch.launches[4 * a + 2 * p];
      const Launch& second = watch.launches[4 * a + 2 * p + 1];
      EXPECT_NEAR(first.at, second.at, 1e-6) << "a pair leaves together";
      std::vector<float> got = {Degrees(first.obj), Degrees(second.obj)};
      // The order within a pair does not matter, so both directions are sorted to match the table.
      std::sort(got.begin(), got.end());
      EXPECT_NEAR(got[0], GetParam().pairs[a][0], 0.01f) << a;
      EXPECT_NEAR(got[1], GetParam().pairs[a][1], 0.01f) << a;
    }
  }
  // Two pairs per one-second cool-down: 0.49 s apart.
  EXPECT_NEAR(watch.launches[2].at - watch.launches[0].at, 0.49, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrossAxes,
    ::testing::Values(Axes{"WoodenCross", WeaponKind::WoodenCross, {{90, 270}, {0, 180}, {90, 270}}},
                      Axes{"XCross", WeaponKind::XCross, {{40, 220}, {140, 320}, {40, 220}}}),
    [](const auto& info) { return std::string(info.param.weapon); });

class CrossSound : public StraightShot, public ::testing::WithParamInterface<const char*> {};

TEST_P(CrossSound, EachActivationSoundsItsClip) {
  GameManager& gm = StartQuietRun();
  Weapon* w = Take(gm, GetParam());
  ASSERT_NE(w, nullptr);
  Watcher watch(*w);
  Until(watch, 2);
  // Compares the clip held by the audio source with the one named after the template, such as
  // weapon_XCross.
  EXPECT_EQ(w->gameObject().GetComponent<tw::AudioSource>()->clip,
            tw::AudioClip::Find(std::string("weapon_") + GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrossSound, ::testing::Values("WoodenCross", "XCross"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace straightshot_test
