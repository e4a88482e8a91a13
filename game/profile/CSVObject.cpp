#include "game/profile/CSVObject.h"

#include <charconv>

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
    result = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
  }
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
