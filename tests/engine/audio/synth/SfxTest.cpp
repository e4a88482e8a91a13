/*
 * Renders synthesised sound effects from hand-set or JSON-read parameters and measures the samples
 * that come out. Most checks start from one tone helper, change a parameter or two, and compare
 * pitch, level or length with a value worked out by hand. The pitch checks count zero crossings,
 * so they need a window inside the steady part of the envelope and a synth rate of 44100 Hz, which
 * the counting helper assumes. The later checks cover the JSON readers, whose error texts are
 * matched by substring, and clips that mix several delayed layers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/synth/Sfx.h"
#include "tests/engine/audio/synth/SignalStats.h"

namespace tw {
namespace {

using test::CrossingFrequency;

// The hold runs from 0.01 s to 0.51 s, and the decay is over at 0.56 s. Measurements that need a
// steady level have to stay inside that hold, so shortening these times would break windows used
// further down.
SfxParams Tone(Wave wave, float hz) {
  SfxParams p;
  p.wave = wave;
  p.startFrequency = hz;
  p.attack = 0.01f;
  p.sustain = 0.5f;
  p.decay = 0.05f;
  return p;
}

// Truncates to a whole sample, so 0.001 s gives 44 at 44100 Hz, not 44.1.
std::size_t At(double seconds) { return static_cast<std::size_t>(seconds * kSynthSampleRate); }

// The sound must last at least until `to`, since subspan does no bounds check.
double RmsBetween(const std::vector<float>& s, double from, double to) {
  return test::Rms<float>(std::span<const float>(s).subspan(At(from), At(to) - At(from)));
}

TEST(Sfx, EveryWavePlaysItsPitch) {
  struct Case {
    Wave wave;
    float hz;
  };
  // Noise is left out because it has no steady pitch to count. The window of 0.05 to 0.45 s keeps
  // clear of attack and decay.
  for (const Case c : {Case{Wave::Square, 440.0f}, Case{Wave::Saw, 220.0f}, Case{Wave::Sine, 1000.0f},
                       Case{Wave::Triangle, 330.0f}, Case{Wave::Square, 3520.0f}}) {
    SCOPED_TRACE(static_cast<int>(c.wave));
    const auto s = RenderSfx(Tone(c.wave, c.hz));
    EXPECT_NEAR(CrossingFrequency(s, At(0.05), At(0.45)), c.hz, c.hz * 0.01);
  }
}

TEST(Sfx, LengthFollowsTheEnvelopeAndBothEndsAreSilent) {
  SfxParams p = Tone(Wave::Square, 500.0f);
  p.attack = 0.0f;  // played as 1 ms
  p.sustain = 0.2f;
  p.decay = 0.3f;
  const auto s = RenderSfx(p);
  // Each stage is cut to whole samples on its own before adding: 44 + 8820 + 13230 = 22094
  // samples.
  EXPECT_EQ(s.size(), At(0.001) + At(0.2) + At(0.3));
  EXPECT_LT(std::fabs(s.front()), 0.01f);
  EXPECT_EQ(s.back(), 0.0f);
  EXPECT_NEAR(SfxDuration(p), 0.501f, 1e-5f);
}

TEST(Sfx, PunchLiftsTheStartOfTheHold) {
  SfxParams p = Tone(Wave::Sine, 200.0f);
  p.volume = 0.4f;
  p.punch = 0.5f;
  const auto s = RenderSfx(p);
  // Starts 1 ms after the attack ends, when nearly the full punch is still there: 0.4 * (1 + 0.5)
  // = 0.6. The 20 ms window holds four periods of 200 Hz, so a true peak falls inside it.
  const std::span<const float> early(s.data() + At(0.011), At(0.02));
  // Centred on 0.46 s, which is 0.45 s into the 0.5 s hold. A punch that falls evenly to nothing
  // over the hold has a tenth left there, so the factor is 1 + 0.5 * 0.1 = 1.05.
  const std::span<const float> late(s.data() + At(0.45), At(0.02));
  EXPECT_NEAR(test::Peak(early), 0.4 * 1.5, 0.03);
  EXPECT_NEAR(test::Peak(late), 0.4 * 1.05, 0.03);
}

TEST(Sfx, SlideAndDeltaSlideBendThePitch) {
  SfxParams p = Tone(Wave::Sine, 200.0f);
  p.sustain = 1.0f;
  p.slide = 1.0f;  // one octave per second
  auto s = RenderSfx(p);
  // The pitch moves during the window, so the expected value is the one at its middle: 0.025 s at
  // one octave per second gives 200 * 2^0.025, about 203.5 Hz.
  EXPECT_NEAR(CrossingFrequency(s, At(0.0), At(0.05)), 200.0 * std::exp2(0.025), 6.0);
  EXPECT_NEAR(CrossingFrequency(s, At(1.0), At(1.05)), 400.0 * std::exp2(0.015), 10.0);

  p.slide = 0.0f;
  // The slide itself grows by 2 octaves per second each second, and summing 2t over time gives
  // t^2. At one second that is one octave, 200 to 400 Hz, which is why the window is centred
  // there.
  p.deltaSlide = 2.0f;  // octaves = t^2
  s = RenderSfx(p);
  EXPECT_NEAR(CrossingFrequency(s, At(0.98), At(1.02)), 400.0, 12.0);
}

TEST(Sfx, ArpeggioJumpsAtItsTimes) {
  SfxParams p = Tone(Wave::Square, 300.0f);
  // Both steps count from the start frequency, not from the step before: 7 semitones over 300 Hz
  // is about 449.5 Hz, while stacking them would give about 899 Hz. The windows below stop short
  // of each jump, as a mix of two pitches would spoil the count.
  p.arpeggio = {{0.1f, 12.0f}, {0.3f, 7.0f}};
  const auto s = RenderSfx(p);
  EXPECT_NEAR(CrossingFrequency(s, At(0.02), At(0.09)), 300.0, 3.0);
  EXPECT_NEAR(CrossingFrequency(s, At(0.12), At(0.29)), 600.0, 6.0);
  EXPECT_NEAR(CrossingFrequency(s, At(0.32), At(0.5)), 300.0 * std::exp2(7.0 / 12.0), 5.0);
}

TEST(Sfx, RepeatRestartsThePitchSweep) {
  SfxParams p = Tone(Wave::Sine, 400.0f);
  p.slide = -8.0f;
  p.repeat = 0.1f;
  const auto s = RenderSfx(p);
  const double first = CrossingFrequency(s, At(0.01), At(0.04));
  // Two repeats of 0.1 s after the first window, so the sweep is at the same point again. Without
  // the restart the pitch would be 1.6 octaves lower.
  EXPECT_NEAR(CrossingFrequency(s, At(0.21), At(0.24)), first, 3.0);
  // Within one repeat the pitch does fall: around 0.0775 s it is near 260 Hz against 348 Hz around
  // 0.025 s, a ratio of about 0.75.
  EXPECT_LT(CrossingFrequency(s, At(0.06), At(0.095)), first * 0.8);
}

TEST(Sfx, MinFrequencyEndsAFallingSoundEarlyWithoutAClick) {
  SfxParams p = Tone(Wave::Square, 800.0f);
  p.sustain = 2.0f;
  p.slide = -2.0f;
  // From 800 to 200 Hz is two octaves, covered at 2 octaves per second. The envelope alone would
  // last 2.06 s, so a length near one second shows that the limit ended the sound.
  p.minFrequency = 200.0f;  // reached after one second
  const auto s = RenderSfx(p);
  EXPECT_NEAR(static_cast<double>(s.size()), static_cast<double>(At(1.0)), 50.0);
  EXPECT_EQ(s.back(), 0.0f);
  // A square wave sits at full level between its flips, so a tiny value just before the final zero
  // means the sound was faded and not cut off.
  EXPECT_LT(std::fabs(s[s.size() - 2]), 0.02f);
}

TEST(Sfx, DutySetsTheShareOfTheHighPart) {
  SfxParams p = Tone(Wave::Square, 100.0f);
  p.duty = 0.25f;
  const auto s = RenderSfx(p);
  int high = 0;
  // 0.3 s holds 30 whole periods of 100 Hz, so no part period skews the share.
  const std::span<const float> mid(s.data() + At(0.1), At(0.3));
  const float top = static_cast<float>(test::Peak(mid));
  // Half of the peak separates the high part from the low one without assuming the output volume.
  for (float v : mid) high += v > 0.5f * top ? 1 : 0;
  EXPECT_NEAR(high / static_cast<double>(mid.size()), 0.25, 0.02);
}

TEST(Sfx, PhaserHalfAPeriodLateCancelsAPureTone) {
  SfxParams p = Tone(Wave::Sine, 500.0f);
  const double dry = RmsBetween(RenderSfx(p), 0.05, 0.35);
  // The offset is in milliseconds: a 500 Hz period lasts 2 ms, so a copy 1 ms late is the tone
  // upside down and the sum is close to zero. Measuring from 0.05 s skips the first millisecond,
  // where no delayed copy exists yet.
  p.phaserOffset = 1.0f;  // half of a 500 Hz period
  const double wet = RmsBetween(RenderSfx(p), 0.05, 0.35);
  EXPECT_LT(wet, dry * 0.05);
}

TEST(Sfx, LowPassDullsAndHighPassThins) {
  // Mean step between samples is a cheap measure of high-frequency content.
  auto roughness = [](const std::vector<float>& s) {
    double sum = 0.0, level = 0.0;
    // Begins one sample late because the body reads s[i - 1].
    for (std::size_t i = At(0.05) + 1; i < At(0.4); ++i) {
      sum += std::fabs(s[i] - s[i - 1]);
      level += std::fabs(s[i]);
    }
    // Dividing by the level cancels loudness. Otherwise a filter that only made the noise quieter
    // would pass as one that dulls it.
    return sum / level;
  };
  SfxParams noise = Tone(Wave::Noise, 20000.0f);
  const double open = roughness(RenderSfx(noise));
  noise.lowPass = 500.0f;
  EXPECT_LT(roughness(RenderSfx(noise)), open * 0.2);

  SfxParams low = Tone(Wave::Sine, 100.0f);
  const double before = RmsBetween(RenderSfx(low), 0.05, 0.35);
  low.highPass = 3000.0f;
  EXPECT_LT(RmsBetween(RenderSfx(low), 0.05, 0.35), before * 0.02);
}

TEST(Sfx, SameParametersGiveTheSameSamplesAndTheSeedPicksTheNoise) {
  SfxParams p = Tone(Wave::Noise, 3000.0f);
  p.seed = 7;
  // Compares whole sample vectors from two separate renders, so any state carried over from one
  // call to the next would show up here.
  EXPECT_EQ(RenderSfx(p), RenderSfx(p));
  SfxParams other = p;
  other.seed = 8;
  EXPECT_NE(RenderSfx(p), RenderSfx(other));
}

TEST(Sfx, ReadsEveryParameterFromJson) {
  const auto json = nlohmann::json::parse(R"({
    "wave": "triangle", "attack": 0.01, "sustain": 0.2, "punch": 0.3, "decay": 0.4, "decayCurve": 2,
    "frequency": "A5", "minFrequency": 100, "slide": -1.5, "deltaSlide": 0.5,
    "vibratoDepth": 0.5, "vibratoSpeed": 6, "arpeggio": [{"time": 0.05, "semitones": 7}],
    "duty": 0.3, "dutySweep": 0.1, "repeat": 0.25, "phaserOffset": 2, "phaserSweep": -1,
    "lowPass": 3000, "lowPassSweep": -2, "resonance": 0.4, "highPass": 80, "highPassSweep": 1,
    "volume": 0.6, "seed": 42})");
  SfxParams p;
  std::string error;
  // Success also proves that each key above is known, because an unknown key makes the reader
  // fail.
  ASSERT_TRUE(ReadSfxParams(json, p, error)) << error;
  EXPECT_EQ(p.wave, Wave::Triangle);
  // A note name is turned into hertz: A4 is 440, so A5 is 880.
  EXPECT_FLOAT_EQ(p.startFrequency, 880.0f);
  EXPECT_FLOAT_EQ(p.decayCurve, 2.0f);
  EXPECT_FLOAT_EQ(p.minFrequency, 100.0f);
  EXPECT_FLOAT_EQ(p.deltaSlide, 0.5f);
  ASSERT_EQ(p.arpeggio.size(), 1u);
  EXPECT_FLOAT_EQ(p.arpeggio[0].semitones, 7.0f);
  EXPECT_FLOAT_EQ(p.phaserSweep, -1.0f);
  EXPECT_FLOAT_EQ(p.lowPassSweep, -2.0f);
  EXPECT_FLOAT_EQ(p.highPassSweep, 1.0f);
  EXPECT_FLOAT_EQ(p.volume, 0.6f);
  EXPECT_EQ(p.seed, 42u);
}

TEST(Sfx, JsonMistakesAreNamedField) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // The texts must be valid JSON, since parse throws on bad syntax before the reader is reached.
  // Steps are numbered from 1 in the messages.
  const Case cases[] = {
      {R"({"decay": "long"})", "'decay' must be a number"},
      {R"({"volume": 3})", "'volume' = 3 is outside 0 .. 1"},
      {R"({"wave": "sqaure"})", "'wave' = \"sqaure\" is not one of"},
      {R"({"frequncy": 300})", "'frequncy' is not a known field"},
      {R"({"frequency": "H4"})", "'frequency' = \"H4\" is not a note name"},
      {R"({"arpeggio": [{"time": 0.2, "semitones": 3}, {"time": 0.1, "semitones": 5}]})", "sorted by time"},
      {R"({"arpeggio": [{"time": 0.2, "semi": 3}]})", "arpeggio step 1: 'semi' is not a known field"},
      {R"([1, 2])", "must be a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    SfxParams p;
    std::string error;
    EXPECT_FALSE(ReadSfxParams(nlohmann::json::parse(c.json), p, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(Sfx, ClipLayersStartAtTheirDelayAndThePeakIsNormalised) {
  const auto json = nlohmann::json::parse(R"({"peak": -6, "layers": [
    {"wave": "sine", "frequency": 400, "sustain": 0.05, "decay": 0.0},
    {"wave": "sine", "frequency": 800, "sustain": 0.05, "decay": 0.0, "delay": 0.2, "gain": 0.5}]})");
  SfxClip clip;
  std::string error;
  ASSERT_TRUE(ReadSfxClip(json, clip, error)) << error;
  const Pcm pcm = RenderSfxClip(clip);
  EXPECT_EQ(pcm.channels, 1);
  EXPECT_FALSE(pcm.loop);
  // The second layer ends last: 0.2 s delay, 1 ms attack and 0.05 s sustain make 0.251 s.
  EXPECT_NEAR(static_cast<double>(pcm.Frames()), At(0.251), 3.0);
  // The peak is given in decibels below full scale: 10^(-6/20) is about 0.501, so the loudest
  // sample is near 16422.
  EXPECT_NEAR(test::Peak<int16_t>(pcm.samples), 32767 * std::pow(10.0, -6.0 / 20.0), 40.0);
  // Silence between the two voices, then the second one at half the level of the first.
  const std::span<const int16_t> gap(pcm.samples.data() + At(0.06), At(0.13));
  EXPECT_EQ(test::Peak(gap), 0.0);
  const std::span<const int16_t> first(pcm.samples.data(), At(0.05));
  const std::span<const int16_t> second(pcm.samples.data() + At(0.2), At(0.05));
  EXPECT_NEAR(test::Peak(second) / test::Peak(first), 0.5, 0.02);
}

TEST(Sfx, ClipTransposeMovesEveryVoice) {
  SfxClip clip;
  std::string error;
  ASSERT_TRUE(ReadSfxClip(nlohmann::json::parse(R"({"transpose": 12, "layers": [
    {"wave": "sine", "frequency": 300, "sustain": 0.3},
    {"wave": "sine", "frequency": 200, "sustain": 0.3, "delay": 0.5}]})"),
                          clip, error))
      << error;
  const Pcm pcm = RenderSfxClip(clip);
  // The crossing counter takes floats but looks only at signs, so the int16 values need no
  // scaling.
  std::vector<float> s(pcm.samples.begin(), pcm.samples.end());
  EXPECT_NEAR(CrossingFrequency(s, At(0.05), At(0.25)), 600.0, 3.0);
  // The second layer starts at 0.5 s, and 12 semitones double its 200 Hz.
  EXPECT_NEAR(CrossingFrequency(s, At(0.55), At(0.75)), 400.0, 3.0);
}

TEST(Sfx, ClipReportsMistakesInsideLayers) {
  SfxClip clip;
  std::string error;
  EXPECT_FALSE(
      ReadSfxClip(nlohmann::json::parse(R"({"layers": [{"wave": "sine"}, {"delay": -1}]})"), clip, error));
  // Layers count from 1 in the message. The first one is accepted, so the error has to point at
  // the second.
  EXPECT_NE(error.find("layer 2: 'delay' = -1 is outside"), std::string::npos) << error;
  EXPECT_FALSE(ReadSfxClip(nlohmann::json::parse(R"({"layers": []})"), clip, error));
  EXPECT_NE(error.find("'layers' must be a non-empty list"), std::string::npos) << error;
}

}  // namespace
}  // namespace tw
