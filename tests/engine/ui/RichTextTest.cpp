/*
 * Checks how marked-up text is split into runs with their own size, weight and colour, and how
 * UTF-8 is read one code point at a time. The order and number of runs are pinned as well as their
 * styles.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

namespace {

using namespace tw;

struct Expect {
  std::string text;
  float size;
  bool bold;
};

struct RichCase {
  const char* name;
  std::string source;
  std::vector<Expect> runs;
};

class RichTextTest : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, SplitsIntoStyledRuns) {
  const RichCase& c = GetParam();
  std::vector<TextRun> runs;
  ParseRichText(c.source, 30, false, runs);
  // Stops here on a wrong count, since the loop indexes both lists by the same i.
  ASSERT_EQ(runs.size(), c.runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, c.runs[i].text) << i;
    EXPECT_FLOAT_EQ(runs[i].size, c.runs[i].size) << i;
    EXPECT_EQ(runs[i].bold, c.runs[i].bold) << i;
  }
}

// Well-formed tags vanish from the text, a line break becomes a run of its own, and what cannot be
// read as a tag stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    ::testing::Values(
        RichCase{"Plain", "Level 3", {{"Level 3", 30, false}}},
        RichCase{"SizeTag", "Lv <size=50>12</size>!", {{"Lv ", 30, false}, {"12", 50, false}, {"!", 30, false}}},
        RichCase{"BoldInsideSize", "<size=20>a<b>b</b></size>", {{"a", 20, false}, {"b", 20, true}}},
        RichCase{"LineBreak", "one\ntwo", {{"one", 30, false}, {"\n", 30, false}, {"two", 30, false}}},
        RichCase{"BadSizeShownAsWritten", "<size=big>x", {{"<size=big>x", 30, false}}},
        RichCase{"UnmatchedCloseShownAsWritten", "a</b>", {{"a</b>", 30, false}}},
        RichCase{"UnclosedTagRunsToTheEnd", "<b>bold", {{"bold", 30, true}}},
        RichCase{"LessThanSign", "1 < 2", {{"1 < 2", 30, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RichTextColour, ColourTagsColourTheirRun) {
  std::vector<TextRun> runs;
  ParseRichText("a<color=#ff000080>b</color>", 30, true, runs);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[0].hasColor);
  // The starting weight passed in, true here, holds for runs with no bold tag.
  EXPECT_TRUE(runs[0].bold);
  ASSERT_TRUE(runs[1].hasColor);
  EXPECT_FLOAT_EQ(runs[1].color.r, 1);
  EXPECT_FLOAT_EQ(runs[1].color.g, 0);
  // The last two hex digits are alpha: 80 is 128 of 255.
  EXPECT_NEAR(runs[1].color.a, 128.0f / 255, 1e-6);
}

TEST(RichTextUtf8, ReadsCodePointsAndReplacesBadBytes) {
  // Characters of one, two and three bytes, then a byte that no UTF-8 sequence contains; the index
  // moves by 1, 2, 3 and 1.
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xFF";
  size_t i = 0;
  EXPECT_EQ(NextCodePoint(s, i), U'a');
  EXPECT_EQ(NextCodePoint(s, i), U'\u00e9');
  EXPECT_EQ(NextCodePoint(s, i), U'\u20ac');
  EXPECT_EQ(NextCodePoint(s, i), U'\ufffd');
  EXPECT_EQ(i, s.size());
}

}  // namespace
