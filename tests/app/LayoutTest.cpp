// The layout check plays a run, books it and shows every gold display holding a balance no player
// has, all on a copy of the profile: the player's own comes out of it as it went in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json Profile(const fs::path& profile) {
  const auto r = tw::test::RunGame({"profile", "--profile", profile.string(), "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  EXPECT_TRUE(j.is_object()) << r.out;
  return j;
}

TEST(Layout, TheCheckLeavesTheProfileAsItWas) {
  const fs::path dir = fs::temp_directory_path() / ("tw-layout-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path profile = dir / "profile";
  const nlohmann::json before = Profile(profile);
  // The results screen books the run it shows (its kills, the heroes and maps a first visit
  // unlocks) and is seen with 9,999,999 gold.
  const auto r = tw::test::RunGame(
      {"--profile", profile.string(), "layout", "--only", "results", "--out", (dir / "shots").string()});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir / "shots" / "results-16x9.png"));
  EXPECT_EQ(Profile(profile), before) << "no gold, run totals or achievements came into the profile";
  fs::remove_all(dir);
}

}  // namespace
