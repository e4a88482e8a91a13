// The command line of the built game: every bad value is refused with its reason and exit code 2
// before anything runs, and nothing is written outside the profile folder asked for.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;
using tw::test::RunGame;

namespace {

// Starts the built game as a separate process for each case and judges it from outside, by exit
// code, output text and the files it leaves. Most tests walk a table of argument lists, pass each
// to RunGame and look for a telling piece of text in the output. The fixture gives every test a
// fresh temporary folder, and the paths handed to the game lie inside it, so a file that should
// not exist can be checked for by name. The last tests cover runs that succeed and how the default
// profile folder is found.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name keeps tests running side by side out of each other's folders.
    dir_ = fs::temp_directory_path() /
           ("tw-cli-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a killed run with the same process id may have left; a missing folder is no
    // error here.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Only a path: the fixture never creates this folder.
  std::string Profile() const { return (dir_ / "profile").string(); }
  std::string Png() const { return (dir_ / "shot.png").string(); }
  fs::path dir_;
};

struct BadValue {
  // Usually the command line, but the input script test keeps the script's text in the first
  // element.
  std::vector<std::string> args;
  std::string says;  // part of the message on standard error
};

TEST_F(CommandLine, BadValuesAreRefusedWithTheirReason) {
  // A fifo with no writer blocks whoever opens it for reading, so a game that opened it before
  // checking its type would hang instead of answering.
  fs::create_directories(dir_ / "folder");
  ::mkfifo((dir_ / "fifo").c_str(), 0600);
  const std::string folder = (dir_ / "folder").string();
  const std::string fifo = (dir_ / "fifo").string();
  // The text tells apart refusals that share exit code 2. 18446744073709551616 is 2^64, one more
  // than 64 unsigned bits hold. 8192x8192 gets past the limit on each side that stops 30000x30000,
  // and is refused for its size as a whole.
  const std::vector<BadValue> cases = {
      {{"sim", "--seconds", "1e12"}, "outside"},
      {{"sim", "--seconds", "nan"}, "not a number"},
      {{"sim", "--seconds", "inf"}, "not a number"},
      {{"sim", "--seconds", "1e308"}, "outside"},
      {{"sim", "--seconds", "-1"}, "outside"},
      {{"sim", "--seconds", "5abc"}, "not a number"},
      {{"sim", "--seconds", ""}, "not a number"},
      {{"sim", "--seed", "-1"}, "not a whole number"},
      {{"sim", "--seed", "18446744073709551616"}, "not a whole number"},
      {{"sim", "--bot", "nobody"}, "nobody"},
      {{"shot", "--frames", "1e9", "--out", Png()}, "not a whole number"},
      {{"shot", "--frames", "0", "--out", Png()}, "outside"},
      {{"shot", "--size", "640x480x3", "--out", Png()}, "not WIDTHxHEIGHT"},
      {{"shot", "--size", "0x0", "--out", Png()}, "between"},
      {{"shot", "--size", "30000x30000", "--out", Png()}, "between"},
      {{"shot", "--size", "8192x8192", "--out", Png()}, "larger than"},
      {{"shot", "--scene", "GameScene"}, "--out"},
      {{"shot", "--out", folder}, "is a folder"},
      {{"shot", "--out", (dir_ / "missing" / "x.png").string()}, "no folder"},
      {{"sim", "--input", folder}, "not a regular file"},
      {{"sim", "--input", fifo}, "not a regular file"},
      {{"sim", "--input", (dir_ / "none.txt").string()}, "does not exist"},
      {{"--profile", ""}, "not an empty value"},
      {{"sim", "--profile", fifo}, "not a folder"},
      {{"--log", "loud"}, "loud"},
      {{"--scene", ""}, "not an empty value"},
      {{"fly"}, "fly"},
      {{"sim", "--fly"}, "--fly"},
      {{"sim", "extra"}, "extra"},
      {{"audio"}, "--out"},
  };
  for (const BadValue& c : cases) {
    std::string shown;
    // Brackets make an empty argument visible, as [].
    for (const std::string& a : c.args) shown += "[" + a + "] ";
    // Cases without --profile would fall back to this folder, which is not created here, so its
    // absence after the loop shows that no case got as far as opening a profile there.
    const auto r = RunGame(c.args, {{"XDG_DATA_HOME", (dir_ / "data").string()}});
    EXPECT_EQ(r.exitCode, 2) << shown << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "said: " << r.err;
    EXPECT_FALSE(tw::test::SanitizerSpoke(r.err)) << shown << r.err;
  }
  // Refused before the profile is opened.
  EXPECT_FALSE(fs::exists(dir_ / "data"));
}

// An input script's values are checked as the command line's are: each bad line is refused with
// its number, and the command does not run.
TEST_F(CommandLine, InputScriptsOutsideTheirGrammarAreRefused) {
  const std::vector<BadValue> cases = {
      {{"10 axes 5 -7"}, "line 1"},
      {{"# walk\n-5 key down w"}, "line 2"},
      {{"10 key down w w w"}, "line 1"},
  };
  for (const BadValue& c : cases) {
    const fs::path script = dir_ / "input.txt";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << c.args[0] << "\n";
    for (const char* command : {"sim", "shot"}) {
      std::vector<std::string> args = {command, "--input", script.string(), "--profile", Profile()};
      // Without --out, shot is refused with exit code 2 for that alone, which would hide the
      // script's own error.
      if (std::string(command) == "shot") args.insert(args.end(), {"--scene", "GameScene", "--out", Png()});
      const auto r = RunGame(args);
      EXPECT_EQ(r.exitCode, 2) << command << " " << c.args[0] << "\n" << r.err;
      EXPECT_NE(r.err.find("input script " + c.says), std::string::npos) << c.args[0] << "\n" << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(Png()));
}

// A line of ten megabytes with terminal control bytes in it makes one short, escaped message.
TEST_F(CommandLine, ABadScriptLineIsEchoedShortAndEscaped) {
  const std::string junk = "\x1b[2J" + std::string(10 * 1024 * 1024, 'x') + "\xff\n";
  std::ofstream(dir_ / "script.txt", std::ios::binary) << "wait 1\n" << junk;
  std::ofstream(dir_ / "input.txt", std::ios::binary) << "# hold\n5 key down " << junk;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"script", (dir_ / "script.txt").string()}, {"sim", "--input", (dir_ / "input.txt").string()}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--profile", Profile()});
    const auto r = RunGame(all);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    // Failure messages here leave out the error text or cut it to 500 characters, so a regression
    // cannot flood the test log with megabytes.
    EXPECT_LT(r.err.size(), 2000U) << args[0];
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err.substr(0, 500);
    // Looks for the escape spelled out as printable characters; the next check makes sure the raw
    // byte is gone.
    EXPECT_NE(r.err.find("\\x1B[2J"), std::string::npos) << r.err.substr(0, 500);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << args[0];
  }
}

