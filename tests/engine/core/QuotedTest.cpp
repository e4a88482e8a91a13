/*
 * Checks how Quoted turns arbitrary bytes into one printable, quoted line: valid UTF-8 stays
 * readable, control and broken bytes become hex escapes, and long text is cut with its full length
 * noted. The table runs with a limit of 8, and the last test uses the default limit on a huge
 * input.
 */
#include "engine/core/Quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace tw::test {
namespace {

struct QuoteCase {
  const char* name;
  std::string text;
  std::string shown;
};

class QuotedTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedTest, ShowsTextFromOutsideSafely) { EXPECT_EQ(Quoted(GetParam().text, 8), GetParam().shown); }

// The limit is not a plain byte count: the text with the umlaut and the tick has eight characters
// in eleven bytes and is shown whole. Its literal is split before "ck" because c is a hex digit
// and would run into the escape. The explicit length 5 keeps the zero byte inside the control
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedTest,
    ::testing::Values(QuoteCase{"Plain", "key w", "\"key w\""}, QuoteCase{"Empty", "", "\"\""},
                      QuoteCase{"ControlBytes", std::string("a\0\x1b[\t", 5), "\"a\\x00\\x1B[\\x09\""},
                      QuoteCase{"LettersOfOtherLanguages", "Zur\xc3\xbc" "ck \xe2\x9c\x93", "\"Zur\xc3\xbc" "ck \xe2\x9c\x93\""},
                      QuoteCase{"BrokenUtf8", "a\xc3(\xff\xe2\x9c", "\"a\\xC3(\\xFF\\xE2\\x9C\""},
                      QuoteCase{"OverlongAndC1Controls", "\xc0\xaf\xc2\x9b", "\"\\xC0\\xAF\\xC2\\x9B\""},
                      QuoteCase{"LongTextIsCutWithItsLength", "abcdefghij", "\"abcdefgh\"... (10 bytes in all)"},
                      QuoteCase{"ExactlyTheLimit", "abcdefgh", "\"abcdefgh\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quoted, AHugeLineMakesAShortMessage) {
  const std::string huge(10 * 1024 * 1024, '\x01');
  const std::string shown = Quoted(huge);
  // Each \x01 byte is shown as four characters, so this allows 120 escaped bytes plus 40
  // characters for the quotes and the length note: under 520 for ten megabytes of input.
  EXPECT_LT(shown.size(), 120U * 4 + 40);
  EXPECT_NE(shown.find("10485760 bytes"), std::string::npos);
}

}  // namespace
}  // namespace tw::test
