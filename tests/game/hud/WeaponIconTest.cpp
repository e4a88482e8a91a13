/*
 * Checks the HUD's weapon icon: its picture, how many level gauges it shows and how many of them
 * are filled. The fixture registers two sprites, a weapon template that uses them and a catalogue
 * pointing to that template, and only then builds the icon, which the tests drive through
 * SetWeaponAndLevel, SetLevel and Upgrade. The last test starts a real run instead and compares
 * the icon on the HUD with the weapon the player holds.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/run/GameManager.h"
#include "game/player/Player.h"
#include "game/hud/WeaponIcon.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponData.h"
#include "tests/game/run/RunFixture.h"

namespace ui_test {
namespace {

/// A five-level weapon with pictures of its own, and an icon made from the HUD template.
class IconTest : public core_test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    tw::Sprite s;
    s.name = "Test/Icon";
    // The pointers returned here and below are kept, because the tests compare pictures by address
    // and not by name.
    normal_ = tw::Sprites::AddSprite(s);
    s.name = "Test/IconUlt";
    ult_ = tw::Sprites::AddSprite(s);
    tw::Templates::AddText("TestDagger", R"({"name": "TestDagger", "components": [
        {"type": "Whip", "kind": "Dagger", "MaxLevel": 5, "weaponName": "Dagger",
         "weaponIcon": "Test/Icon", "weaponIconUpgraded": "Test/IconUlt"}]})");
    // A catalogue whose Dagger entry is the test weapon.
    WeaponData* data = tw::World::Get().Create("WeaponData")->AddComponent<WeaponData>();
    // Sized so that the Dagger's index exists; the other entries stay empty.
    data->weaponPrefabs.resize(18);
    data->weaponPrefabs[static_cast<size_t>(WeaponKind::Dagger)] = {"TestDagger"};
    tw::GameObject* o = tw::Templates::Instantiate("WeaponIcon");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use icon_
    // without checking it.
    ASSERT_NE(o, nullptr);
    icon_ = o->GetComponent<WeaponIcon>();
    ASSERT_NE(icon_, nullptr);
    // The template has seven gauges, so a five-level weapon leaves two to hide.
    ASSERT_EQ(icon_->levelGauges.size(), 7u);
  }

  tw::GameObject& Gauge(int i) const { return *icon_->levelGauges[static_cast<size_t>(i)].Get(); }
  bool Shown(int i) const { return Gauge(i).activeSelf(); }
  // Reads the fill from the gauge's sprite and checks it against the child that marks a hole. A
  // mismatch is reported but does not stop the test, and the sprite's answer is returned.
  bool Filled(int i) const {
    const bool full = Gauge(i).GetComponent<tw::Image>()->sprite == icon_->fullImage;
    const bool hole = Gauge(i).transform().GetChild(0)->gameObject().activeSelf();
    EXPECT_NE(full, hole) << "gauge " << i << ": a filled gauge hides its first child, an empty one shows it";
    return full;
  }

  const tw::Sprite* normal_ = nullptr;
  const tw::Sprite* ult_ = nullptr;
  WeaponIcon* icon_ = nullptr;
};

TEST_F(IconTest, NewFiveLevelWeaponShowsFiveGaugesWithTheFirstFilled) {
  icon_->SetWeaponAndLevel(WeaponKind::Dagger, 1);
  EXPECT_EQ(icon_->kind, WeaponKind::Dagger);
  EXPECT_EQ(icon_->maxLevel, 5);
  EXPECT_EQ(icon_->weaponThumb->sprite, normal_);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Shown(i)) << i;
  EXPECT_FALSE(Shown(5));
  EXPECT_FALSE(Shown(6));
  EXPECT_TRUE(Filled(0));
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(Filled(i)) << i;
}

struct LevelCase {
  int level;
  int filled;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level << ", " << c.filled << " gauges filled"; }

class IconLevel : public IconTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(IconLevel, GaugesFillUpToTheLevel) {
  icon_->SetWeaponAndLevel(WeaponKind::Dagger, 1);
  // Follows SetWeaponAndLevel, which had filled one gauge, so level 0 has to empty that gauge
  // again.
  icon_->SetLevel(GetParam().level);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Filled(i), i < GetParam().filled) << "gauge " << i;
}

// Level 7 lies above this weapon's maximum of 5 and still fills all seven gauges: the fill follows
// the level alone, and Filled also reads gauges that are hidden.
INSTANTIATE_TEST_SUITE_P(Table, IconLevel,
                         ::testing::Values(LevelCase{0, 0}, LevelCase{3, 3}, LevelCase{5, 5}, LevelCase{7, 7}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(IconTest, EvolvedWeaponShowsItsUltPictureAndOneFilledGauge) {
  icon_->SetWeaponAndLevel(WeaponKind::Dagger, 1);
  icon_->SetLevel(5);
  // Upgrade takes the icon from level 5 of 5 to level 1 of 1, so four gauges that were shown have
  // to disappear.
  icon_->Upgrade();
  EXPECT_EQ(icon_->weaponThumb->sprite, ult_);
  EXPECT_EQ(icon_->maxLevel, 1);
  EXPECT_EQ(icon_->level, 1);
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(Filled(0));
  for (int i = 1; i < 7; ++i) EXPECT_FALSE(Shown(i)) << i;
}

TEST_F(IconTest, RunShowsTheStartingWeaponOnTheHud) {
  Select("Priestess", PlayerKind::Priestess);
  StartRun();
  Player& p = ThePlayer();
  ASSERT_EQ(p.weaponDisplays.size(), 1u);
  tw::GameObject& shown = *p.weaponDisplays.front().Get();
  EXPECT_EQ(&shown.transform().parent()->gameObject(), tw::World::Get().Find("WeaponDisplay"));
  const WeaponIcon& icon = *shown.GetComponent<WeaponIcon>();
  const Weapon& w = *p.weapons.front()->GetComponent<Weapon>();
  // Expected values come from the weapon the run handed out, so the test holds whatever weapon the
  // hero starts with.
  EXPECT_EQ(icon.kind, w.kind);
  EXPECT_EQ(icon.level, 1);
  EXPECT_EQ(icon.maxLevel, w.MaxLevel);
  EXPECT_EQ(icon.weaponThumb->sprite, w.weaponIcon);
}

}  // namespace
}  // namespace ui_test
