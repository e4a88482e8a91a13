// The replay file: what is written reads back the same, and whatever else comes in (another
// format, a cut, a flipped byte, a hostile header) is refused with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/replays/Replay.h"
#include "game/replays/Replays.h"
#include "tests/TestFolders.h"

namespace {

namespace fs = std::filesystem;

// Builds the one valid replay the tests here start from. They change a field or the encoded bytes,
// so a refusal follows from that change. mods and modSet are left unset, which the mod set test
// needs when it expects a header without "mods".
Replay Sample() {
  Replay r;
  r.version = "0.1.0";
  r.content = "abc123";
  // The seed needs more bits than a double's 53, so a seed that passed through a floating JSON
  // number would come back changed.
  r.seed = 0xFEEDFACECAFEBEEFull;
  r.character = "Grandma";
  r.map = "Lava";
  r.hard = true;
  r.choiceDelay = 0.35f;
  r.developer = true;
  r.bot = "kite";
  r.upgrades[1] = 3;
  r.upgrades[16] = 2;
  r.windowed = true;
  r.recorded = "2027-01-04T02:00:00Z";
  r.steps = 5000;
  r.origin.time = 12.345678901234;
  r.origin.unscaledTime = 13.5;
  r.origin.deltaTime = 1.0f / 60;
  r.origin.unscaledDeltaTime = 1.0f / 60;
  r.origin.frameCount = 740;
  r.origin.random = {{1, 2, 0xFFFFFFFFFFFFFFFFull, 4}};
  r.summary = {{"timeElased", 83.25}, {"levelReached", 4}, {"cleared", false}};
  // Writes 572 moves at steps 0, 7, 14 up to 3997, all before the run's 5000 steps. The other two
  // numbers vary within 0 to 4095 and 0 to 128: step 700 gives 9100 % 4096 = 908 and 700 % 129 =
  // 55.
  for (uint32_t s = 0; s < 4000; s += 7) r.moves.push_back({s, static_cast<uint16_t>((s * 13) % 4096), static_cast<uint8_t>(s % 129)});
  RunTape::Event press;
  press.step = 60;
  press.kind = RunTape::Kind::Press;
  press.depth = 3;
  const std::string root = "GameCanvas";
  // Copies the ten characters without a terminator; the rest of root keeps what a new Event holds.
  std::copy(root.begin(), root.end(), press.root.begin());
  // depth is 3, so three path entries are filled. 300 does not fit in one byte, and the 0 is a
  // real entry that must not be taken for the end of the path.
  press.path[0] = 4;
  press.path[1] = 300;
  press.path[2] = 0;
  r.events.push_back(press);
  RunTape::Event advert;
  // The last step inside a run of 5000, and the last event in the list, which the hostile cases
  // reach through events.back().
  advert.step = 4999;
  advert.kind = RunTape::Kind::Advert;
  advert.value = -1;
  r.events.push_back(advert);
  return r;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
  const Replay r = Sample();
  const std::string bytes = r.Encode();
  Replay back;
  std::string error;
  ASSERT_TRUE(Replay::Decode(bytes, back, error)) << error;
  // Comparing the header JSON covers the descriptive fields at once; the inputs, the origin and
  // the seed are compared as decoded values.
  EXPECT_EQ(back.Header(), r.Header());
  EXPECT_EQ(back.events, r.events);
  EXPECT_EQ(back.moves, r.moves);
  EXPECT_EQ(back.origin, r.origin);
  EXPECT_EQ(back.seed, r.seed);
  nlohmann::json header;
  ASSERT_TRUE(Replay::DecodeHeader(bytes, header, error)) << error;
  EXPECT_EQ(header["character"], "Grandma");
  EXPECT_EQ(header["summary"]["levelReached"], 4);
}

// One way to spoil a good file. make gets the encoded bytes and returns the bad ones; says is a
// part of the error expected for them. make is a plain function pointer, so the lambdas in the
// table cannot capture anything.
struct BadFile {
  const char* name;
  std::string (*make)(const std::string& good);
  const char* says;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// Works on its own copy. XOR with a nonzero value changes the byte whatever it held, so the result
// differs from the input; at must lie inside the string.
std::string Flip(std::string s, size_t at) {
  s[at] = static_cast<char>(s[at] ^ 0x5A);
  return s;
}

// The offsets follow the layout Encode writes: byte 8 is part of what tells the format and byte 12
// part of a stated length. A change of layout has to move these rows too. The cut rows also fix
// which reason wins: a file missing its tail is called cut short, not damaged.
const BadFile kBad[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "not a replay"},
    {"SomethingElse", [](const std::string&) { return std::string("PK\x03\x04 a zip, not a replay"); }, "not a replay"},
    {"OtherFormat", [](const std::string& g) { return Flip(g, 8); }, "another format"},
    {"CutInTheHeader", [](const std::string& g) { return g.substr(0, 11); }, "cut short"},
    {"CutInTheMiddle", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "cut short"},
    {"LastByteMissing", [](const std::string& g) { return g.substr(0, g.size() - 1); }, "cut short"},
    {"FlippedByte", [](const std::string& g) { return Flip(g, g.size() / 2); }, "damaged"},
    {"BytesAfterTheEnd", [](const std::string& g) { return g + "more"; }, "after its end"},
    {"HugeClaimedLength",
     [](const std::string& g) {
       std::string s = g;
       // Raises the stated length beyond what follows while the file keeps its size, so the claim
       // itself has to be caught.
       s[12] = '\x7F';
       return s;
     },
     "claims more"},
};

class ReplayFileBad : public ::testing::TestWithParam<BadFile> {};

// Checks both halves of a refusal: Decode returns false, and the error holds the words of the row,
// so a file refused for another reason fails the test.
TEST_P(ReplayFileBad, IsRefusedWithTheReason) {
  const BadFile& b = GetParam();
  Replay r;
  std::string error;
  EXPECT_FALSE(Replay::Decode(b.make(Sample().Encode()), r, error));
  EXPECT_NE(error.find(b.says), std::string::npos) << error;
}

// The row names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ReplayFileBad, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// A header that parses but lies (out of range, wrong kinds, inputs past the end) is refused too.
TEST(ReplayFile, AHostileHeaderOrInputIsRefused) {
  // spoil changes the replay before it is encoded. The file around it is therefore well formed,
  // and only a check of the values can refuse it.
  struct Case {
    const char* name;
    void (*spoil)(Replay&);
    const char* says;
  };
  // Steps are measured against the sample's 5000: the last event moves to 5010 and the last move
  // to 5001. For header fields the expected text is the name of the field at fault.
  const Case cases[] = {
      {"delay", [](Replay& r) { r.choiceDelay = 7; }, "choiceDelay"},
      {"upgrade", [](Replay& r) { r.upgrades[3] = -4; }, "upgrades"},
      {"input past the end", [](Replay& r) { r.events.back().step = r.steps + 10; }, "past its end"},
      {"movement past the end", [](Replay& r) { r.moves.back().step = r.steps + 1; }, "past its end"},
      {"unknown input", [](Replay& r) { r.events.back().kind = static_cast<RunTape::Kind>(200); }, "unknown kind"},
      {"long movement", [](Replay& r) { r.moves.front().length = 200; }, "out of range"},
      {"deep press", [](Replay& r) { r.events.front().depth = RunTape::kMaxDepth + 1; }, "out of range"},
      {"nameless mod", [](Replay& r) { r.mods = {{"", "1.0.0", "ab"}}; }, "\"mods\""},
      {"long mod version", [](Replay& r) { r.mods = {{"Fen", std::string(100, '1'), "ab"}}; }, "\"mods\""},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case, so that one spoilt field does not carry over into the next.
    Replay r = Sample();
    c.spoil(r);
    Replay back;
    std::string error;
    EXPECT_FALSE(Replay::Decode(r.Encode(), back, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
}

// The mods a run played with go into the header and come back; a file without them (every file
// from before they were named) reads as made without mods.
TEST(ReplayFile, TheModSetReadsBackAndAFileWithoutOneIsUnmodded) {
  Replay r = Sample();
  Replay back;
  std::string error;
  // Without mods the key is left out altogether, so this file also stands for one written before
  // mods were named.
  EXPECT_FALSE(r.Header().contains("mods"));
  ASSERT_TRUE(Replay::Decode(r.Encode(), back, error)) << error;
  EXPECT_TRUE(back.mods.empty());
  EXPECT_EQ(back.modSet, "");
  r.mods = {{"Fen", "1.0.0", "0a1b"}, {"Moss", "2.1", "ffee"}};
  r.modSet = "c0ffee";
  ASSERT_TRUE(Replay::Decode(r.Encode(), back, error)) << error;
  EXPECT_EQ(back.mods, r.mods);
  EXPECT_EQ(back.modSet, "c0ffee");
  nlohmann::json header;
  ASSERT_TRUE(Replay::DecodeHeader(r.Encode(), header, error)) << error;
  // The header nests the list inside a "mods" object. Index 1 being Moss shows that the order is
  // kept.
  EXPECT_EQ(header["mods"]["mods"][1]["id"], "Moss");
}

// A replay plays only with the set it was made with; the refusal says what differs, in the words
// a player knows the mods by.
TEST(ReplayFile, AnotherModSetIsRefusedWithWhatDiffers) {
  using Set = std::vector<mods::ActiveMod>;
  const mods::ActiveMod fen{"Fen", "1.0.0", "aa"}, moss{"Moss", "2.1", "bb"};
  struct Case {
    Set then, now;
    const char* says;  ///< empty: plays
  };
  // With the same mods in the same order, only the one that differs is named. Otherwise both sets
  // are listed in full, and a changed order alone is enough to refuse.
  const Case cases[] = {
      {{}, {}, ""},
      {{fen, moss}, {fen, moss}, ""},
      {{fen}, {}, "made with the mods Fen 1.0.0; now: no mods"},
      {{}, {fen}, "made without mods; now: Fen 1.0.0"},
      {{fen}, {{"Fen", "1.1.0", "aa"}}, "made with Fen at another version or content"},
      {{fen, moss}, {fen, {"Moss", "2.1", "cc"}}, "made with Moss at another version or content"},
      {{fen, moss}, {moss, fen}, "made with the mods Fen 1.0.0, Moss 2.1; now: Moss 2.1, Fen 1.0.0"},
      {{fen}, {fen, moss}, "made with the mods Fen 1.0.0; now: Fen 1.0.0, Moss 2.1"},
  };
  for (const Case& c : cases) {
    const std::string why = Replays::ModRefusal(c.then, c.now);
    // An empty text is found in every string, so the rows that should play need an exact
    // comparison or they would pass with any refusal.
    if (*c.says == '\0') {
      EXPECT_EQ(why, "") << c.now.size();
    } else {
      EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
  }
  // The mods are named before the content, which they change too.
  Replay r = Sample();
  r.mods = {fen};
  // rfind from position 0 finds the text only at the very start, so the mods must come first in
  // the message.
  EXPECT_EQ(Replays::Refusal(r).rfind("made with the mods Fen 1.0.0; now: no mods", 0), 0u) << Replays::Refusal(r);
  std::string error;
  EXPECT_FALSE(Replays::BeginPlayback(r, error));
  EXPECT_NE(error.find("now: no mods"), std::string::npos) << error;
}

TEST(ReplayFile, AnotherVersionOrOtherContentIsRefusedWithWhatItWasMadeWith) {
  Replay r = Sample();
  r.version = "0.4.1";
  // The sample has no mods, so the check gets past them to the version and the content "abc123".
  EXPECT_NE(Replays::Refusal(r).find("made with 0.4.1 on other data"), std::string::npos) << Replays::Refusal(r);
  std::string error;
  EXPECT_FALSE(Replays::BeginPlayback(r, error));
  EXPECT_NE(error.find("made with 0.4.1"), std::string::npos) << error;
  // A refused start must not leave the game in playback.
  EXPECT_FALSE(Replays::Watching());
}

// A file the game cannot read gives the reason and the file is left as it was.
TEST(ReplayFile, ReadingABadFileTouchesNothing) {
  const fs::path dir = tw::test::FreshTestFolder("tw-replay-bad");
  fs::create_directories(dir);
  const fs::path file = dir / "bad.twr";
  const std::string cut = Sample().Encode().substr(0, 40);
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // Read opens the file.
  std::ofstream(file, std::ios::binary) << cut;
  Replay r;
  std::string error;
  EXPECT_FALSE(Replays::Read(file, r, error));
  EXPECT_NE(error.find("bad.twr"), std::string::npos) << error;
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, cut);
  EXPECT_FALSE(Replays::Read(dir / "missing.twr", r, error));
  fs::remove_all(dir);
}

// The folder keeps the last runs and the best of each character and map; older ones go.
TEST(ReplayFile, TheFolderKeepsTheLastRunsAndTheBestOfEachCharacterAndMap) {
  const fs::path dir = tw::test::FreshTestFolder("tw-replay-keep");
  fs::create_directories(dir);
  // Writes one replay file and returns its name. The number is padded to six digits so that names
  // sort by age, and level and kills are equal throughout, leaving time and the clear to decide
  // the best.
  auto put = [&dir](int n, const std::string& character, const std::string& map, double time, bool cleared) {
    Replay r = Sample();
    r.character = character;
    r.map = map;
    r.summary = {{"timeElased", time}, {"cleared", cleared}, {"levelReached", 1}, {"enemyKilled", 0}};
    char name[64];
    std::snprintf(name, sizeof name, "20270101-%06d-%s-%s.twr", n, character.c_str(), map.c_str());
    std::ofstream(dir / name, std::ios::binary) << r.Encode();
    return std::string(name);
  };
  // The oldest: Grandma's best on the moor (a clear), a longer Dancer run than any later, and a
  // Grandma run that is nobody's best.
  const std::string grandmaBest = put(1, "Grandma", "Moor", 1200, true);
  const std::string dancerBest = put(2, "Dancer", "Lava", 900, false);
  // 100 seconds beats the later runs of 50 but not the clear, so neither rule keeps this file.
  const std::string plain = put(3, "Grandma", "Moor", 100, false);
  std::vector<std::string> recent;
  // Exactly kKeepLast files fill the places of the last runs, so anything numbered below 100
  // survives only as a best.
  for (int i = 0; i < static_cast<int>(Replays::kKeepLast); ++i) recent.push_back(put(100 + i, "Grandma", "Moor", 50, false));
  // Written last but numbered before the recent ones. Its expected removal shows that age comes
  // from the name and not from the time of writing.
  put(99, "Dancer", "Lava", 10, false);
  std::ofstream(dir / "notes.txt") << "not a replay";
  Replays::Prune(dir);
  EXPECT_TRUE(fs::exists(dir / grandmaBest));
  EXPECT_TRUE(fs::exists(dir / dancerBest));
  EXPECT_FALSE(fs::exists(dir / plain));
  EXPECT_FALSE(fs::exists(dir / "20270101-000099-Dancer-Lava.twr"));
  for (const std::string& name : recent) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
  fs::remove_all(dir);
}

}  // namespace
