// `tarnwick replay`: a simulated run's replay plays headless to the summary `sim` printed, and a
// file that cannot be played ends the command with the reason, touching nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/app/RunProgram.h"

namespace fs = std::filesystem;

namespace {

// These tests run the built game as child processes and judge it by exit code, printed text and
// the files it leaves. In each, a profile folder from Folder, emptied first and named after the
// test's process, is handed to the commands through --profile. Where a replay is to be played, sim
// runs first, writes the file and names it in its JSON summary, and that name goes to replay. The
// last test also reads the run history, so its commands must keep their order.
fs::path Folder(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(ReplayCommand, ASimulatedRunsReplayPlaysToTheSummarySimPrinted) {
  const fs::path profile = Folder("tw-replay-cmd");
  // Seed, length, character and map are given here only: the replay commands below get just the
  // file and the profile, so the file itself has to carry the rest.
  const auto sim = tw::test::RunGame({"sim", "--json", "--profile", profile.string(), "--seed", "7", "--seconds", "150",
                                      "--character", "Rogue", "--map", "Lava"});
  ASSERT_EQ(sim.exitCode, 0) << sim.err;
  // With exceptions turned off, unreadable output parses to a discarded value, which is_object
  // then reports along with the text.
  nlohmann::json ran = nlohmann::json::parse(sim.out, nullptr, false);
  ASSERT_TRUE(ran.is_object()) << sim.out;
  const fs::path file = ran.value("replay", "");
  ASSERT_TRUE(fs::exists(file)) << file;
  EXPECT_EQ(file.parent_path(), profile / "replays");
  // Recording takes nothing from the heap in play.
  EXPECT_EQ(ran["perf"]["framesAllocatingAfterWarmup"], 0) << ran["perf"].dump();

  const auto check = tw::test::RunGame({"replay", file.string(), "--check", "--profile", profile.string()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  // Only the bare name is passed this time, while the file lies in the profile's replays folder,
  // so the command has to find it through --profile.
  const auto json = tw::test::RunGame({"replay", file.filename().string(), "--json", "--profile", profile.string()});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  nlohmann::json played = nlohmann::json::parse(json.out, nullptr, false);
  ASSERT_TRUE(played.is_object()) << json.out;
  EXPECT_TRUE(played["perf"].contains("wallSeconds"));
  // These keys may differ between playing and replaying, perf because it holds wall-clock time.
  // Erasing an absent key does nothing, so a key need not be in both summaries. Whatever is left
  // must match exactly.
  for (const char* apart : {"perf", "replay", "stalled", "booked"}) {
    ran.erase(apart);
    played.erase(apart);
  }
  EXPECT_EQ(played, ran);
  // Playing wrote no replay of its own.
  EXPECT_EQ(std::distance(fs::directory_iterator(profile / "replays"), fs::directory_iterator()), 1);
  fs::remove_all(profile);
}

TEST(ReplayCommand, AFileThatCannotBePlayedEndsWithTheReasonAndIsLeftAlone) {
  const fs::path profile = Folder("tw-replay-bad-cmd");
  const fs::path cut = profile / "cut.twr";
  {
    // The inner block closes the stream, so the bytes are written out before the size is taken and
    // the game opens the file.
    std::ofstream out(cut, std::ios::binary);
    out << "TWREPLAY" << '\x01' << "\x10\x00\x00\x00" << "xx";
  }
  const auto before = fs::file_size(cut);
  // Both ways of playing, with --check and without, must refuse the file alike.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--check"}, std::vector<std::string>{}}) {
    std::vector<std::string> args = {"replay", cut.string(), "--profile", profile.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto r = tw::test::RunGame(args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
  }
  EXPECT_EQ(fs::file_size(cut), before);
  const auto missing = tw::test::RunGame({"replay", (profile / "none.twr").string(), "--json", "--profile", profile.string()});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
  fs::remove_all(profile);
}

}  // namespace

namespace {

// A modded run's replay names its mods and plays only with the same set: without the mod, or
// with the mod changed, it is refused with what differs; the history names the set too.
TEST(ReplayCommand, AModdedRunsReplayPlaysOnlyWithTheSameMods) {
  const fs::path profile = Folder("tw-replay-mods");
  // The macro has to be a string literal, since it is joined to the path by literal concatenation.
  const std::string examples = TW_TOOLS_DIR "/../docs/examples/mods";
  const auto sim = tw::test::RunGame({"--mods", examples, "sim", "--json", "--profile", profile.string(), "--seed", "3",
                                      "--seconds", "20", "--character", "Ranger", "--map", "Fen"});
  ASSERT_EQ(sim.exitCode, 0) << sim.err;
  const nlohmann::json ran = nlohmann::json::parse(sim.out, nullptr, false);
  ASSERT_TRUE(ran.is_object()) << sim.out;
  const std::string file = ran.value("replay", "");
  ASSERT_TRUE(fs::exists(file)) << file;

  const auto same = tw::test::RunGame({"--mods", examples, "replay", file, "--check", "--profile", profile.string()});
  EXPECT_EQ(same.exitCode, 0) << same.out << same.err;

  // The same mod at another version: a copy of the example with its version raised.
  const fs::path changed = profile / "changed";
  // The edit is made on a copy inside the profile folder, so the shipped example keeps its version
  // for the later commands that use it.
  fs::copy(fs::path(examples), changed, fs::copy_options::recursive);
  std::ifstream in(changed / "Fen" / "mod.json");
  nlohmann::json meta = nlohmann::json::parse(in, nullptr, false);
  // The same file is opened for writing below, which truncates it, so reading must be finished
  // first.
  in.close();
  ASSERT_TRUE(meta.is_object());
  meta["version"] = "1.0.1";
  // The temporary stream closes at the end of this statement, so the game started next reads the
  // whole file.
  std::ofstream(changed / "Fen" / "mod.json") << meta.dump();

  struct Case {
    std::vector<std::string> mods;
    const char* says;
  };
  const Case cases[] = {
      {{}, "made with the mods Fen 1.0.0; now: no mods"},
      {{"--mods", changed.string()}, "made with Fen at another version or content"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"--check", "--json"}) {
      // The mod options come before the command's name, so they go in first; the empty list of the
      // first case starts the game without mods.
      std::vector<std::string> args = c.mods;
      for (const std::string& a : {std::string("replay"), file, std::string(mode), std::string("--profile"), profile.string()}) {
        args.push_back(a);
      }
      const auto r = tw::test::RunGame(args);
      EXPECT_EQ(r.exitCode, 2) << c.says << " " << mode << ": " << r.out << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
  }

  // An unmodded run's replay is refused while the mod is on.
  const auto plain = tw::test::RunGame({"sim", "--json", "--profile", profile.string(), "--seed", "3", "--seconds", "5"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string plainFile = nlohmann::json::parse(plain.out, nullptr, false).value("replay", "");
  const auto modded = tw::test::RunGame({"--mods", examples, "replay", plainFile, "--check", "--profile", profile.string()});
  EXPECT_EQ(modded.exitCode, 2);
  EXPECT_NE(modded.err.find("made without mods; now: Fen 1.0.0"), std::string::npos) << modded.err;

  // The history names the modded run's set, and only that run's.
  const auto runs = tw::test::RunGame({"runs", "--json", "--profile", profile.string()});
  ASSERT_EQ(runs.exitCode, 0) << runs.err;
  const nlohmann::json history = nlohmann::json::parse(runs.out, nullptr, false);
  ASSERT_TRUE(history.is_object()) << runs.out;
  // Of all the commands above only the two sim runs are in the history: neither the replay that
  // played nor the refused ones added an entry. The check also guards the indexing below, where
  // the later, unmodded run comes first.
  ASSERT_EQ(history["runs"].size(), 2u) << runs.out;
  EXPECT_EQ(history["runs"][0]["mods"], "");
  EXPECT_EQ(history["runs"][0]["modSet"], "");
  EXPECT_EQ(history["runs"][1]["mods"], "Fen 1.0.0");
  EXPECT_EQ(history["runs"][1]["modSet"].get<std::string>().size(), 40u);
  const auto text = tw::test::RunGame({"runs", "--profile", profile.string()});
  // The line break in the searched text pins the mods to the end of the run's line.
  EXPECT_NE(text.out.find(", mods Fen 1.0.0\n"), std::string::npos) << text.out;
  fs::remove_all(profile);
}

}  // namespace