TEST_F(CommandLine, NamesTheGameDoesNotHaveEndTheCommand) {
  // The shot case has a usable --out, leaving the scene name as its only bad value.
  const std::vector<BadValue> cases = {
      {{"sim", "--character", "Nobody", "--profile", Profile()}, "Nobody"},
      {{"sim", "--map", "Nowhere", "--profile", Profile()}, "Nowhere"},
      {{"shot", "--scene", "NoSuchScene", "--profile", Profile(), "--out", Png()}, "NoSuchScene"},
  };
  for (const BadValue& c : cases) {
    const auto r = RunGame(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[1] << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(tw::test::SanitizerSpoke(r.err)) << r.err;
  }
  EXPECT_FALSE(fs::exists(Png()));
}

TEST_F(CommandLine, HelpAndVersionEndWell) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"sim", "--help"}, {"shot", "--help"}, {"--version"}}) {
    const auto r = RunGame(args);
    EXPECT_EQ(r.exitCode, 0) << args[0] << r.err;
    // Searched in standard output, not standard error, because help that was asked for is a
    // result.
    EXPECT_NE(r.out.find("tarnwick"), std::string::npos) << r.out;
  }
}

TEST_F(CommandLine, PlainSimPlaysTheDefaultRun) {
  // Without a character or map the run is the Priestess on the moor, with enemies.
  const auto r = RunGame({"sim", "--seconds", "20", "--json", "--seed", "3", "--profile", Profile()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\"peakEnemies\":"), std::string::npos);
  // A count such as 10 passes, since only a value starting with 0 matches this text.
  EXPECT_EQ(r.out.find("\"peakEnemies\":0"), std::string::npos) << r.out;
}

TEST_F(CommandLine, TheDefaultProfileFolderIgnoresAnEmptyDataHome) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home);
  // No --profile is given, so the game has to work out the folder: the empty XDG_DATA_HOME counts
  // as unset and HOME decides.
  const auto r = RunGame({"sim", "--seconds", "1"}, {{"XDG_DATA_HOME", ""}, {"HOME", home.string()}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(home / ".local" / "share" / "Tarnwick" / "profile.db"));

  // With no usable folder at all the game says so and writes nothing.
  const auto none = RunGame({"sim", "--seconds", "1"}, {{"XDG_DATA_HOME", "relative"}, {"HOME", ""}});
  // A relative XDG_DATA_HOME is not accepted either, and the empty HOME leaves nothing to fall
  // back on.
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("--profile"), std::string::npos) << none.err;
}

}  // namespace
