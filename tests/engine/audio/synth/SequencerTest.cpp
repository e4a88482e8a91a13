/*
 * Feeds small songs written as JSON through `ReadSong`, which turns pattern text into timed note
 * events, and `RenderSong`, which turns those events into samples. Timing, pitch and velocity are
 * checked on the compiled events, where they are exact; looping, ringing out and loudness are
 * checked on the rendered sound. `SineSong` supplies a valid song that tests alter before
 * compiling, and the last test breaks it in many ways to check the error messages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/synth/Sequencer.h"
#include "tests/engine/audio/synth/SignalStats.h"

namespace tw {
namespace {

// A one-channel sine song at 120 BPM (5513 frames a sixteenth) around the given patterns.
nlohmann::json SineSong(nlohmann::json patterns, nlohmann::json order) {
  // The nested braces become JSON objects where each inner pair starts with a string, and arrays
  // otherwise. That is why the callers' `order` needs one more level of braces than `patterns`: it
  // is an array of rows, each an object from channel to pattern.
  return {{"type", "music"},
          {"tempo", 120},
          {"stereo", false},
          {"instruments",
           {{"tone",
             {{"wave", "sine"}, {"attack", 0.002}, {"decay", 0.1}, {"sustain", 1.0}, {"release", 0.01}}}}},
          {"channels", {{"lead", {{"instrument", "tone"}}}}},
          {"patterns", std::move(patterns)},
          {"order", std::move(order)}};
}

Song Compile(const nlohmann::json& json) {
  Song song;
  std::string error;
  // A non-fatal check, so the caller goes on with whatever song was read and the error text is
  // shown beside the failure.
  EXPECT_TRUE(ReadSong(json, song, error)) << error;
  return song;
}

std::vector<float> Channel0(const Pcm& pcm) {
  std::vector<float> out;
  // Samples of the channels are interleaved, so stepping by the channel count picks the first
  // channel; dividing by 32767 brings it to the range -1 to 1.
  for (std::size_t i = 0; i < pcm.samples.size(); i += static_cast<std::size_t>(pcm.channels)) {
    out.push_back(pcm.samples[i] / 32767.0f);
  }
  return out;
}

TEST(Sequencer, StepsAreWholeFramesAndTheSongIsWholeBars) {
  const Song song =
      Compile(SineSong({{"a", "A4 . . . . . . . . . . . . . . ."}}, {{{"lead", "a"}}, {{"lead", "a"}}}));
  // A sixteenth at 120 BPM lasts 0.125 s, which is 5512.5 frames at 44100 Hz. Rounding the step
  // once to 5513 keeps later starts exact multiples of it, with no drift.
  EXPECT_EQ(song.framesPerStep, 5513);
  EXPECT_EQ(song.bars, 2);
  EXPECT_EQ(song.lengthFrames, 2 * 16 * 5513);
  ASSERT_EQ(song.events.size(), 2u);
  EXPECT_EQ(song.events[1].start, 16 * 5513);
  EXPECT_EQ(song.events[0].gate, 5513);

  const Pcm pcm = RenderSong(song);
  EXPECT_EQ(pcm.Frames(), static_cast<std::size_t>(song.lengthFrames));
  EXPECT_TRUE(pcm.loop);
  const auto s = Channel0(pcm);
  // The window runs from step 3 up to step 15. The note ends after step 0 and its 0.01 s release
  // fades within step 1, so the silence must be exact.
  EXPECT_NEAR(test::CrossingFrequency(s, 300, 5000), 440.0, 2.0);
  // The note's release is over long before the next bar starts.
  EXPECT_EQ(test::Peak(std::span<const float>(s).subspan(3 * 5513, 12 * 5513)), 0.0);
}

TEST(Sequencer, HoldsLengthsChordsAndRests) {
  const Song song = Compile(SineSong({{"a", "C4:4 . D4 - - E4+G4@0.5 . . . C5:2 - F4"}}, {{{"lead", "a"}}}));
  struct Expect {
    int64_t startStep;
    int64_t steps;
    int midiFromC4;
    float velocity;
  };
  // Traced by steps: C4 fills 0 to 3, 4 is a rest, D4 starts at 5 and two holds make it 3 long.
  // The chord at 8 gives two events that share the velocity 0.5. After three rests C5 starts at
  // 12, its length of 2 grown to 3 by a hold, and F4 takes 15.
  const Expect expected[] = {{0, 4, 0, 1.0f}, {5, 3, 2, 1.0f},   {8, 1, 4, 0.5f},
                             {8, 1, 7, 0.5f}, {12, 3, 12, 1.0f}, {15, 1, 5, 1.0f}};
  ASSERT_EQ(song.events.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const SongEvent& e = song.events[i];
    EXPECT_EQ(e.start, expected[i].startStep * song.framesPerStep);
    EXPECT_EQ(e.gate, expected[i].steps * song.framesPerStep);
    EXPECT_NEAR(e.frequency, 261.6256 * std::exp2(expected[i].midiFromC4 / 12.0), 0.01);
    EXPECT_FLOAT_EQ(e.velocity, expected[i].velocity);
  }
}

TEST(Sequencer, ShortPatternsRepeatToFillTheRowAndTransposeAddsUp) {
  // The row is as long as its longest pattern, two bars or 32 steps, so the 4-step beat is
  // repeated 8 times.
  auto json = SineSong({{"long", "C4:16 | C4:16"}, {"beat", "A4 . . ."}},
                       {{{"lead", {{"pattern", "beat"}, {"transpose", 3}}}, {"bass", "long"}}});
  json["instruments"]["low"] = {{"wave", "square"}, {"octave", -1}};
  json["channels"]["bass"] = {{"instrument", "low"}, {"transpose", -2}};
  const Song song = Compile(json);
  int beats = 0;
  for (const SongEvent& e : song.events) {
    if (song.instruments[static_cast<std::size_t>(e.instrument)].name == "tone") {
      ++beats;
      EXPECT_NEAR(e.frequency, 440.0 * std::exp2(3.0 / 12.0), 0.01);
    } else {
      // The channel lowers C4 by 2 semitones and the instrument by a further octave, hence the
      // halving: about 116.54 Hz.
      EXPECT_NEAR(e.frequency, 261.6256 * std::exp2(-2.0 / 12.0) / 2.0, 0.01);
    }
  }
  EXPECT_EQ(beats, 8);
  EXPECT_EQ(song.bars, 2);
}

TEST(Sequencer, HoldCarriesANoteIntoTheNextRow) {
  const Song song = Compile(SineSong({{"a", "C4:16"}, {"b", "- - - - . . . . . . . . . . . ."}},
                                     {{{"lead", "a"}}, {{"lead", "b"}}}));
  ASSERT_EQ(song.events.size(), 1u);
  // Holds at the start of a row lengthen the note that is still open from the row before: 16 + 4 =
  // 20 steps, and no second event.
  EXPECT_EQ(song.events[0].gate, 20 * song.framesPerStep);
}

TEST(Sequencer, IncludesRepeatAndTransposeOtherPatterns) {
  // `*2` repeats an include and `^12` shifts it by semitones. The riff is two notes, `bar` plays
  // it twice to fill 16 steps, and the second bar plays it an octave up and then an octave down.
  const Song song = Compile(SineSong(
      {{"riff", "A4:4 E5:4"}, {"bar", "=riff*2"}, {"a", "=bar | =riff^12 =riff^-12 |"}}, {{{"lead", "a"}}}));
  const double expected[] = {440.0, 659.26, 440.0, 659.26, 880.0, 1318.51, 220.0, 329.63};
  ASSERT_EQ(song.events.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_NEAR(song.events[i].frequency, expected[i], 0.01) << i;
    // Each note is 4 steps long, so note `i` starts at step 4 * `i`, even across includes.
    EXPECT_EQ(song.events[i].start, static_cast<int64_t>(4 * i) * song.framesPerStep);
  }
}

TEST(Sequencer, SwingDelaysEverySecondStep) {
  auto json = SineSong({{"a", "C4 D4 E4 F4 . . . . . . . . . . . ."}}, {{{"lead", "a"}}});
  json["swing"] = 0.25;
  const Song song = Compile(json);
  const int64_t f = song.framesPerStep;
  // 0.25 * 5513 rounds to 1378. The second note starts at 6891, so the first lasts 6891 frames and
  // the second only 4135; together they still make two plain steps, and the third note is on time.
  const int64_t late = std::llround(0.25 * static_cast<double>(f));
  ASSERT_EQ(song.events.size(), 4u);
  EXPECT_EQ(song.events[0].start, 0);
  EXPECT_EQ(song.events[1].start, f + late);
  EXPECT_EQ(song.events[2].start, 2 * f);
  EXPECT_EQ(song.events[0].gate, f + late);
  EXPECT_EQ(song.events[1].gate, f - late);
}

TEST(Sequencer, KitTokensPlayTheirInstruments) {
  nlohmann::json json = SineSong({{"d", "k . h . s+h . H . k . h . s . h ."}}, {{{"drums", "d"}}});
  json["instruments"]["kick"] = {
      {"sfx", {{"wave", "sine"}, {"frequency", 120}, {"sustain", 0.0}, {"decay", 0.1}}}};
  json["instruments"]["hat"] = {
      {"sfx", {{"wave", "noise"}, {"frequency", 9000}, {"sustain", 0.0}, {"decay", 0.03}}}};
  // Replaces all channels, so `lead` is gone. A kit maps a token either to an instrument's name or
  // to an object that also sets a note or velocity; `h` and `H` share one instrument at different
  // velocities.
  json["channels"] = {{"drums",
                       {{"kit",
                         {{"k", "kick"},
                          {"s", {{"instrument", "tone"}, {"note", "E3"}}},
                          {"h", {{"instrument", "hat"}, {"velocity", 0.4}}},
                          {"H", "hat"}}}}}};
  const Song song = Compile(json);
  // Two kicks, two snares and five hats; `s+h` counts as two events on one step.
  ASSERT_EQ(song.events.size(), 9u);
  int hats = 0;
  for (const SongEvent& e : song.events) {
    const Instrument& in = song.instruments[static_cast<std::size_t>(e.instrument)];
    if (in.name == "hat") {
      ++hats;
      // Step 6 holds the only `H`, which plays at full velocity; the other hats take 0.4 from the
      // kit.
      EXPECT_FLOAT_EQ(e.velocity, e.start == 6 * song.framesPerStep ? 1.0f : 0.4f);
    }
    if (in.name == "tone") {
      EXPECT_NEAR(e.frequency, 164.81, 0.01);
    }
  }
  EXPECT_EQ(hats, 5);
  const Pcm pcm = RenderSong(song);
  EXPECT_GT(test::Rms<int16_t>(pcm.samples, 32767.0), 0.01);
}

TEST(Sequencer, LoopFoldsTheLastNoteIntoTheStartWithoutASeam) {
  // A long release and an echo both ring past the loop point.
  auto json = SineSong({{"a", ". . . . . . . . . . . . C4:4"}}, {{{"lead", "a"}}});
  json["instruments"]["tone"] = {{"wave", "saw"}, {"release", 0.4}, {"lowPass", 2000}, {"echo", 0.5}};
  json["echo"] = {{"steps", 3}, {"feedback", 0.4}, {"level", 0.5}};
  json["stereo"] = true;
  const Pcm pcm = RenderSong(Compile(json));
  ASSERT_TRUE(pcm.loop);
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    // The jump from the last sample to the first is held against the steps found within the same
    // clip, channel by channel, so the limit follows the material.
    EXPECT_LE(test::SeamStep(pcm.samples, 2, c), test::StepQuantile(pcm.samples, 2, c, 0.01));
  }
  // The start of the bar is silent in the score but carries the tail.
  const std::span<const int16_t> start(pcm.samples.data(), 2 * 2000);
  // The note sounds only in steps 12 to 15, so anything heard in the first 2000 frames was carried
  // over from the end.
  EXPECT_GT(test::Rms<int16_t>(start, 32767.0), 0.01);
}

TEST(Sequencer, ASongThatDoesNotLoopRingsOutToSilence) {
  auto json = SineSong({{"a", "C4 E4 G4 C5:13"}}, {{{"lead", "a"}}});
  json["loop"] = false;
  json["instruments"]["tone"]["release"] = 0.5;
  const Song song = Compile(json);
  const Pcm pcm = RenderSong(song);
  EXPECT_FALSE(pcm.loop);
  // The 0.5 s release rings on past the last bar, and the clip stops once it is inaudible.
  EXPECT_GE(pcm.Frames(), static_cast<std::size_t>(song.lengthFrames + 0.4 * kSynthSampleRate));
  // The upper limit leaves 0.02 s beyond the release, so a clip padded with long silence fails
  // too.
  EXPECT_LE(pcm.Frames(), static_cast<std::size_t>(song.lengthFrames + 0.52 * kSynthSampleRate));
  EXPECT_EQ(pcm.samples.back(), 0);
  EXPECT_LT(std::abs(pcm.samples.front()), 200);
  // The peak is expected 1 dB below full scale, about 29204 out of 32767.
  EXPECT_NEAR(test::Peak<int16_t>(pcm.samples), 32767 * std::pow(10.0, -1.0 / 20.0), 40.0);
}

TEST(Sequencer, RenderingIsDeterministic) {
  auto json = SineSong({{"a", "C4 E4 G4 C5 . . . . . . . . . . . ."}}, {{{"lead", "a"}}});
  // Noise, detuned unison voices and vibrato are switched on together, so state left over from one
  // render would show as a difference in the second.
  json["instruments"]["tone"] = {{"wave", "square"},    {"noise", 0.3},    {"unison", 3},   {"detune", 12},
                                 {"vibratoDepth", 0.3}, {"lowPass", 1500}, {"filterEnv", 2}};
  const Song song = Compile(json);
  EXPECT_EQ(RenderSong(song).samples, RenderSong(song).samples);
}

TEST(Sequencer, MistakesAreReportedWithTheirPlace) {
  struct Case {
    const char* what;
    nlohmann::json json;
    const char* expected;
  };
  // Builds a fresh valid song for each case, so one case's change cannot leak into the next and
  // the error comes from that change.
  auto base = [] { return SineSong({{"a", "C4:16"}}, {{{"lead", "a"}}}); };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change, const char* expected) {
    nlohmann::json j = base();
    change(j);
    cases.push_back({what, j, expected});
  };
  add(
      "unknown instrument", [](auto& j) { j["channels"]["lead"]["instrument"] = "flute"; },
      "channel 'lead': instrument 'flute' is not defined");
  add(
      "unknown pattern",
      [](auto& j) {
        j["order"] = {{{"lead", "b"}}};
      },
      "pattern 'b' is not defined");
  // A plain string in the order names a section, while an object maps channels to patterns.
  add(
      "unknown section", [](auto& j) { j["order"] = {"verse"}; }, "section 'verse' is not defined");
  add(
      "unknown channel",
      [](auto& j) {
        j["order"] = {{{"drums", "a"}}};
      },
      "channel 'drums' is not defined");
  add(
      "bad note", [](auto& j) { j["patterns"]["a"] = "C4:8 X9:8"; }, "'X9' is not a note name");
  add(
      "bad bar", [](auto& j) { j["patterns"]["a"] = "C4:15 | C4:16"; }, "has 15 steps where a bar has 16");
  // Alone in its row, this pattern sets the row's length to 12 steps, which is not a whole bar.
  add(
      "partial bars", [](auto& j) { j["patterns"]["a"] = "C4:12"; }, "not a whole number of 16-step bars");
  add(
      "bad length", [](auto& j) { j["patterns"]["a"] = "C4:x"; }, "the length after ':'");
  // Here the row is 16 steps long because of the lead, and 12 steps cannot be repeated to fill it.
  add(
      "uneven row",
      [](auto& j) {
        j["patterns"]["b"] = "C4:12";
        j["patterns"]["a"] = "C4:16";
        j["instruments"]["low"] = {{"wave", "saw"}};
        j["channels"]["bass"] = {{"instrument", "low"}};
        j["order"] = {{{"lead", "a"}, {"bass", "b"}}};
      },
      "does not divide the row's 16 steps");
  // The field is misspelt on purpose: unknown fields must be reported, not ignored.
  add(
      "bad instrument field", [](auto& j) { j["instruments"]["tone"]["sustian"] = 0.5; },
      "instrument 'tone': 'sustian' is not a known field");
  add(
      "bad kit token",
      [](auto& j) {
        j["channels"]["lead"] = {{"kit", {{"k", "tone"}}}};
        j["patterns"]["a"] = "k:8 z:8";
      },
      "'z' is not in its kit");
  add(
      "self include", [](auto& j) { j["patterns"]["a"] = "C4:8 =a"; }, "pattern 'a' includes itself");
  // Pattern `b` does not exist either, yet the zero repeat count is what gets reported, so the
  // form is checked before the name.
  add(
      "bad include", [](auto& j) { j["patterns"]["a"] = "C4:8 =b*0"; }, "an include is written");
  add(
      "missing include", [](auto& j) { j["patterns"]["a"] = "C4:8 =zz"; }, "pattern 'zz' is not defined");
  // 999 bars of 2 s make 1998 s, but only 15984 steps, so the limit on time is met and not the one
  // on steps.
  add(
      "too long",
      [](auto& j) {
        j["patterns"]["a"] = "=b*999";
        j["patterns"]["b"] = "C4:16";
      },
      "a song may last 600 s at most");
  // One level alone would give 9999 * 16 = 159984 steps, and the next multiplies that by 9999, so
  // growth has to be cut off while includes are expanded.
  add(
      "runaway includes",
      [](auto& j) {
        j["patterns"]["a"] = "=b*9999";
        j["patterns"]["b"] = "=c*9999";
        j["patterns"]["c"] = "C4:16";
      },
      "grows past 65536 steps");
  add(
      "not music", [](auto& j) { j["type"] = "sfx"; }, "'type' must be \"music\"");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Song song;
    std::string error;
    EXPECT_FALSE(ReadSong(c.json, song, error));
    // Only a part of the message is compared, so the text around it may change freely.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // A rejected song must leave no events behind for a caller to play.
    EXPECT_TRUE(song.events.empty());
  }
}

}  // namespace
}  // namespace tw
