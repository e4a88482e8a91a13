#include "game/enemies/Enemy.h"
#include "tests/game/weapons/closerange/CloseRangeFixture.h"

namespace closerange_test {
namespace {

// In a run, each weapon of the family hurts an enemy standing where its projectiles pass, and
// leaves alone one standing well outside their reach. The character faces right.
struct Reach {
  const char* weapon;
  tw::Vector2 inPath;
};

class Contact : public CloseRange, public ::testing::WithParamInterface<Reach> {};

TEST_P(Contact, HurtsWhatItTouchesOnly) {
  GameManager& gm = StartQuietRun();
  Face({1, 0});
  Weapon* w = Take(gm, GetParam().weapon);
  ASSERT_NE(w, nullptr);
  w->knuckBack = 0;
  const tw::Vector3 h = Holder();
  Enemy* near = SpawnAt(gm, "Undead106", {h.x + GetParam().inPath.x, h.y + GetParam().inPath.y});
  Enemy* far = SpawnAt(gm, "Undead106", {h.x - 7, h.y + 7});
  ASSERT_NE(near, nullptr);
  near->HP = far->HP = 1e6f;
  Frames(4 * 60);
  EXPECT_LT(near->HP, 1e6f);
  EXPECT_FLOAT_EQ(far->HP, 1e6f);
  EXPECT_GT(DataManager::Instance().dealByWeapon[static_cast<size_t>(w->kind)][0].deal, 0);
}

INSTANTIATE_TEST_SUITE_P(Weapons, Contact,
                         ::testing::Values(Reach{"Whip", {1.0f, 0}}, Reach{"CircleLightning", {-1.2f, 0.6f}},
                                           Reach{"Sickle", {3.6f, -0.8f}}, Reach{"Scythe", {4.8f, 0}},
                                           Reach{"ButterflyBlade", {4.6f, 0.6f}}, Reach{"Eyes", {0, 2.5f}}),
                         [](const auto& info) { return std::string(info.param.weapon); });

}  // namespace
}  // namespace closerange_test
