// Checks the game's own clip definitions in assets/sound: every clip the game asks for exists,
// renders audibly without clipping, and the music loops as it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/synth/SoundBank.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/synth/SignalStats.h"
#include "tests/CaseName.h"

namespace tw {
namespace {

// Sets which clips are treated as music: they are required, left out of the effect limits, and run
// through the loop checks. A song missing here would be held to the limits for effects, 6 seconds
// at most.
const char* const kMusic[] = {"titlescreen", "stage1", "stage2", "stage3"};

// Builds 67 names: 13 single effects, 6 hits, 8 notes, 18 weapons in two forms each, and the 4
// songs. The numbered clips count from 1.
std::vector<std::string> RequiredClips() {
  std::vector<std::string> names = {"Click",          "upgradebutton", "coin",     "item", "space_warp",
                                    "GemsChest_Open", "levelup",       "Success",  "dead", "gothit",
                                    "firework1",      "firework2",     "firework3"};
  for (int i = 1; i <= 6; ++i) names.push_back("hit" + std::to_string(i));
  for (int i = 1; i <= 8; ++i) names.push_back("note" + std::to_string(i));
  for (const char* kind : {"Whip", "CircleLightning", "Dagger", "Sickle", "Scythe", "ButterflyBlade",
                           "MusicNote", "Bomb", "WoodenCross", "XCross", "GoldenStar", "Lightning", "Tornado",
                           "Eyes", "FireBoomerang", "ReflectingSpear", "ShotGun", "FairyExplosion"}) {
    names.push_back(std::string("weapon_") + kind);
    names.push_back(std::string("weapon_") + kind + "_Ult");
  }
  for (const char* m : kMusic) names.push_back(m);
  return names;
}

// Loads the bank once per test process and insists that the data loads without a complaint.
const SoundBank& GameBank() {
  // Set up on the first call and shared by the tests in this process, so clips already rendered
  // are not rendered again. The checks inside are EXPECT because ASSERT can only be used in
  // functions that return void. A load problem is reported by whichever test asks for the bank
  // first. The bank is never deleted, so references to it stay valid until the process ends.
  static const SoundBank* bank = [] {
    auto* b = new SoundBank;
    LogCapture log;
    EXPECT_TRUE(b->LoadFolder(std::string(TW_ASSET_DIR) + "/sound"));
    EXPECT_EQ(log.Errors(), "");
    return b;
  }();
  return *bank;
}

TEST(SoundAssets, EveryClipTheGameAsksForIsDefined) {
  const auto names = GameBank().Names();
  for (const std::string& required : RequiredClips()) {
    // The binary search needs Names() to be sorted. An unsorted list could hide a clip that is
    // there.
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), required)) << required;
  }
}

TEST(SoundAssets, EveryEffectIsAudibleUnclippedAndShort) {
  const SoundBank& bank = GameBank();
  for (const std::string& name : bank.Names()) {
    if (std::find(std::begin(kMusic), std::end(kMusic), name) != std::end(kMusic)) continue;
    SCOPED_TRACE(name);
    const Pcm* pcm = bank.Get(name);
    ASSERT_NE(pcm, nullptr);
    EXPECT_FALSE(pcm->loop);
    EXPECT_EQ(pcm->sampleRate, 44100);
    // Scaled by 32767, so 0.03 means 3 % of full scale. The template type is spelled out because
    // it can't be deduced from a vector.
    EXPECT_GT(test::Rms<int16_t>(pcm->samples, 32767.0), 0.03);
    EXPECT_LE(test::Peak<int16_t>(pcm->samples), 32767.0 * 0.95);
    EXPECT_LE(test::LongestClipRun(pcm->samples, pcm->channels), 0);
    EXPECT_LE(pcm->Seconds(), 6.0);
    // Starts and ends quietly, so no effect clicks as it is started or cut.
    EXPECT_LT(std::abs(pcm->samples.front()), 1000);
    // Tighter than the limit at the start: 100 is about 0.3 % of full scale, 1000 about 3 %.
    EXPECT_LT(std::abs(pcm->samples.back()), 100);
  }
}

TEST(SoundAssets, TheMostFrequentSoundsStayShortAndSoft) {
  const SoundBank& bank = GameBank();
  // Held to a stricter peak than other effects, 0.45 against 0.95 of full scale, which is about
  // 14745.
  std::vector<std::string> frequent = {"coin", "item", "weapon_Dagger", "weapon_MusicNote"};
  for (int i = 1; i <= 6; ++i) frequent.push_back("hit" + std::to_string(i));
  for (const std::string& name : frequent) {
    SCOPED_TRACE(name);
    const Pcm* pcm = bank.Get(name);
    ASSERT_NE(pcm, nullptr);
    EXPECT_LE(pcm->Seconds(), 0.3);
    EXPECT_LE(test::Peak<int16_t>(pcm->samples), 32767.0 * 0.45);
  }
}

