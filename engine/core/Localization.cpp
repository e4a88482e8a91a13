/*
 * Keeps one shared table of texts by term and language, filled from CSV, and builds displayed
 * texts and numbers from it. LoadFolder hands each file to LoadText, which merges its rows into
 * the table; text lookups then go through Find, which tries the chosen language and then English.
 * The number separators are terms of the same table, so number formatting depends on the loaded
 * tables and the language too. Loading, switching language and clearing raise the version, by
 * which a caller can tell that a text it kept is out of date.
 */
#include "engine/core/Localization.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace tw {
namespace {
constexpr std::string_view kEnglish = "English";

struct Table {
  std::string language = "English";
  // term -> language -> text
  std::map<std::string, std::map<std::string, std::string>, std::less<>> entries;
  std::vector<std::string> languages;  // columns seen, first appearance first
  // Starts at 1 and is only ever raised, so a caller's stored 0 matches no state of the table.
  uint64_t version = 1;
};
// Built on first use, so it is ready even for code that runs during static initialisation.
Table& T() {
  static Table t;
  return t;
}

// One CSV record; quoted cells may hold commas, doubled quotes and line breaks. `closed` turns
// false when a quoted cell runs to the end of the text.
std::vector<std::string> ReadRecord(std::string_view text, size_t& pos, bool& closed) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  while (pos < text.size()) {
    const char ch = text[pos++];
    if (quoted) {
      // Within quotes a doubled quote stands for one: "say ""hi""" reads as say "hi".
      if (ch == '"') {
        if (pos < text.size() && text[pos] == '"') {
          cell.push_back('"');
          ++pos;
        } else {
          quoted = false;
        }
      } else {
        cell.push_back(ch);
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      cells.push_back(std::move(cell));
      cell.clear();
    } else if (ch == '\n' || ch == '\r') {
      // CR LF is taken as one line end; otherwise the LF would read as an extra empty record.
      if (ch == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
      break;
    } else {
      cell.push_back(ch);
    }
  }
  closed = !quoted;
  // The last cell has no comma after it, so it is added here. The result therefore has at least
  // one cell, and an empty line gives a single empty one.
  cells.push_back(std::move(cell));
  return cells;
}

// Where the line after the one holding `pos` begins.
size_t NextLine(std::string_view text, size_t pos) {
  const size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string_view::npos) return text.size();
  return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

// Counts from 1. In a CR LF pair only the LF counts, so line numbers agree for all three kinds of
// line end.
int LineOf(std::string_view text, size_t pos) {
  int line = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}
}  // namespace

void Localization::LoadText(std::string_view csv, std::string_view source) {
  size_t pos = 0;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first cell and make
  // the "Term" test fail.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  bool closed = true;
  const std::vector<std::string> header = ReadRecord(csv, pos, closed);
  if (header.empty() || header[0] != "Term") {
    LogError(std::string(source) + ": localisation table must start with a \"Term\" column");
    return;
  }
  // Raised only once the header is accepted: a refused table changes neither the entries nor the
  // version.
  ++T().version;
  for (size_t i = 1; i < header.size(); ++i) {
    if (!header[i].empty() && std::find(T().languages.begin(), T().languages.end(), header[i]) == T().languages.end()) {
      T().languages.push_back(header[i]);
    }
  }
  while (pos < csv.size()) {
    const size_t start = pos;
    std::vector<std::string> row = ReadRecord(csv, pos, closed);
    if (!closed) {
      // A quote that never closes would swallow every row after it: only its own line is lost.
      LogError(std::string(source) + ": line " + std::to_string(LineOf(csv, start)) +
               ": a quoted cell is never closed; the row is skipped");
      // ReadRecord has run to the end of the text by now, so reading restarts from the line after
      // the one where the broken row began.
      pos = NextLine(csv, start);
      continue;
    }
    if (row.size() == 1 && row[0].empty()) continue;
    // Covers rows whose first cell is empty, such as separator rows of bare commas.
    if (row[0].empty()) continue;
    auto& texts = T().entries[row[0]];
    // Cells are matched to languages by header position. A row shorter than the header leaves the
    // remaining languages as earlier files set them, while a cell that is present but empty
    // overwrites the earlier text, and Find then treats it as missing.
    for (size_t i = 1; i < header.size() && i < row.size(); ++i) texts[header[i]] = row[i];
  }
}

void Localization::LoadFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  // With an error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and no table is loaded.
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".csv") files.push_back(e.path());
  }
  // Directory order is unspecified; sorting by path fixes which file overrides which.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    if (auto text = Resources::ReadFile(p.string())) {
      LoadText(*text, p.string());
    } else {
      LogError(p.string() + ": cannot be read as a localisation table (not a regular, readable file); skipped");
    }
  }
}

