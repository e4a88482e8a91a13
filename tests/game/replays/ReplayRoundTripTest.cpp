// Runs recorded headless, by the bot or by keys pressed on the platform, play again from their
// replay to the very same summary: level-ups, a chest, items, a death and a revive, a clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>

#include "engine/input/KeyBindings.h"
#include "engine/runtime/Register.h"
#include "game/Game.h"
#include "game/profile/RunTape.h"
#include "game/replays/Replays.h"
#include "game/run/RunCommandLine.h"
#include "tests/game/run/RunFixture.h"

namespace {

namespace fs = std::filesystem;
using tw::HeadlessPlatform;

class ReplayRoundTrip : public core_test::RunTest {
 protected:
  void TearDown() override {
    Replays::EndPlayback();
    RestoreCommandLineBot({});
    GameManager::clearTime = 1200;
    core_test::RunTest::TearDown();
  }

  /// Plays the configured run until it leaves its scene, `until` says so, or `frames` have run;
  /// returns its replay as the file holds it.
  Replay Record(int frames, const std::function<bool(int)>& until = {}) {
    tw::SceneManager::LoadScene("GameScene");
    for (int f = 0; f < frames; ++f) {
      tw::Engine::Frame();
      if (f > 5 && tw::SceneManager::ActiveScene() != "GameScene") break;
      if (until && until(f)) break;
    }
    recorded_ = Replays::FinishRun();
    Replay r;
    std::string error;
    EXPECT_FALSE(Replays::LastFile().empty());
    EXPECT_TRUE(Replays::Read(Replays::LastFile(), r, error)) << error;
    EXPECT_EQ(r.summary, recorded_);
    return r;
  }

  /// Plays `r` afresh, as `tarnwick replay` does, and returns the summary it ends with.
  nlohmann::json Play(const Replay& r) {
    tw::Engine::Reset();
    tw::Engine::SetPlatform(&playback_);
    tw::RegisterEngineComponents();
    game::Register();
    std::string error;
    const std::optional<nlohmann::json> played = Replays::PlayToEnd(r, error);
    EXPECT_TRUE(played.has_value()) << error;
    return played.value_or(nlohmann::json::object());
  }

  void ExpectSame(const Replay& r) {
    const nlohmann::json played = Play(r);
    EXPECT_EQ(Replays::Differences(r.summary, played), "");
  }

