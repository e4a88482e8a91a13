/*
 * Looks up cells of a parsed table and turns them into text or numbers. Text is the common form:
 * Int always goes through it, and Float does unless the cell already holds a float, so a number
 * kept in a text cell is still parsed. IntOr and FloatOr add a fallback and a log line through
 * NumberOr, with Where naming the cell.
 */
#include "game/profile/CSVObject.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"
#include "game/profile/CSVReader.h"

const CSVRow* CSVObject::GetDictByCode(std::string_view code, std::string_view content) const {
  for (const CSVRow& row : dict) {
    const auto it = row.find(code);
    if (it == row.end()) continue;
    const auto* text = std::get_if<std::string>(&it->second);
    if (text != nullptr && *text == content) return &row;
  }
  return nullptr;
}

std::string CSVObject::Text(const CSVValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  char buffer[32];
  std::to_chars_result result{};
  if (const auto* i = std::get_if<int32_t>(&value)) {
    result = std::to_chars(buffer, buffer + sizeof buffer, *i);
  } else {
    result = tw::FloatToChars(buffer, buffer + sizeof buffer, std::get<float>(value));
  }
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return std::string(buffer, result.ptr);
}

std::optional<std::string> CSVObject::Text(const CSVRow& row, std::string_view column) {
  const auto it = row.find(column);
  if (it == row.end()) return std::nullopt;
  return Text(it->second);
}

std::optional<int32_t> CSVObject::Int(const CSVRow& row, std::string_view column) {
  const auto text = Text(row, column);
  if (!text) return std::nullopt;
  return CSVReader::ParseInt(*text);
}

std::optional<float> CSVObject::Float(const CSVRow& row, std::string_view column) {
  const auto it = row.find(column);
  if (it == row.end()) return std::nullopt;
  // The shortest form of a float reads back as the same float, so the text detour is exact.
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  return CSVReader::ParseFloat(Text(it->second));
}

bool CSVObject::RequireColumns(std::initializer_list<std::string_view> required) const {
  bool all = true;
  for (std::string_view column : required) {
    // There is no early exit, so one call reports every missing column.
    if (std::find(columns.begin(), columns.end(), column) != columns.end()) continue;
    tw::LogError(source + ": no column \"" + std::string(column) + "\"");
    all = false;
  }
  return all;
}

std::string CSVObject::Where(size_t index, std::string_view column) const {
  const int line = index < lines.size() ? lines[index] : static_cast<int>(index) + 2;
  return source + ": row " + std::to_string(line) + ", column \"" + std::string(column) + "\"";
}

namespace {
// `read` is Int or Float, and both return nothing for an absent cell as well as an unreadable one.
// The text is fetched again only after a failure, to tell the two apart: a cell holding abc with
// fallback 5 logs that "abc" is not a number and that 5 is used.
template <typename T>
T NumberOr(const CSVObject& table, size_t index, std::string_view column, T fallback,
           std::optional<T> (*read)(const CSVRow&, std::string_view)) {
  // An index past the last row gives the fallback without a log line.
  if (index >= table.dict.size()) return fallback;
  const CSVRow& row = table.dict[index];
  if (const std::optional<T> value = read(row, column)) return *value;
  const std::optional<std::string> text = CSVObject::Text(row, column);
  tw::LogError(table.Where(index, column) + ": " + (text ? "\"" + *text + "\" is not a number" : std::string("no cell")) +
               "; " + CSVObject::Text(CSVValue(fallback)) + " is used");
  return fallback;
}
}  // namespace

int32_t CSVObject::IntOr(size_t index, std::string_view column, int32_t fallback) const {
  return NumberOr<int32_t>(*this, index, column, fallback, &CSVObject::Int);
}

float CSVObject::FloatOr(size_t index, std::string_view column, float fallback) const {
  return NumberOr<float>(*this, index, column, fallback, &CSVObject::Float);
}
