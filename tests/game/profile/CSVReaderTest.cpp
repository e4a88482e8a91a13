/*
 * Checks how CSV text becomes rows of typed cells, and how those rows are searched and converted
 * afterwards. One table of whole inputs compares the reader's full output with the expected rows,
 * while a second table puts single cells into a fixed frame to pin down their type. The remaining
 * tests cover independence from the process locale, lookup by a text cell, and the text, integer
 * and float forms of a stored value.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "game/profile/CSVReader.h"

namespace {

// `name` becomes the suffix of the generated test, so it has to be unique and made of letters,
// digits or underscores.
struct ReadCase {
  const char* name;
  std::string text;
  std::vector<CSVRow> rows;
};

// googletest finds this overload through the argument's namespace and prints the case name instead
// of the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class CSVReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CSVReadCases, ParsesRowsAndTypes) {
  const ReadCase& c = GetParam();
  // Whole rows are compared, so an extra or missing column fails as well as a wrong value, and an
  // integer 0 does not equal a float 0.
  EXPECT_EQ(CSVReader::Read(c.text).dict, c.rows);
}

using V = CSVValue;
using S = std::string;

// A comma splits only when an even number of quotes follows it. In x,y"z,w the first comma has one
// quote after it and stays in the cell, the second has none and splits, which gives x,y"z and w.
INSTANTIATE_TEST_SUITE_P(
    Table, CSVReadCases,
    ::testing::Values(
        ReadCase{
            "OneRowWithTrailingBreak", "Code,Price\nMoor,0\n", {{{"Code", V(S("Moor"))}, {"Price", V(0)}}}},
        ReadCase{
            "FloatIntegerText", "A,B,C\n0.5,12,abc", {{{"A", V(0.5f)}, {"B", V(12)}, {"C", V(S("abc"))}}}},
        ReadCase{
            "QuotedCommaIsOneCell", "Code,Text\nx,\"a,b\"", {{{"Code", V(S("x"))}, {"Text", V(S("a,b"))}}}},
        ReadCase{"BackslashRemoved", "Code\na\\b\\", {{{"Code", V(S("ab"))}}}},
        ReadCase{"QuotedHeaderKeepsQuotes",
                 "\"Code\",Price\nMoor,1",
                 {{{"\"Code\"", V(S("Moor"))}, {"Price", V(1)}}}},
        ReadCase{"LineFeedCarriageReturnIsOneBreakBlankLineSkipped",
                 "Code,Price\n\rMoor,1\n\r\n\rLava,2\n\r",
                 {{{"Code", V(S("Moor"))}, {"Price", V(1)}}, {{"Code", V(S("Lava"))}, {"Price", V(2)}}}},
        ReadCase{
            "CarriageReturnLineFeedAndLoneBreaks",
            "Code\r\nA\rB\nC\r\n\r\nD",
            {{{"Code", V(S("A"))}}, {{"Code", V(S("B"))}}, {{"Code", V(S("C"))}}, {{"Code", V(S("D"))}}}},
        ReadCase{"EmptyText", "", {}}, ReadCase{"HeaderOnly", "Code,Price", {}},
        ReadCase{"HeaderOnlyWithBreak", "Code,Price\r\n", {}},
        ReadCase{"FewerCellsLeaveColumnsOut", "A,B,C\n1,2", {{{"A", V(1)}, {"B", V(2)}}}},
        ReadCase{"MoreCellsThanColumnsDropped", "A\n1,2,3", {{{"A", V(1)}}}},
        ReadCase{"LineStartingWithCommaSkipped", "A,B\n,1\n2,3", {{{"A", V(2)}, {"B", V(3)}}}},
        ReadCase{"QuotedEmptyFirstCellIsNotSkipped", "A,B\n\"\",3", {{{"A", V(S(""))}, {"B", V(3)}}}},
        ReadCase{"LaterDuplicateColumnWins", "A,A\n1,2", {{{"A", V(2)}}}},
        ReadCase{"InnerSpaceAndDoubledQuotesKept",
                 "A,B\n\" x y \",\"say \"\"hi\"\"\"",
                 {{{"A", V(S(" x y "))}, {"B", V(S("say \"\"hi"))}}}},
        ReadCase{"QuotesAreNotStrippedFromTheMiddle", "A\nab\"c\"d", {{{"A", V(S("ab\"c\"d"))}}}},
        ReadCase{"CommaBeforeAnOddQuoteCountDoesNotSplit",
                 "A,B\nx,y\"z,w",
                 {{{"A", V(S("x,y\"z"))}, {"B", V(S("w"))}}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CellCase {
  const char* cell;
  CSVValue value;
};

// How a lone cell is typed: integers first, then floats, else text.
TEST(CSVReader, TypesCells) {
  // 2147483647 is the largest 32-bit integer; one more falls through to float, and 1e999 is too
  // large for a float as well and stays text. Quotes are stripped before typing, so a quoted 42 is
  // still an integer.
  const CellCase cases[] = {
      {" 12 ", V(12)},
      {"-7", V(-7)},
      {"+3", V(3)},
      {"007", V(7)},
      {"2147483647", V(2147483647)},
      {"-2147483648", V(static_cast<int32_t>(-2147483647 - 1))},
      {"2147483648", V(2147483648.0f)},
      {"-0.25", V(-0.25f)},
      {"3.", V(3.0f)},
      {".5", V(0.5f)},
      {"1e3", V(1000.0f)},
      {"2.5E-1", V(0.25f)},
      {"\t1.5 ", V(1.5f)},
      {"1e999", V(S("1e999"))},
      {"inf", V(S("inf"))},
      {"nan", V(S("nan"))},
      {"Nan", V(S("Nan"))},
      {"0x10", V(S("0x10"))},
      {"1.5.2", V(S("1.5.2"))},
      {"1e", V(S("1e"))},
      {".", V(S("."))},
      {"-", V(S("-"))},
      {"+-5", V(S("+-5"))},
      {"12abc", V(S("12abc"))},
      {"1 2", V(S("1 2"))},
      {"\"42\"", V(42)},
  };
  for (const CellCase& c : cases) {
    // The cell sits behind a fixed k, so the line never begins with the cell under test and the
    // row exists whatever that cell holds.
    const CSVObject table = CSVReader::Read(std::string("K,A\nk,") + c.cell);
    ASSERT_EQ(table.dict.size(), 1u) << c.cell;
    EXPECT_EQ(table.dict[0].at("A"), c.value) << "cell [" << c.cell << "]";
  }
}

TEST(CSVReader, ParsingIgnoresTheLocale) {
  // A locale whose decimal separator is a comma must not change how "0.5" or "1,5" read.
  struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The std::locale owns the facet, which is why the `new` has no matching delete.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  // The C library keeps a numeric locale of its own, so it is switched too. setlocale returns null
  // and changes nothing where de_DE is not installed; the C++ half of the test still counts then.
  const char* cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const CSVObject table = CSVReader::Read("A,B\n0.5,\"1,5\"");
  // Both locales are put back before the assertions, because a failing ASSERT returns at once and
  // would leave the comma in force for later tests.
  std::locale::global(previous);
  if (cLocale != nullptr) std::setlocale(LC_NUMERIC, "C");
  ASSERT_EQ(table.dict.size(), 1u);
  EXPECT_EQ(table.dict[0].at("A"), V(0.5f));
  EXPECT_EQ(table.dict[0].at("B"), V(S("1,5")));
}

TEST(CSVObject, GetDictByCodeMatchesTextCellsOnly) {
  // The last line has a single cell, so its row has a Code but no Price.
  const CSVObject table = CSVReader::Read("Code,Price\n7,1\nMoor,2\nLava,3\nMoor,4\nonly\n");
  const CSVRow* moor = table.GetDictByCode("Code", "Moor");
  ASSERT_NE(moor, nullptr);
  EXPECT_EQ(moor->at("Price"), V(2)) << "the first match in file order";
  EXPECT_EQ(table.GetDictByCode("Code", "7"), nullptr) << "the cell 7 is an integer";
  EXPECT_EQ(table.GetDictByCode("Code", "Glacier"), nullptr);
  EXPECT_EQ(table.GetDictByCode("Price", "only"), nullptr) << "rows without the column do not match";
  // A quoted header keeps its quotes in the column name, so plain Code names no column in this
  // table.
  EXPECT_EQ(CSVReader::Read("\"Code\"\nMoor").GetDictByCode("Code", "Moor"), nullptr);
}

TEST(CSVObject, TextAndNumberForms) {
  const CSVObject table = CSVReader::Read("I,F,T,W\n12,0.1,abc,1e3");
  const CSVRow& row = table.dict.at(0);
  EXPECT_EQ(CSVObject::Text(row, "I"), "12");
  EXPECT_EQ(CSVObject::Text(row, "F"), "0.1");
  EXPECT_EQ(CSVObject::Text(row, "T"), "abc");
  // 1e3 is stored as the float 1000, and the text is made from that number, not from the
  // characters in the file.
  EXPECT_EQ(CSVObject::Text(row, "W"), "1000");
  EXPECT_EQ(CSVObject::Text(row, "missing"), std::nullopt);

  EXPECT_EQ(CSVObject::Int(row, "I"), 12);
  EXPECT_EQ(CSVObject::Int(row, "F"), std::nullopt) << "0.1 is no integer";
  EXPECT_EQ(CSVObject::Int(row, "W"), 1000) << "its text form is a whole number";
  EXPECT_EQ(CSVObject::Int(row, "T"), std::nullopt);
  EXPECT_EQ(CSVObject::Float(row, "I"), 12.0f);
  EXPECT_EQ(CSVObject::Float(row, "F"), 0.1f);
  EXPECT_EQ(CSVObject::Float(row, "T"), std::nullopt);
  EXPECT_EQ(CSVObject::Float(row, "missing"), std::nullopt);
}

}  // namespace
