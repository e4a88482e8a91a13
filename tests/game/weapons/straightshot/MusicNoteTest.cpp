#include <cmath>

#include "engine/core/Time.h"
#include "game/weapons/MusicNoteWeapon.h"
#include "game/weapons/WeaponAudioClip.h"
#include "tests/game/weapons/straightshot/StraightShotFixture.h"

namespace straightshot_test {
namespace {

// A stream fills one cool-down: with cool 2 and four notes, a note every 0.49 s, the first
// 0.49 s after the stream's own note sounds.
TEST_F(StraightShot, MusicNotesStreamEvenlyThroughOneCoolDown) {
  GameManager& gm = StartQuietRun();
  MusicNoteWeapon* w = Take<MusicNoteWeapon>(gm, "MusicNote");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, WeaponKind::MusicNote);
  w->originCool = 2;
  w->cool = 2;
  w->originProjectileNumber = 4;
  w->projectileNumber = 4;
  WeaponAudioClip* audio = w->audioClip();
  ASSERT_NE(audio, nullptr);
  Watcher watch(*w);
  double sounded = -1;
  for (int i = 0; i < 120 && sounded < 0; ++i) {
    watch.Frame();
    if (audio->noteIndex == 1) sounded = tw::Time::time;
  }
  ASSERT_GE(sounded, 0);
  Until(watch, 1);
  EXPECT_EQ(audio->noteIndex, 1) << "one note per stream";
  Until(watch, 4);
  ASSERT_EQ(watch.launches.size(), 4u);
  EXPECT_NEAR(watch.launches[0].at - sounded, 0.49, 0.02);
  for (size_t i = 1; i < 4; ++i) EXPECT_NEAR(watch.launches[i].at - watch.launches[i - 1].at, 0.49, 0.02) << i;
}

// All notes of a stream fly one way; each stream turns on by 45 degrees, or 30 once evolved.
struct Turn {
  bool evolved;
  float step;
};

class MusicNoteTurn : public StraightShot, public ::testing::WithParamInterface<Turn> {};

TEST_P(MusicNoteTurn, EachStreamAimsFurtherOn) {
  GameManager& gm = StartQuietRun();
  MusicNoteWeapon* w = Take<MusicNoteWeapon>(gm, "MusicNote");
  ASSERT_NE(w, nullptr);
  if (GetParam().evolved) w->Upgrade();
  w->originCool = 1;
  w->originProjectileNumber = 2;
  w->projectileNumber = 2;
  w->duration = 0.5f;
  Face({0, -1});  // the stream does not follow the player's facing
  Watcher watch(*w);
  Until(watch, 6);
  ASSERT_EQ(watch.launches.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(Degrees(watch.launches[i].obj), GetParam().step * static_cast<float>(i / 2), 0.01f) << i;
    EXPECT_EQ(watch.launches[i].obj->GetComponent<Projectile>()->upgraded, GetParam().evolved);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, MusicNoteTurn, ::testing::Values(Turn{false, 45}, Turn{true, 30}),
                         [](const auto& info) { return info.param.evolved ? "Ult" : "Normal"; });

}  // namespace
}  // namespace straightshot_test
