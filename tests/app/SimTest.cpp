// The simulator's summary of the built game tells a run that played from one that stood still.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json Sim(const std::vector<std::string>& extra, const fs::path& profile) {
  std::vector<std::string> args = {"sim", "--json", "--profile", profile.string()};
  // Seed 1 unless the case names its own.
  if (std::find(extra.begin(), extra.end(), "--seed") == extra.end()) args.insert(args.end(), {"--seed", "1"});
  args.insert(args.end(), extra.begin(), extra.end());
  const auto r = tw::test::RunGame(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_TRUE(j.is_object()) << r.out;
  return j.is_object() ? j : nlohmann::json::object();
}

TEST(Sim, APanelNoOneAnswersEndsTheRunAsStalled) {
  const fs::path profile = fs::temp_directory_path() / ("tw-sim-" + std::to_string(::getpid()));
  // Nobody plays: the character stands still, and the first panel (a level-up once enough gems
  // have rolled in, or the free revive when it falls first) waits for ever.
  const nlohmann::json still = Sim({"--bot", "none", "--seconds", "600"}, profile);
  ASSERT_TRUE(still.contains("stalled"));
  ASSERT_TRUE(still["stalled"].is_object()) << still.dump();
  const std::string panel = still["stalled"].value("panel", "");
  EXPECT_TRUE(panel == "levelup" || panel == "revive") << panel;
  EXPECT_GT(still["stalled"]["time"].get<double>(), 0);
  EXPECT_EQ(still["stalled"]["time"], still["timeElased"]);
  // Ended soon after the clock stopped, not after the ten minutes asked for.
  EXPECT_LT(still["perf"]["frames"].get<int>(), 600 * 60 / 2);

  // The bot answers every panel: no stall.
  const nlohmann::json played = Sim({"--seconds", "30"}, profile);
  ASSERT_TRUE(played.contains("stalled"));
  EXPECT_TRUE(played["stalled"].is_null()) << played.dump();
  fs::remove_all(profile);
}

}  // namespace

namespace {

// The game steps in fixed slices whatever the frame rate: the same seed plays the same run drawn
// at 30 frames a second, at 60, and at 240 (as an uncapped window would).
TEST(Sim, TheFrameRateDoesNotChangeTheRun) {
  const fs::path profile = fs::temp_directory_path() / ("tw-sim-rate-" + std::to_string(::getpid()));
  nlohmann::json base = Sim({"--seconds", "40", "--invincible"}, profile / "60");
  ASSERT_TRUE(base.contains("timeElased"));
  // Each run's replay has a file of its own.
  base.erase("perf");
  base.erase("replay");
  for (const char* rate : {"30", "240"}) {
    nlohmann::json run = Sim({"--seconds", "40", "--invincible", "--frame-rate", rate}, profile / rate);
    run.erase("perf");
    run.erase("replay");
    EXPECT_EQ(run, base) << "at " << rate << " frames a second";
  }
  fs::remove_all(profile);
}

}  // namespace

namespace {

// The shipped data reads cleanly: a run on a fresh profile writes nothing to the error log. A
// template field that some reader converts differently from the others (a weapon kind written by
// name read as a plain number) shows here as error lines while the run itself still plays.
TEST(Sim, AShortRunOnShippedDataLogsNoError) {
  const fs::path profile = fs::temp_directory_path() / ("tw-sim-clean-" + std::to_string(::getpid()));
  const auto r = tw::test::RunGame({"sim", "--json", "--seed", "2", "--seconds", "20", "--profile", profile.string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  fs::remove_all(profile);
}

}  // namespace

namespace {

// The two allocation figures of play after warm-up count the same frames. The run ends in a
// death, so its last frame builds the results scene, which allocates: that frame is not play
// and counts in neither.
TEST(Sim, BothAllocationFiguresCoverTheSameFrames) {
  const fs::path profile = fs::temp_directory_path() / ("tw-sim-alloc-" + std::to_string(::getpid()));
  const nlohmann::json run = Sim({"--seed", "2", "--bot", "wander", "--hard", "--seconds", "600"}, profile);
  ASSERT_TRUE(run.contains("perf")) << run.dump();
  EXPECT_TRUE(run.value("playerDead", false)) << run.dump();
  EXPECT_TRUE(run["stalled"].is_null()) << run.dump();
  const double perFrame = run["perf"]["allocationsPerFrameAfterWarmup"].get<double>();
  const uint64_t allocating = run["perf"]["framesAllocatingAfterWarmup"].get<uint64_t>();
  EXPECT_EQ(perFrame == 0, allocating == 0) << run["perf"].dump();
  fs::remove_all(profile);
}

}  // namespace
