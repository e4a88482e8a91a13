/*
 * Parsing runs in stages over string views of the caller's text: Read cuts it into lines, each
 * line into cells, then cleans and types every cell within the header's width. Copies are made
 * only from CleanCell on, so the views must not outlive the text. ParseInt and ParseFloat hold the
 * typing rules, and both answer with nothing rather than an error, which lets a cell fall through
 * from integer to float to plain text.
 */
#include "game/profile/CSVReader.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"

namespace {

constexpr char kQuote = '"';

bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsNumberSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsNumberSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// At each position the two-character breaks are tried before the single ones, so "\n\r" is one
// break and "\n\r\n" is a break followed by an empty line.
std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    lines.push_back(content.substr(start, i - start));
    const bool pair = i + 1 < content.size() &&
                      ((c == '\r' && content[i + 1] == '\n') || (c == '\n' && content[i + 1] == '\r'));
    i += pair ? 2 : 1;
    start = i;
  }
  // The remainder after the last break is added even when empty, so the result has at least one
  // element; Read relies on that for lines[0].
  lines.push_back(content.substr(start));
  return lines;
}

// A comma splits only when an even number of quotes follows it on the line: it is then outside
// every quoted stretch.
std::vector<std::string_view> SplitCells(std::string_view line) {
  // Counting down from the line's total gives the quotes still ahead without rescanning. In
  // a,"b,c" the first comma sees 2 and splits, the second sees 1 and stays. A stray quote shifts
  // this: in a,b"c,d only the second comma splits.
  size_t quotesAfter = 0;
  for (char c : line) quotesAfter += c == kQuote ? 1 : 0;
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == kQuote) {
      --quotesAfter;
    } else if (line[i] == ',' && quotesAfter % 2 == 0) {
      cells.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  cells.push_back(line.substr(start));
  return cells;
}

// Quotes go before backslashes, so a quote shielded by a leading backslash survives: \"a" becomes
// "a.
std::string CleanCell(std::string_view cell) {
  while (!cell.empty() && cell.front() == kQuote) cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == kQuote) cell.remove_suffix(1);
  std::string out;
  out.reserve(cell.size());
  for (char c : cell) {
    if (c != '\\') out.push_back(c);
  }
  return out;
}

// Integer comes first because ParseFloat would accept whole numbers too. 3000000000 does not fit
// 32 bits and so becomes a float. Text that is neither keeps its outer white space, since trimming
// touches only the parsers' views.
CSVValue TypeCell(std::string text) {
  if (auto i = CSVReader::ParseInt(text)) return *i;
  if (auto f = CSVReader::ParseFloat(text)) return *f;
  return CSVValue(std::move(text));
}

}  // namespace

std::optional<int32_t> CSVReader::ParseInt(std::string_view text) {
  std::string_view s = TrimSpace(text);
  std::string_view digits = s;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  // This check must precede dropping the plus: +-5 fails here on its minus, whereas from_chars
  // would read the remaining -5.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  // from_chars reads a minus sign but not a plus.
  if (s.front() == '+') s = digits;
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<float> CSVReader::ParseFloat(std::string_view text) {
  std::string_view s = TrimSpace(text);
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);
  // Check the shape first: from_chars would also take "inf", "nan" and hexadecimal forms, which
  // are names here, not numbers.
  size_t i = 0;
  // A minus is accepted only when no plus was removed, so +-1 stops here with no mantissa digits.
  if (!plus && i < s.size() && s[i] == '-') ++i;
  size_t mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++mantissaDigits;
  }
  // Digits on either side of the point count, so .5 and 5. pass while a lone point does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  float value = 0.0f;
  const auto [end, ec] = tw::FloatFromChars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

CSVObject CSVReader::Read(std::string_view content, std::string_view source) {
  CSVObject table = Read(content);
  table.source = std::string(source);
  if (table.dict.empty()) tw::LogError(table.source + ": the table has no rows");
  return table;
}

CSVObject CSVReader::Read(std::string_view content) {
  CSVObject table;
  // Editors that save "UTF-8 with BOM" put one before the first column's name.
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  const std::vector<std::string_view> lines = SplitLines(content);
  const std::vector<std::string_view> header = SplitCells(lines[0]);
  for (std::string_view h : header) table.columns.emplace_back(h);
  if (lines.size() <= 1) return table;
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string_view> cells = SplitCells(lines[n]);
    // The raw cell is tested, before quotes are stripped, so a line starting with "", still makes
    // a row.
    if (cells.front().empty()) continue;
    CSVRow row;
    const size_t width = std::min(header.size(), cells.size());
    for (size_t j = 0; j < width; ++j) {
      // The key is the uncleaned header text, quotes included. A short line leaves its missing
      // columns out of the row.
      row.insert_or_assign(std::string(header[j]), TypeCell(CleanCell(cells[j])));
    }
    table.dict.push_back(std::move(row));
    table.lines.push_back(static_cast<int>(n) + 1);
  }
  return table;
}
