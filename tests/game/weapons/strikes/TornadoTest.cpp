#include <cmath>

#include "game/weapons/DirectionalProjectile.h"
#include "game/weapons/TornadoWeapon.h"
#include "tests/game/weapons/strikes/StrikesFixture.h"

namespace strikes_test {
namespace {

float AngleBetween(float a, float b) { return std::abs(std::remainder(a - b, 2 * tw::kPi)); }

// A tornado rises at the player, stands still for a second and then rushes at where the player
// is at that moment; the tornadoes of one activation rise over half a cool-down.
TEST_F(Strikes, TornadoWaitsASecondThenRushesAtThePlayer) {
  GameManager& gm = StartQuietRun();
  TornadoWeapon* w = Take<TornadoWeapon>(gm, "Tornado");
  ASSERT_NE(w, nullptr);
  w->originProjectileNumber = 2;
  w->originCool = 3;
  w->duration = 2.5f;
  Watcher watch(*w);
  Until(watch, 1);
  ASSERT_EQ(watch.launches.size(), 1u);
  EXPECT_EQ(w->kind, WeaponKind::Tornado);
  tw::GameObject* first = watch.launches[0].obj;
  const tw::Vector3 rose = first->transform().position();
  EXPECT_LT(Distance(rose, PlayerAt()), 0.01f) << "rises at the player";
  // The player walks off during the wait.
  tw::Transform& holder = gm.playerParent->transform();
  holder.SetPosition(holder.position() + tw::Vector3{0, 5, 0});
  const tw::Vector3 target = PlayerAt();
  Until(watch, 2);
  ASSERT_EQ(watch.launches.size(), 2u);
  EXPECT_NEAR(watch.launches[1].at - watch.launches[0].at, w->cool / 2 * 0.5, 0.03);
  while (tw::Time::time < watch.launches[0].at + 0.95) watch.Frame();
  EXPECT_LT(Distance(first->transform().position(), rose), 0.01f) << "still during the wait";
  while (tw::Time::time < watch.launches[0].at + 1.3) watch.Frame();
  const tw::Vector3 now = first->transform().position();
  EXPECT_GT(Distance(now, rose), 0.5f) << "on its way";
  const auto* d = first->GetComponent<DirectionalProjectile>();
  ASSERT_NE(d, nullptr);
  EXPECT_LT(AngleBetween(d->angle(), std::atan2(target.y - rose.y, target.x - rose.x)), 0.01f);
  EXPECT_EQ(d->chain, 0) << "a normal tornado does not split";
}

// Evolved: at its first hit a tornado sheds two half-size tornadoes at right angles to its path,
// one to each side; they carry chain 0 and split no further.
TEST_F(Strikes, UltTornadoSplitsOnceIntoTwoHalfSizeSideWinds) {
  GameManager& gm = StartQuietRun();
  TornadoWeapon* w = Take<TornadoWeapon>(gm, "Tornado");
  ASSERT_NE(w, nullptr);
  w->upgraded = true;
  w->originProjectileNumber = 1;
  w->originCool = 6;
  Watcher watch(*w);
  Until(watch, 1);
  ASSERT_EQ(watch.launches.size(), 1u);
  tw::GameObject* parent = watch.launches[0].obj;
  auto* d = parent->GetComponent<DirectionalProjectile>();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->upgraded);
  EXPECT_EQ(d->chain, 1);
  d->SetDirection(0.6f);
  watch.Frames(5);
  const tw::Vector3 at = parent->transform().position();
  d->HitEnemy(*parent);
  watch.Look();
  ASSERT_EQ(watch.launches.size(), 3u);
  EXPECT_EQ(d->chain, 0);
  const float half = gm.projectileSize * w->area * 0.5f;
  for (size_t k = 1; k < 3; ++k) {
    tw::GameObject* o = watch.launches[k].obj;
    const auto* c = o->GetComponent<DirectionalProjectile>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->chain, 0) << k;
    EXPECT_LT(Distance(o->transform().position(), at), 0.01f) << k;
    EXPECT_NEAR(o->transform().localScale().x, half, 1e-5f) << k;
    EXPECT_LT(AngleBetween(c->angle(), 0.6f - tw::kPi / 2 + static_cast<float>(k - 1) * tw::kPi), 1e-4f) << k;
  }
  d->HitEnemy(*parent);
  for (size_t k = 1; k < 3; ++k) {
    watch.launches[k].obj->GetComponent<DirectionalProjectile>()->HitEnemy(*watch.launches[k].obj);
  }
  watch.Look();
  EXPECT_EQ(watch.launches.size(), 3u) << "splits once only";
}

}  // namespace
}  // namespace strikes_test