  nlohmann::json recorded_;
  HeadlessPlatform playback_;
};

struct BotCase {
  const char* name;
  const char* character;
  const char* map;
  bool hard;
  const char* bot;
  uint64_t seed;
  int seconds;
  /// What the run shows on its way.
  bool chest, death, clear;
};

void PrintTo(const BotCase& c, std::ostream* os) { *os << c.name; }

class BotRuns : public ReplayRoundTrip, public ::testing::WithParamInterface<BotCase> {};

TEST_P(BotRuns, PlayAgainToTheSameSummary) {
  const BotCase& c = GetParam();
  ASSERT_TRUE(ConfigureRunFromCommandLine(c.character, c.map, c.hard, false, c.bot, true));
  if (c.clear) GameManager::clearTime = 40;
  tw::Random::InitState(c.seed);
  const Replay r = Record(c.seconds * 60, [&c](int) {
    // A chest case ends as soon as one was opened and closed again.
    const GameManager* gm = DataManager::Instance().gameManager.Get();
    return c.chest && gm != nullptr && gm->loot.boxesOpened > 0 && !gm->popup;
  });
  EXPECT_GT(recorded_["levelUpTimes"].size(), 0u) << recorded_.dump();
  if (c.chest) {
    EXPECT_GT(recorded_.value("boxesOpened", 0), 0) << recorded_.dump();
  }
  if (c.death) {
    EXPECT_GE(recorded_["deathTimes"].size(), 2u) << "a fall, a revive and a fall: " << recorded_.dump();
    EXPECT_TRUE(recorded_.value("playerDead", false));
  }
  if (c.clear) {
    EXPECT_TRUE(recorded_.value("cleared", false)) << recorded_.dump();
  }
  EXPECT_EQ(r.character, c.character);
  EXPECT_EQ(r.bot, c.bot);
  EXPECT_FALSE(r.windowed);
  ExpectSame(r);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BotRuns,
    ::testing::Values(BotCase{"DeathAndRevive", "Priestess", "Moor", true, "still", 1, 260, false, true, false},
                      BotCase{"ChestAndItems", "Grandma", "Moor", true, "kite", 5, 400, true, false, false},
                      BotCase{"ClearOnLava", "Dancer", "Lava", false, "kite", 2, 60, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A person's run on the keyboard: walking, the item keys, the pause menu opened and left by its
// key, and each level-up card taken with Enter twice (the marked card confirmed again).
TEST_F(ReplayRoundTrip, AKeyboardRunPlaysAgainToTheSameSummary) {
  ASSERT_TRUE(ConfigureRunFromCommandLine("Priestess", "Moor", false, false, "none", true));
  tw::Random::InitState(11);
  using E = HeadlessPlatform::Event;
  auto key = [this](uint64_t frame, tw::Key k, bool down) {
    E e;
    e.frame = frame;
    e.kind = down ? E::Kind::KeyDown : E::Kind::KeyUp;
    e.key = k;
    platform_.Push(e);
  };
  const uint64_t at = tw::Time::frameCount;
  const tw::Key walk[] = {tw::Key::Right, tw::Key::Up, tw::Key::Left, tw::Key::Down};
  for (int leg = 0; leg < 24; ++leg) {
    key(at + 30 + leg * 150, walk[leg % 4], true);
    key(at + 150 + leg * 150, walk[leg % 4], false);
  }
  for (uint64_t f = at + 40; f < at + 3600; f += 45) {
    key(f, tw::Key::Enter, true);
    key(f + 1, tw::Key::Enter, false);
  }
  for (uint64_t f : {at + 700, at + 1500, at + 2300}) {
    key(f, tw::Key::E, true);
    key(f + 1, tw::Key::E, false);
    key(f + 20, tw::Key::Q, true);
    key(f + 21, tw::Key::Q, false);
  }
  key(at + 1000, tw::Key::Escape, true);
  key(at + 1001, tw::Key::Escape, false);
  key(at + 1015, tw::Key::Escape, true);
  key(at + 1016, tw::Key::Escape, false);
  const Replay r = Record(3600);
  EXPECT_GT(recorded_["levelUpTimes"].size(), 1u) << recorded_.dump();
  auto count = [&r](RunTape::Kind k) {
    return std::count_if(r.events.begin(), r.events.end(), [k](const RunTape::Event& e) { return e.kind == k; });
  };
  EXPECT_EQ(count(RunTape::Kind::PauseKey), 1);
  EXPECT_EQ(count(RunTape::Kind::MenuBack), 1);
  EXPECT_GT(count(RunTape::Kind::Press), 0) << "the cards are pressed through the UI";
  EXPECT_GT(r.moves.size(), 10u);
  EXPECT_EQ(r.bot, "");
  ExpectSame(r);
}

// A replay plays on a copy of the profile: the player's upgrades and settings stay as they were,
// and the run plays with the upgrades it was recorded with.
TEST_F(ReplayRoundTrip, PlayingUsesTheRecordedUpgradesAndLeavesTheProfileAlone) {
  DataManager& dm = DataManager::Instance();
  dm.SetUpgrade(static_cast<int>(DataManager::UpgradeName::Deal), 3);
  ASSERT_TRUE(ConfigureRunFromCommandLine("Priestess", "Moor", false, false, "kite", true));
  tw::Random::InitState(5);
  const Replay r = Record(40 * 60);
  EXPECT_EQ(r.upgrades[static_cast<size_t>(DataManager::UpgradeName::Deal)], 3);
  // The player buys on; the replay still plays with what the run had.
  dm.SetUpgrade(static_cast<int>(DataManager::UpgradeName::Deal), 0);
  const size_t files = std::distance(fs::directory_iterator(Replays::Folder()), fs::directory_iterator());
  ExpectSame(r);
  EXPECT_EQ(DataManager::Instance().GetUpgrade(DataManager::UpgradeName::Deal), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(Replays::Folder()), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(files))
      << "playing writes no replay of its own";
}

}  // namespace