// Fundamental of a tone by autocorrelation over its first 100 ms, refined between lags.
double Pitch(const Pcm& pcm) {
  // 100 ms at 44100 Hz. The clip must be mono and hold at least this many samples, as the loops
  // index it without checking.
  const std::size_t n = 4410;
  std::vector<double> r(401, 0.0);
  // One lag wider at each end than the search below, so that the best lag has a computed neighbour
  // on both sides.
  for (std::size_t lag = 19; lag <= 400; ++lag) {
    for (std::size_t i = 0; i + lag < n; ++i)
      r[lag] += static_cast<double>(pcm.samples[i]) * pcm.samples[i + lag];
  }
  std::size_t best = 20;
  // Lags 20 to 399 cover about 2205 Hz down to 110 Hz. A strict comparison keeps the shorter lag
  // on a tie, and longer lags add up fewer products, which both favour the fundamental over its
  // multiples.
  for (std::size_t lag = 20; lag < 400; ++lag) {
    if (r[lag] > r[best]) best = lag;
  }
  const double denom = r[best - 1] - 2.0 * r[best] + r[best + 1];
  // Puts a parabola through the best lag and its neighbours and takes its top. Whole lags are too
  // coarse here: near 1046 Hz the lag is about 42.1, and half a lag off is already over 1 %. A
  // flat top gives no shift, which also avoids dividing by zero.
  const double shift = denom != 0.0 ? 0.5 * (r[best - 1] - r[best + 1]) / denom : 0.0;
  return 44100.0 / (static_cast<double>(best) + shift);
}

TEST(SoundAssets, TheEightNotesClimbAScale) {
  const SoundBank& bank = GameBank();
  // Steps of a major scale above the first note, ending an octave up.
  const int semitones[] = {0, 2, 4, 5, 7, 9, 11, 12};
  const double c5 = Pitch(*bank.Get("note1"));
  EXPECT_NEAR(c5, 523.25, 6.0);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    // Compares ratios to note1, so a small overall detuning does not fail each note: note5 should
    // be 2^(7/12), about 1.498 times as high.
    EXPECT_NEAR(Pitch(*bank.Get("note" + std::to_string(i + 1))) / c5, std::exp2(semitones[i] / 12.0), 0.01);
  }
}

TEST(SoundAssets, WeaponsAndTheirUltFormsSoundDifferent) {
  const SoundBank& bank = GameBank();
  for (const std::string& name : bank.Names()) {
    // Only base forms pass, and each is paired with its partner by adding _Ult, so every base
    // weapon needs that partner in the bank.
    if (name.rfind("weapon_", 0) != 0 || name.ends_with("_Ult")) continue;
    SCOPED_TRACE(name);
    EXPECT_NE(bank.Get(name)->samples, bank.Get(name + "_Ult")->samples);
  }
}

TEST(SoundAssets, LoadingTwiceRendersTheSameSamples) {
  SoundBank again;
  ASSERT_TRUE(again.LoadFolder(std::string(TW_ASSET_DIR) + "/sound"));
  for (const char* name : {"coin", "hit3", "weapon_Bomb_Ult", "firework2", "Success"}) {
    SCOPED_TRACE(name);
    // The two banks render separately, so the samples are compared and not the pointers.
    EXPECT_EQ(again.Get(name)->samples, GameBank().Get(name)->samples);
  }
}

class MusicTrack : public ::testing::TestWithParam<const char*> {};

TEST_P(MusicTrack, LoopsSeamlesslyForAMinuteOrMore) {
  const Pcm* pcm = GameBank().Get(GetParam());
  ASSERT_NE(pcm, nullptr);
  EXPECT_TRUE(pcm->loop);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_GE(pcm->Seconds(), 60.0);
  EXPECT_GT(test::Rms<int16_t>(pcm->samples, 32767.0), 0.05);
  EXPECT_LE(test::Peak<int16_t>(pcm->samples), 32767.0 * 0.9);
  EXPECT_EQ(test::LongestClipRun(pcm->samples, 2), 0);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    // The jump from the last frame to the first may be no larger than a step the music makes
    // anyway. With 1000 steps the quantile picks sorted index 950, so only the largest few percent
    // lie above it. Each channel is checked alone, as their values alternate in memory.
    EXPECT_LE(test::SeamStep(pcm->samples, 2, c), test::StepQuantile(pcm->samples, 2, c, 0.05));
  }
  // No stretch of a second is silent: the music never drops out mid-loop.
  const std::size_t second = 2 * 44100;
  // Moves in whole seconds of interleaved stereo, 88200 values each. A remainder shorter than a
  // second at the end is not looked at.
  for (std::size_t start = 0; start + second <= pcm->samples.size(); start += second) {
    EXPECT_GT(test::Rms<int16_t>(std::span<const int16_t>(pcm->samples).subspan(start, second), 32767.0),
              0.01)
        << "at " << start / second << " s";
  }
}

// Makes one test per song, with the song as part of the test name. These suffixes must differ from
// each other.
INSTANTIATE_TEST_SUITE_P(Game, MusicTrack, ::testing::ValuesIn(kMusic),
                         [](const auto& info) { return test::CaseName(info.param); });

}  // namespace
}  // namespace tw