void Localization::SetLanguage(std::string language) {
  // Choosing the current language again keeps the version, so texts already made stay valid. The
  // name is not checked against the columns: for an unknown one, Find falls back to English.
  if (language == T().language) return;
  T().language = std::move(language);
  ++T().version;
}
const std::string& Localization::Language() { return T().language; }

namespace {
// The term's text in `language`, else in English; null when neither has one.
const std::string* Find(std::string_view term, std::string_view language) {
  const auto it = T().entries.find(term);
  if (it == T().entries.end()) return nullptr;
  for (const std::string_view lang : {language, kEnglish}) {
    const auto text = it->second.find(std::string(lang));
    // An empty cell counts as missing. The pointer leads into the table, so it must not be kept
    // across a Clear, and a later load may change the text behind it.
    if (text != it->second.end() && !text->second.empty()) return &text->second;
  }
  return nullptr;
}

}  // namespace

std::string Localization::Get(std::string_view term) {
  const std::string* s = Find(term, T().language);
  return s != nullptr ? *s : std::string(term);
}

std::string Localization::Format(std::string_view term, const std::vector<std::string>& values) {
  std::string text = Get(term);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string slot = "{" + std::to_string(i) + "}";
    // The search resumes behind the inserted value, so a value that contains its own slot cannot
    // loop forever. "{0} of {1}" with 3 and 10 becomes "3 of {1}", then "3 of 10".
    for (size_t at = text.find(slot); at != std::string::npos; at = text.find(slot, at + values[i].size())) {
      text.replace(at, slot.size(), values[i]);
    }
  }
  return text;
}

// True even for a term whose texts are all empty, for which Get still returns the term itself.
bool Localization::Has(std::string_view term) { return T().entries.count(term) > 0; }
// The chosen language survives, and the version goes up instead of restarting, so texts made
// before the clear are seen as stale.
void Localization::Clear() {
  T().entries.clear();
  T().languages.clear();
  ++T().version;
}

uint64_t Localization::Version() { return T().version; }
std::vector<std::string> Localization::Languages() { return T().languages; }

// Reads the language's own column without Find, whose fallback would give English's name for a
// language that lacks one.
std::string Localization::NativeName(std::string_view language) {
  const auto it = T().entries.find(std::string_view("Language_Name"));
  if (it != T().entries.end()) {
    const auto text = it->second.find(std::string(language));
    if (text != it->second.end() && !text->second.empty()) return text->second;
  }
  return std::string(language);
}

std::string Localization::PickLanguage(const std::vector<std::string>& locales) {
  const auto codes = T().entries.find(std::string_view("Language_Code"));
  if (codes == T().entries.end()) return std::string(kEnglish);
  // Locales form the outer loop so that the player's preference outranks column order: "fr_FR",
  // "de_DE" with only English and German tables picks German.
  for (const std::string& locale : locales) {
    // "de_DE.UTF-8", "de-AT", "DE": the language is the letters before the first separator.
    std::string lang;
    for (const char c : locale) {
      if (!std::isalpha(static_cast<unsigned char>(c))) break;
      lang.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (lang.empty()) continue;
    for (const std::string& column : T().languages) {
      const auto code = codes->second.find(column);
      // The locale's letters were lowered but the table's code is compared as written, so codes
      // must be lower case to match.
      if (code != codes->second.end() && code->second == lang) return column;
    }
  }
  return std::string(kEnglish);
}

std::vector<std::string> Localization::MissingIn(std::string_view language) {
  std::vector<std::string> missing;
  for (const auto& [term, texts] : T().entries) {
    const auto english = texts.find(std::string(kEnglish));
    // A term without English text has nothing to translate from and is not reported.
    if (english == texts.end() || english->second.empty()) continue;
    const auto text = texts.find(std::string(language));
    if (text == texts.end() || text->second.empty()) missing.push_back(term);
  }
  return missing;
}

namespace {
// The chosen language's separator for a term ("Language_Thousands", "Language_Decimal").
std::string_view Separator(std::string_view term, std::string_view fallback) {
  // A blank separator cell counts as missing, so it yields the English separator and then
  // `fallback`, not an ungrouped number.
  const std::string* s = Find(term, T().language);
  return s != nullptr ? std::string_view(*s) : fallback;
}

// Appends the digits of `digits` (no sign) grouped in threes with the language's separator.
void AppendGrouped(std::string& out, std::string_view digits) {
  const std::string_view thousands = Separator("Language_Thousands", ",");
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes where the digits left are a multiple of three: in "12345" that is i = 2,
    // giving "12,345". The test on i keeps "123" from starting with one.
    if (i > 0 && (n - i) % 3 == 0) out.append(thousands);
    out.push_back(digits[i]);
  }
}
}  // namespace

