// A scene that cannot be built ends the command with its reason, rather than playing a run of
// nothing (no enemies, no kills) and ending as if it had been played. The game is given a copy
// of its data laid out as an installed game's, with the run's template broken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

class BrokenScene : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tw-broken-scene-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    // The installed layout: the binary finds its data from its own folder.
    binary_ = dir_ / "bin" / "tarnwick";
    std::error_code ec;
    fs::create_hard_link(TW_BINARY, binary_, ec);
    if (ec) fs::copy_file(TW_BINARY, binary_);
    const fs::path data = (dir_ / "bin" / TW_DATA_FROM_BINARY).lexically_normal();
    fs::create_directories(data);
    fs::copy(TW_ASSET_DIR, data / "assets", fs::copy_options::recursive);
    fs::create_directory_symlink(TW_GENERATED_DIR, data / "generated");
    fs::copy_file(TW_DEPLOYMENT_FILE, data / "deployment.json");
    templates_ = data / "assets" / "templates" / "scenes";
  }
  void TearDown() override { fs::remove_all(dir_); }

  tw::test::ProgramResult Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--profile", (dir_ / "profile").string()});
    return tw::test::RunProgram(binary_.string(), args);
  }

  fs::path dir_, binary_, templates_;
};

TEST_F(BrokenScene, ACommandOnASceneThatCannotBeBuiltEndsWithTheReason) {
  // The copy is sound: a run plays from it.
  const auto sound = Run({"sim", "--seconds", "1", "--json"});
  ASSERT_EQ(sound.exitCode, 0) << sound.err;

  const std::string png = (dir_ / "shot.png").string();
  const std::vector<std::vector<std::string>> commands = {
      {"sim", "--seconds", "5"},
      {"sim", "--seconds", "5", "--json", "--character", "Rogue", "--map", "Lava"},
      {"shot", "--scene", "GameScene", "--frames", "2", "--size", "320x180", "--out", png},
      {"shot", "--scene", "GameScene", "--seconds", "1", "--open", "pause", "--size", "320x180", "--out", png},
      {"shot", "--scene", "ResultScene", "--seconds", "1", "--character", "Rogue", "--size", "320x180", "--out", png},
      // The window is never opened: the scene is checked first.
      {"--scene", "GameScene"},
  };
  for (const char* broken : {"{ \"name\": \"GameScene\", ", "[1, 2]"}) {
    std::ofstream(templates_ / "GameScene.json", std::ios::trunc) << broken;
    for (const std::vector<std::string>& args : commands) {
      const auto r = Run(args);
      EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args[1] << " with " << broken << "\n" << r.err;
      EXPECT_NE(r.err.find("\"GameScene\" cannot be built"), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.empty()) << r.out;
      EXPECT_FALSE(tw::test::SanitizerSpoke(r.err)) << r.err;
    }
  }
  // A script's step that loads the scene fails there, as any step that cannot be done.
  std::ofstream(dir_ / "script.txt") << "wait 2\nload GameScene\nwait 60\n";
  const auto script = Run({"script", (dir_ / "script.txt").string()});
  EXPECT_EQ(script.exitCode, 1) << script.err;
  EXPECT_NE(script.err.find("line 2: the scene \"GameScene\" cannot be built"), std::string::npos) << script.err;

  fs::remove(templates_ / "GameScene.json");
  const auto missing = Run({"sim", "--seconds", "5"});
  EXPECT_EQ(missing.exitCode, 2) << missing.err;
  EXPECT_NE(missing.err.find("is missing"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(png));

  // Commands that build no scene do without it.
  EXPECT_EQ(Run({"list"}).exitCode, 0);
}

}  // namespace
