/*
 * Checks how a sound bank loads clip definitions, renders them and hands out the results.
 * Definitions come either from JSON built in the test or from files written to a temporary folder,
 * and the samples then come from Get, which renders when needed, or TryGet, which only looks.
 * Pointer equality shows that a rendering was kept, and sample equality that two renderings agree.
 * The later tests add threads: several callers at once, a background worker that has to be waited
 * for before its results are certain, and a bank that is destroyed while the worker runs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/audio/synth/SoundBank.h"
#include "engine/audio/synth/Wav.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/synth/SignalStats.h"

namespace tw {
namespace {

// Gives each test its own empty folder, named after the test so that different tests running at
// the same time do not share files. Error output to stderr is off while a test runs, since many
// tests provoke errors on purpose.
class SoundBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tw-bank-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was killed never reached TearDown, and its leftover JSON files would be loaded
    // along with the new ones.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetErrorLogToStderr(false);
  }
  void TearDown() override {
    SetErrorLogToStderr(true);
    std::filesystem::remove_all(dir_);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be read straight away. Writing the same name again replaces the old text.
  void Write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file) << text; }
  std::filesystem::path dir_;
};

// Lasts 0.101 s: 1 ms attack, 50 ms sustain and 50 ms decay. Several length checks below build on
// these numbers.
const char* kBlip = R"({"wave": "square", "frequency": 880, "sustain": 0.05, "decay": 0.05})";

// The pattern fills one 16-step bar: three notes of one step and a last one of 13. Changing a
// length would make the song fail to load, because it must be a whole number of bars.
const char* kTune = R"({"type": "music", "tempo": 150, "loop": false,
  "instruments": {"lead": {"wave": "triangle", "release": 0.05}},
  "channels": {"lead": {"instrument": "lead"}},
  "patterns": {"a": "C5 E5 G5 C6:13"}, "order": [{"lead": "a"}]})";

TEST_F(SoundBankTest, RendersOnFirstRequestAndKeepsTheClip) {
  SoundBank bank;
  ASSERT_TRUE(bank.LoadDefinitions(
      nlohmann::json::parse(std::string(R"({"blip": )") + kBlip + R"(, "tune": )" + kTune + "}"), "inline"));
  // Written as a sorted list, which callers that search Names() depend on.
  EXPECT_EQ(bank.Names(), (std::vector<std::string>{"blip", "tune"}));
  const Pcm* blip = bank.Get("blip");
  ASSERT_NE(blip, nullptr);
  // The same address twice means that the second request returned the kept clip. Rendering it
  // again into a new object would fail here.
  EXPECT_EQ(blip, bank.Get("blip"));
  EXPECT_EQ(blip->channels, 1);
  EXPECT_NEAR(blip->Seconds(), 0.101, 0.001);
  EXPECT_FALSE(bank.IsMusic("blip"));
  EXPECT_TRUE(bank.IsMusic("tune"));
  EXPECT_EQ(bank.Get("tune")->channels, 2);
  EXPECT_EQ(bank.Get("missing"), nullptr);
}

TEST_F(SoundBankTest, LikeStartsFromAnotherClipAndOverridesIt) {
  SoundBank bank;
  // "higher" builds on "high", which itself builds on "blip", so overrides have to pass through a
  // chain. "fast" refers to a name that sorts after its own, so the base need not come first.
  const auto defs = nlohmann::json::parse(std::string(R"({"blip": )") + kBlip + R"(,
    "high": {"like": "blip", "frequency": 1760},
    "higher": {"like": "high", "decay": 0.2},
    "fast": {"like": "tune", "tempo": 300}, "tune": )" +
                                          kTune + "}");
  ASSERT_TRUE(bank.LoadDefinitions(defs, "inline"));
  // Sustain comes from "blip" and only decay is replaced: 0.001 + 0.05 + 0.2 = 0.251 s.
  EXPECT_NEAR(bank.Get("higher")->Seconds(), 0.251, 0.001);
  EXPECT_NE(bank.Get("high")->samples, bank.Get("blip")->samples);
  // Only the frequency differs, so the length in samples has to stay the same while the samples
  // change.
  EXPECT_EQ(bank.Get("high")->samples.size(), bank.Get("blip")->samples.size());
  EXPECT_LT(bank.Get("fast")->Seconds(), bank.Get("tune")->Seconds());
}

TEST_F(SoundBankTest, BadDefinitionsAreLoggedWithFileAndClipAndLeftOut) {
  struct Case {
    const char* what;
    const char* definition;
    const char* expected;
  };
  const Case cases[] = {
      {"wrong type", R"({"decay": "slow"})", "'decay' must be a number"},
      {"unknown key", R"({"sustian": 0.1})", "'sustian' is not a known field"},
      {"song error",
       R"({"type": "music", "tempo": 120, "instruments": {"a": {}}, "channels": {"c": {"instrument": "a"}},
                         "patterns": {"p": "C4"}, "order": [{"c": "p"}]})",
       "not a whole number of 16-step bars"},
      {"missing base", R"({"like": "nothing"})", "'like' names 'nothing', which is not defined"},
      {"self reference", R"({"like": "bad"})", "loop back to 'bad'"},
      {"not an object", R"(12)", "must be a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round overwrites the one file with a good clip next to the bad one. That way it can be
    // seen that a bad definition is dropped alone and does not take the rest of its file with it.
    Write("effects.json", std::string(R"({"good": )") + kBlip + R"(, "bad": )" + c.definition + "}");
    LogCapture log;
    SoundBank bank;
    // Loading a folder still succeeds when one clip in it is rejected; the log is what tells of
    // the mistake.
    EXPECT_TRUE(bank.LoadFolder(dir_));
    EXPECT_TRUE(log.HasError("Sound clip 'bad' in")) << log.Errors();
    EXPECT_TRUE(log.HasError("effects.json")) << log.Errors();
    EXPECT_TRUE(log.HasError(c.expected)) << log.Errors();
    EXPECT_EQ(bank.Get("bad"), nullptr);
    EXPECT_NE(bank.Get("good"), nullptr);
  }
}

TEST_F(SoundBankTest, FolderLoadingSurvivesBrokenFilesAndReportsDuplicates) {
  // "echo" builds on a clip from b.json, so bases can only be resolved after the whole folder has
  // been read.
  Write("a.json", std::string(R"({"blip": )") + kBlip + R"(, "echo": {"like": "later"}})");
  Write("b.json", std::string(R"({"later": )") + kBlip + R"(, "blip": )" + kBlip + "}");
  Write("c.json", R"({"broken": )");
  Write("notes.txt", "not a sound file");
  LogCapture log;
  SoundBank bank;
  EXPECT_TRUE(bank.LoadFolder(dir_));
  // The broken c.json adds nothing, and the double "blip" appears once.
  EXPECT_EQ(bank.Names(), (std::vector<std::string>{"blip", "echo", "later"}));
  EXPECT_TRUE(log.HasError("c.json is not valid JSON")) << log.Errors();
  // The complaint names b.json as the second place, so this relies on a.json being loaded before
  // it.
  EXPECT_TRUE(log.HasError("Sound clip 'blip' in " + (dir_ / "b.json").string() + ": is already defined in"))
      << log.Errors();

  LogCapture missing;
  SoundBank none;
  EXPECT_FALSE(none.LoadFolder(dir_ / "nowhere"));
  EXPECT_TRUE(missing.HasError("nowhere"));
}

TEST_F(SoundBankTest, ClipNamesMustBeSafeFileNames) {
  LogCapture log;
  SoundBank bank;
  // The name turns into a file name on export, where "../up" would lead out of the target folder.
  // Here the rejected clip makes the call return false, unlike a folder load that still holds
  // other clips.
  EXPECT_FALSE(
      bank.LoadDefinitions(nlohmann::json::parse(std::string(R"({"../up": )") + kBlip + "}"), "inline"));
  EXPECT_TRUE(log.HasError("Sound clip '../up' in inline: a clip name may only use"));
  EXPECT_TRUE(bank.Names().empty());
}

TEST_F(SoundBankTest, ConcurrentRequestsShareOneRendering) {
  SoundBank bank;
  ASSERT_TRUE(bank.LoadDefinitions(
      nlohmann::json::parse(std::string(R"({"tune": )") + kTune + R"(, "blip": )" + kBlip + "}"), "inline"));
  std::vector<const Pcm*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes only its own element of a vector that no longer grows, so no lock is
    // needed. The index is captured by value because the loop changes it while threads are
    // starting.
    threads.emplace_back([&, i] { seen[i] = bank.Get(i % 2 == 0 ? "tune" : "blip"); });
  }
  // Joining comes before reading, since the results are only complete and visible to this thread
  // afterwards.
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Even slots asked for "tune" and odd ones for "blip", so each must match slot 0 or slot 1. A
    // clip rendered twice would give two addresses.
    EXPECT_EQ(seen[i], seen[i % 2]);
    EXPECT_FALSE(seen[i]->samples.empty());
  }
}

TEST_F(SoundBankTest, BackgroundRenderMakesEveryClipReadyWithTheSameSamples) {
  const auto defs = nlohmann::json::parse(std::string(R"({"tune": )") + kTune + R"(, "blip": )" + kBlip +
                                          R"(, "high": {"like": "blip", "frequency": 1760}})");
  SoundBank bank;
  ASSERT_TRUE(bank.LoadDefinitions(defs, "inline"));
  EXPECT_EQ(bank.TryGet("tune"), nullptr);  // asking does not render
  // The unknown name must do no harm, and the list does not limit the work: "high" is not on it
  // but has to be ready below.
  bank.RenderInBackground({"tune", "nothing-by-this-name"});
  const Pcm* blip = bank.Get("blip");  // rendered here or waited for, never twice
  // Needed before TryGet, which returns null for a clip that the worker has not finished.
  bank.WaitForBackground();
  // A second bank that never uses the worker gives the samples to compare with.
  SoundBank plain;
  ASSERT_TRUE(plain.LoadDefinitions(defs, "inline"));
  for (const std::string& name : bank.Names()) {
    SCOPED_TRACE(name);
    const Pcm* ready = bank.TryGet(name);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready, bank.Get(name));
    EXPECT_EQ(ready->samples, plain.Get(name)->samples);
  }
  EXPECT_EQ(blip, bank.TryGet("blip"));
  EXPECT_EQ(bank.TryGet("nothing-by-this-name"), nullptr);
}

TEST_F(SoundBankTest, LoadingMoreWaitsForTheWorkerAndALaterRenderPicksUpTheNewClips) {
  SoundBank bank;
  ASSERT_TRUE(bank.LoadDefinitions(nlohmann::json::parse(std::string(R"({"tune": )") + kTune + "}"), "a"));
  bank.RenderInBackground();
  ASSERT_TRUE(bank.LoadDefinitions(nlohmann::json::parse(std::string(R"({"blip": )") + kBlip + "}"), "b"));
  // No wait was asked for here, so "tune" can only be certain to be ready if loading more
  // definitions let the worker finish first.
  EXPECT_NE(bank.TryGet("tune"), nullptr);
  // The new clip was not part of the earlier background run, so it stays unrendered until the next
  // call.
  EXPECT_EQ(bank.TryGet("blip"), nullptr);
  bank.RenderInBackground();
  bank.WaitForBackground();
  EXPECT_NE(bank.TryGet("blip"), nullptr);
}

TEST_F(SoundBankTest, ABankDestroyedMidRenderStopsItsWorker) {
  // Long songs, so the worker is still busy when the bank goes away.
  nlohmann::json defs = nlohmann::json::object();
  for (int i = 0; i < 6; ++i) {
    auto song = nlohmann::json::parse(kTune);
    // Empties the order copied from kTune, so each song ends up with exactly 40 bars.
    song["order"] = nlohmann::json::array();
    // The nested braces become an object, {"lead": "a"}, the same shape as an order entry in
    // kTune.
    for (int k = 0; k < 40; ++k) song["order"].push_back({{"lead", "a"}});
    defs["song" + std::to_string(i)] = song;
  }
  // The bank goes out of scope at the end of each round with no wait before it. There is nothing
  // to assert: a crash or a hang is how this would fail, and three rounds vary the timing.
  for (int round = 0; round < 3; ++round) {
    SoundBank bank;
    ASSERT_TRUE(bank.LoadDefinitions(defs, "inline"));
    bank.RenderInBackground();
  }
}

TEST_F(SoundBankTest, ExportWritesEveryClipAsWav) {
  SoundBank bank;
  ASSERT_TRUE(bank.LoadDefinitions(
      nlohmann::json::parse(std::string(R"({"tune": )") + kTune + R"(, "blip": )" + kBlip + "}"), "inline"));
  // The "out" folder does not exist yet, so the export has to create it.
  ASSERT_TRUE(bank.ExportAll(dir_ / "out"));
  for (const std::string& name : bank.Names()) {
    SCOPED_TRACE(name);
    const auto wav = ReadWav(dir_ / "out" / (name + ".wav"));
    ASSERT_TRUE(wav.has_value());
    // Samples are 16-bit in the bank and in the file, so they must match exactly, without a
    // tolerance.
    EXPECT_EQ(wav->samples, bank.Get(name)->samples);
    EXPECT_EQ(wav->channels, bank.Get(name)->channels);
  }
}

}  // namespace
}  // namespace tw
