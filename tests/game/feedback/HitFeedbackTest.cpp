/*
 * Plays short runs without the usual enemy traffic and checks what a hit leaves behind: floating
 * damage numbers, a rate-limited sound, blood splashes and flame bursts, and, apart from hits, the
 * gold texts. A test starts the run, causes a hit or calls the pool, sound or effect object
 * directly, then steps time with Frames and reads the state. Numbers, splashes and bursts live in
 * fixed-size pools, so the tests follow them from the free list to the in-use list and back. Frame
 * counts stand for durations at 1/60 s a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/feedback/DamageNumber.h"
#include "game/feedback/DamagePool.h"
#include "game/feedback/EffectManager.h"
#include "game/enemies/Enemy.h"
#include "game/run/GameManager.h"
#include "game/menus/GoldUpdate.h"
#include "game/feedback/HitSoundClips.h"
#include "game/menus/ShowGold.h"
#include "game/profile/DataManager.h"
#include "tests/game/enemies/EnemyFixture.h"
#include "tests/CaseName.h"

namespace feedback_test {
namespace {

using enemy_test::QuietRun;
using enemy_test::TestWeapon;

class FeedbackRun : public QuietRun {
 protected:
  /// One shot of `damage` from a weapon adding `weaponDamage`, landing on `e` now.
  static void HitWith(GameManager& gm, Enemy& e, int damage, float weaponDamage) {
    // Minimum and maximum are the same value, so the shot's damage cannot vary and the expected
    // number can be worked out by hand.
    AddShotTemplate("Shot", R"(, "damageMin": )" + std::to_string(damage) + R"(, "damageMax": )" +
                                std::to_string(damage));
    TestWeapon* w = MakeWeapon(gm, "Shot", "Shot");
    w->damageAdjust = weaponDamage;
    w->knuckBack = 0;
    w->isProjectileFollowCharacter = false;
    tw::GameObject* shot = w->ActivateProjectile(1, w);
    // A failed ASSERT leaves only this helper; the calling test still goes on to its own checks.
    ASSERT_NE(shot, nullptr);
    // The shot is moved onto the enemy after it is activated. The hit itself is resolved by the
    // Frames call the test makes next.
    shot->transform().SetPosition(e.transform().position());
  }
};

TEST_F(FeedbackRun, HitShowsItsDamageTruncatedOverTheEnemyRisingShrinkingAndFading) {
  GameManager& gm = StartQuietRun();
  gm.damageAdjust = 1.1f;
  // Without critical hits the 1.1 factor is the only thing that scales the damage.
  gm.criticalProbability = 0;
  DamagePool& pool = *DamagePool::Instance.Get();
  ASSERT_EQ(pool.pool.size(), 300u);
  Enemy* e = SpawnAt(gm, "Undead106", {3, 1});
  HitWith(gm, *e, 5, 2);  // (2 + 5) x 1.1 = 7.7
  Frames(1);
  ASSERT_EQ(pool.usingObj.size(), 1u);
  DamageNumber& n = *pool.usingObj.front()->GetComponent<DamageNumber>();
  // 7.7 is cut down to 7; rounding to nearest would have shown 8.
  EXPECT_EQ(n.text()->text, "7");
  EXPECT_FLOAT_EQ(n.worldPosition().x, 3);
  EXPECT_FLOAT_EQ(n.worldPosition().y, 1);

  // Together with the frame above this makes 62 frames, about 1.03 s: the tweens have reached
  // their end values, but the number is still up.
  Frames(61);  // past the 1 s of the tweens
  EXPECT_NEAR(n.rise(), 0.5f, 1e-4) << "a number rises half a unit";
  EXPECT_NEAR(n.transform().localScale().x, 0.5f, 1e-4);
  EXPECT_NEAR(n.text()->color.a, 0.5f, 1e-4);
  EXPECT_TRUE(n.gameObject().activeSelf());
  // 68 frames in all, about 1.13 s. The number goes back to its pool switched off, not destroyed,
  // which is why n can still be read below.
  Frames(6);  // 1.1 s on show
  EXPECT_FALSE(n.gameObject().activeSelf());
  EXPECT_TRUE(pool.usingObj.empty());
  EXPECT_EQ(pool.pool.size(), 300u);
}

TEST_F(FeedbackRun, HugeHitShowsNoNumber) {
  GameManager& gm = StartQuietRun();
  gm.damageAdjust = 1;
  gm.criticalProbability = 0;
  Enemy* e = SpawnAt(gm, "Undead106", {3, 1});
  HitWith(gm, *e, 10000, 0);
  Frames(1);
  // The lost HP proves that the shot landed, so the empty list below means the number was withheld
  // and not that the hit missed.
  EXPECT_LE(e->HP, 0);
  EXPECT_TRUE(DamagePool::Instance->usingObj.empty());
}

TEST_F(FeedbackRun, NumbersOfHitsOnOneSpotSpreadSoNoneCoversAnother) {
  StartQuietRun();
  std::vector<DamageNumber*> shown;
  // No frame passes between the five numbers, so the earlier ones are all still on show when the
  // next one looks for its place.
  for (int i = 0; i < 5; ++i) {
    DamageNumber* n = DamagePool::NewNumber();
    ASSERT_NE(n, nullptr);
    n->PlaceAt({2, 1, 0});
    n->Show(10 + i);
    shown.push_back(n);
  }
  EXPECT_FLOAT_EQ(shown[0]->worldPosition().x, 2) << "the first stays on its hit";
  EXPECT_FLOAT_EQ(shown[0]->worldPosition().y, 1);
  for (size_t a = 0; a < shown.size(); ++a) {
    // Starting past a compares each pair once, 10 pairs for five numbers.
    for (size_t b = a + 1; b < shown.size(); ++b) {
      const tw::Vector3 p = shown[a]->worldPosition(), q = shown[b]->worldPosition();
      // Being apart on one axis is enough: a full width sideways or a full height up or down.
      EXPECT_TRUE(std::abs(p.x - q.x) >= DamageNumber::kSpreadWidth || std::abs(p.y - q.y) >= DamageNumber::kSpreadHeight)
          << a << " and " << b << " overlap";
      EXPECT_LT(std::abs(p.x - 2) + std::abs(p.y - 1), 1.5f) << "still beside the hit";
    }
  }
  // A hit somewhere else is not moved.
  DamageNumber* far = DamagePool::NewNumber();
  far->PlaceAt({8, -3, 0});
  EXPECT_FLOAT_EQ(far->worldPosition().x, 8);
  EXPECT_FLOAT_EQ(far->worldPosition().y, -3);
}

TEST_F(FeedbackRun, ExhaustedDamagePoolShowsNothingUntilANumberReturns) {
  StartQuietRun();
  std::vector<DamageNumber*> shown;
  for (int i = 0; i < DamagePool::kSize; ++i) {
    DamageNumber* n = DamagePool::NewNumber();
    ASSERT_NE(n, nullptr) << i;
    n->PlaceAt({0, 0, 0});
    n->Show(i);
    shown.push_back(n);
  }
  // An empty pool hands out null, so a caller has to check before it places a number.
  EXPECT_EQ(DamagePool::NewNumber(), nullptr);
  Frames(30);
  EXPECT_EQ(DamagePool::NewNumber(), nullptr) << "all still on show";
  // 70 frames in all, about 1.17 s.
  Frames(40);  // past 1.1 s
  // Counted before the next NewNumber, which takes one out again.
  EXPECT_EQ(DamagePool::Instance->pool.size(), 300u);
  EXPECT_NE(DamagePool::NewNumber(), nullptr);
}

struct SoundCase {
  int framesAfter;  // frames of 1/60 s after the last sound
  bool plays;
};

class HitSound : public FeedbackRun, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(HitSound, AtMostOneSoundInFiftyMilliseconds) {
  StartQuietRun();
  HitSoundClips& s = *HitSoundClips::Instance.Get();
  // Ten frames are about 0.17 s, longer than the limit, so a sound from the start of the run could
  // not hold back the volley.
  Frames(10);
  for (int i = 0; i < 20; ++i) s.Play();  // a volley in one frame
  // lastPlayed holds the game time of the last sound let through, which makes it the sign of
  // whether a Play was accepted.
  const float first = s.lastPlayed;
  EXPECT_FLOAT_EQ(first, static_cast<float>(tw::Time::time));
  const tw::AudioSource* source = s.gameObject().GetComponent<tw::AudioSource>();
  ASSERT_NE(source->clip, nullptr);
  // rfind from position 0 can match only at the start, so this asks for a clip whose name begins
  // with "hit", whichever one was picked.
  EXPECT_EQ(source->clip->name.rfind("hit", 0), 0u) << source->clip->name;
  Frames(GetParam().framesAfter);
  s.Play();
  EXPECT_EQ(s.lastPlayed != first, GetParam().plays) << GetParam().framesAfter << " frames later";
}

// 3 frames are 0.05 s, not more than it; 4 are 0.067 s.
INSTANTIATE_TEST_SUITE_P(Table, HitSound,
                         ::testing::Values(SoundCase{0, false}, SoundCase{2, false}, SoundCase{4, true},
                                           SoundCase{30, true}),
                         [](const auto& info) { return "FramesAfter" + std::to_string(info.param.framesAfter); });

TEST_F(FeedbackRun, TenBloodSplashesAtOnceAndAnEleventhIsSkipped) {
  GameManager& gm = StartQuietRun();
  EffectManager& fx = *gm.effectManager.Get();
  ASSERT_EQ(fx.bloodPool.size(), 10u);
  // Eleven requests meet ten pooled splashes. They differ in x but share y = 2, so the position
  // check below holds whichever splash is at the front.
  for (int i = 0; i < 11; ++i) fx.MakeBlood({static_cast<float>(i), 2});
  EXPECT_EQ(fx.blood.size(), 10u);
  EXPECT_TRUE(fx.bloodPool.empty());
  tw::GameObject& splash = *fx.blood.front().Get();
  EXPECT_TRUE(splash.activeSelf());
  EXPECT_FLOAT_EQ(splash.transform().position().y, 2);
  EXPECT_EQ(splash.GetComponent<tw::Animator>()->CurrentState(), "Blood");
  // 37 frames are about 0.617 s, just past the splash's time.
  Frames(37);  // 0.6 s
  EXPECT_TRUE(fx.blood.empty());
  EXPECT_EQ(fx.bloodPool.size(), 10u);
  EXPECT_FALSE(splash.activeSelf());
}

TEST_F(FeedbackRun, EnemyTouchingTheCharacterSplashesBloodOnIt) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  // 0.2 units to the side is near enough to touch within one frame, yet far enough to tell the two
  // positions apart below.
  SpawnAt(gm, "Undead106", {h.x + 0.2f, h.y});
  Frames(1);
  EffectManager& fx = *gm.effectManager.Get();
  ASSERT_EQ(fx.blood.size(), 1u);
  const tw::Vector3 at = fx.blood.front()->transform().position();
  const tw::Vector3 p = ThePlayer().transform().position();
  EXPECT_FLOAT_EQ(at.x, p.x);
  EXPECT_FLOAT_EQ(at.y, p.y);
}

TEST_F(FeedbackRun, FlameBurstRidesTheEnemyForASecondAndComesHomeEvenIfTheEnemyIsGone) {
  GameManager& gm = StartQuietRun();
  EffectManager& fx = *gm.effectManager.Get();
  ASSERT_EQ(fx.hitPool.size(), 20u);
  Enemy* e = SpawnAt(gm, "Undead106", {4, 0});
  fx.MakeFireHit(e->gameObject());
  ASSERT_EQ(fx.hit.size(), 1u);
  tw::GameObject& burst = *fx.hit.front().Get();
  // As a child of the enemy the burst moves along with it; its offset and scale are therefore
  // local values.
  EXPECT_EQ(burst.transform().parent(), &e->transform());
  EXPECT_FLOAT_EQ(burst.transform().localPosition().y, -0.4f);
  EXPECT_FLOAT_EQ(burst.transform().localScale().x, 0.4f);
  EXPECT_TRUE(burst.activeInHierarchy());
  Frames(10);
  // The enemy goes after 10 frames with the burst still its child. Unless the burst is taken off
  // it, a pooled enemy would keep an effect that belongs to the manager.
  gm.MonsterDead(e);  // back to its pool while burning
  // 62 frames in all, about 1.03 s, so the burst's second is over.
  Frames(52);
  EXPECT_TRUE(fx.hit.empty());
  EXPECT_EQ(fx.hitPool.size(), 20u);
  EXPECT_EQ(burst.transform().parent(), &fx.transform());
  EXPECT_FALSE(burst.activeSelf());
}

TEST_F(FeedbackRun, GoldWidgetsShowTheProfileBalance) {
  StartQuietRun();
  tw::GameObject* a = tw::World::Get().Create("GoldA");
  tw::Text* aText = a->AddComponent<tw::Text>();
  // ShowGold is handed its text here, while the GoldUpdate below is given none and has to fill the
  // one on its own object.
  a->AddComponent<ShowGold>()->goldText = aText;
  tw::GameObject* b = tw::World::Get().Create("GoldB");
  tw::Text* bText = b->AddComponent<tw::Text>();
  b->AddComponent<GoldUpdate>();
  DataManager::Instance().AddGold(1234);
  Frames(1);
  EXPECT_EQ(aText->text, "1,234");
  EXPECT_EQ(bText->text, "1,234");
  // A negative amount spends gold: 1234 - 34 = 1200. The widgets follow within one frame, without
  // being told.
  DataManager::Instance().AddGold(-34);
  Frames(1);
  EXPECT_EQ(aText->text, "1,200");
  EXPECT_EQ(bText->text, "1,200");
}

}  // namespace
}  // namespace feedback_test
