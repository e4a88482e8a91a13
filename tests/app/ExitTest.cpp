// Every way out of the built game ends cleanly: the expected exit code and, in the sanitizer
// build, not one sanitizer report (objects alive at exit are torn down in an order no code
// controls, so this is only seen from outside the process).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

struct ExitCase {
  std::string name;
  std::vector<std::string> args;
  int exitCode;
};

TEST(Exit, EveryCommandEndsCleanly) {
  const fs::path dir = fs::temp_directory_path() / ("tw-exit-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "bad-script.txt") << "0 key sideways W\n";
  const std::string profile = (dir / "profile").string();
  const std::string png = (dir / "shot.png").string();
  const std::vector<ExitCase> cases = {
      {"shot of the opening scene", {"shot", "--frames", "2", "--size", "320x180", "--out", png}, 0},
      {"shot of a run", {"shot", "--scene", "GameScene", "--frames", "30", "--size", "320x180", "--out", png}, 0},
      {"shot of the gallery", {"shot", "--scene", "Gallery", "--frames", "1", "--size", "320x180", "--out", png}, 0},
      {"short sim", {"sim", "--seconds", "3", "--seed", "2"}, 0},
      {"sim with an unreadable input script", {"sim", "--input", (dir / "bad-script.txt").string()}, 2},
      {"sim with an unknown character", {"sim", "--character", "Nobody"}, 2},
      {"sim with an unknown map", {"sim", "--map", "Nowhere"}, 2},
      {"sim of an unknown scene", {"sim", "--scene", "Nowhere"}, 2},
      {"shot that cannot be written", {"shot", "--frames", "1", "--size", "320x180", "--out", "/proc/tw.png"}, 1},
  };
  for (const ExitCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--profile", profile});
    const auto r = tw::test::RunGame(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
    EXPECT_FALSE(tw::test::SanitizerSpoke(r.err)) << c.name << "\n" << r.err;
  }
  EXPECT_TRUE(fs::exists(png));
  fs::remove_all(dir);
}

}  // namespace