std::string Localization::Number(long long value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

void Localization::AppendNumber(std::string& out, long long value) {
  // Negated as unsigned because the lowest long long has no positive counterpart; this way it
  // gives 2^63 without overflow.
  const unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char digits[24];
  const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  if (value < 0) out.push_back('-');
  AppendGrouped(out, std::string_view(digits, n));
}

void Localization::AppendDecimal(std::string& out, double value, int places) {
  if (!std::isfinite(value)) {
    out.push_back('-');
    return;
  }
  places = std::clamp(places, 0, 6);
  char buffer[64];
  const int written = std::snprintf(buffer, sizeof buffer, "%.*f", places, std::fabs(value));
  // snprintf returns the length the whole text would need, or a negative number on failure; the
  // clamp keeps the view within the buffer in both cases.
  const std::string_view digits(buffer, static_cast<size_t>(std::clamp(written, 0, static_cast<int>(sizeof buffer) - 1)));
  // A value that rounds to zero loses its sign: -0.04 at one place is "0.0", not "-0.0".
  const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
  if (value < 0 && !zero) out.push_back('-');
  const size_t dot = digits.find('.');
  AppendGrouped(out, digits.substr(0, dot));
  // Decimals are not grouped. With "." and "," as separators, 1234.5 at one place becomes "1.234",
  // then "," and "5".
  if (dot != std::string_view::npos) out.append(Separator("Language_Decimal", ".")).append(digits.substr(dot + 1));
}

void Localization::AppendFormatted(std::string& out, std::string_view term, long long value) {
  const std::string* found = Find(term, T().language);
  const std::string_view format = found != nullptr ? std::string_view(*found) : term;
  const size_t slot = format.find("{0}");
  // Without a slot this appends the whole format. Only the first "{0}" is filled, whereas Format
  // fills each one.
  out.append(format.substr(0, slot));
  if (slot == std::string_view::npos) return;
  AppendNumber(out, value);
  out.append(format.substr(slot + 3));
}

void Localization::AppendFormatted(std::string& out, std::string_view term,
                                   std::initializer_list<std::string_view> values) {
  // The values must not be views into `out`, whose memory may move as it grows.
  const std::string* found = Find(term, T().language);
  const std::string_view format = found != nullptr ? std::string_view(*found) : term;
  for (size_t at = 0; at < format.size();) {
    // "{N}" with a single digit N takes the Nth value; anything else is copied as it is.
    if (format[at] == '{' && at + 2 < format.size() && format[at + 2] == '}' && format[at + 1] >= '0' &&
        format[at + 1] <= '9') {
      const size_t n = static_cast<size_t>(format[at + 1] - '0');
      // A slot without a value is dropped, where Format would leave it standing. Inserted values
      // are not scanned again, so braces in them stay as they are.
      if (n < values.size()) out.append(*(values.begin() + n));
      at += 3;
      continue;
    }
    out.push_back(format[at]);
    at += 1;
  }
}

void Localization::AppendText(std::string& out, std::string_view term) {
  const std::string* found = Find(term, T().language);
  out.append(found != nullptr ? std::string_view(*found) : term);
}

std::string Localization::Short(double value, int maxPlaces) {
  if (!std::isfinite(value)) return "-";
  // Multiplies by ten until the value is nearly whole: 0.25 goes to 2.5 and then 25, so two
  // places.
  int places = 0;
  // Table floats (0.15f) carry noise far below what is shown; a ten-thousandth tells it apart.
  for (double scaled = value; places < maxPlaces && std::fabs(scaled - std::round(scaled)) > 1e-4; scaled *= 10) {
    ++places;
  }
  return Decimal(value, places);
}

std::string Localization::Decimal(double value, int places) {
  std::string out;
  AppendDecimal(out, value, places);
  return out;
}

}  // namespace tw
