/*
 * Puts a steering bot into a quiet run and checks the direction it chooses, away from a close
 * enemy or towards a gem. The tests read the Horizontal and Vertical input axes, not the player's
 * movement, so they judge the bot's decision alone.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "game/core/SimBot.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace {

using enemy_test::QuietRun;

SimBot* AddKiteBot() {
  SimBot* bot = tw::World::Get().Create("SimBot")->AddComponent<SimBot>();
  bot->wander = true;
  bot->kite = true;
  return bot;
}

struct KiteCase {
  const char* name;
  // Offset from the player, while expectedAway is the unit vector pointing the opposite way.
  tw::Vector2 enemy;
  tw::Vector2 expectedAway;
};

class SimBotKites : public QuietRun, public ::testing::WithParamInterface<KiteCase> {};

TEST_P(SimBotKites, SteersAwayFromAnEnemyCloseBy) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  ASSERT_NE(SpawnAt(gm, "Undead101", {h.x + GetParam().enemy.x, h.y + GetParam().enemy.y}), nullptr);
  AddKiteBot();
  Frames(3);
  const tw::Vector2 axes{tw::Input::GetAxis("Horizontal"), tw::Input::GetAxis("Vertical")};
  // For axes of length 1, a dot product above 0.6 allows about 53 degrees off the ideal direction.
  EXPECT_GT(tw::Vector2::Dot(axes, GetParam().expectedAway), 0.6f) << axes.x << ", " << axes.y;
}

INSTANTIATE_TEST_SUITE_P(Table, SimBotKites,
                         ::testing::Values(KiteCase{"Right", {2, 0}, {-1, 0}}, KiteCase{"Below", {0, -3}, {0, 1}},
                                           KiteCase{"UpLeft", {-2, 2}, {0.7071f, -0.7071f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuietRun, KiteBotWalksToAGemWhenNoEnemyIsNear) {
  GameManager& gm = StartQuietRun();
  const tw::Vector3 h = Holder();
  Enemy* e = SpawnAt(gm, "Undead101", {h.x + 40, h.y});
  ASSERT_NE(e, nullptr);
  e->EXP = 30;  // above the bands: always one gem of its whole worth, where the enemy stood
  // The enemy must be moved before its gem is generated, since the gem lies where it stood.
  // Removing it afterwards leaves the bot nothing to flee, only a gem 6 units above the player.
  e->transform().SetPosition({h.x, h.y + 6, 0});
  gm.GenerateExp(e);
  gm.MonsterDead(e);
  ASSERT_FALSE(gm.EXPs.empty());
  AddKiteBot();
  Frames(3);
  const tw::Vector2 axes{tw::Input::GetAxis("Horizontal"), tw::Input::GetAxis("Vertical")};
  EXPECT_GT(axes.y, 0.8f) << axes.x << ", " << axes.y;
}

}  // namespace
