// Started where there is no display, the game used to run on with no window at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/TestFolders.h"
#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

class NoDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tw::test::FreshTestFolder("tw-nodisplay");
    fs::create_directories(dir_);
    // The D-Bus library behind SDL's video keeps an allocation of its own for good each time the
    // video starts; the leak checker of the sanitizer build is told so, and only so.
    std::ofstream(dir_ / "lsan.supp") << "leak:libdbus-1.so\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Play() const { return {"--profile", (dir_ / "profile").string()}; }
  fs::path dir_;
};

TEST_F(NoDisplay, ThePlayerIsToldAndTheGameEndsWithAnError) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string says;
  };
  const Case cases[] = {
      {"no display named", {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"an X display that does not answer", {{"DISPLAY", ":4711"}}, "does not answer"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unset;
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
      if (c.env.count(v) == 0) unset.push_back(v);
    }
    std::map<std::string, std::string> env = c.env;
    env["LSAN_OPTIONS"] = "suppressions=" + (dir_ / "lsan.supp").string();
    const auto r = tw::test::RunGame(Play(), env, unset, 30);
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("no display found ("), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_FALSE(tw::test::SanitizerSpoke(r.err)) << c.name << "\n" << r.err;
  }
}

// A driver asked for by name (a test rig drawing into memory) is the player's choice: the game
// starts on it and runs until it is stopped.
TEST_F(NoDisplay, ADriverAskedForByNameIsUsed) {
  const auto r = tw::test::RunGame(Play(), {{"SDL_VIDEODRIVER", "offscreen"}}, {"DISPLAY", "WAYLAND_DISPLAY"}, 3);
  EXPECT_EQ(r.exitCode, 124) << "it ran on until its time was up\n" << r.err;
  EXPECT_EQ(r.err.find("no display found"), std::string::npos) << r.err;
}

}  // namespace
