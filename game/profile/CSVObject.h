#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// One cell of a table, typed when the cell is read: a 32-bit integer, a 32-bit float or text.
using CSVValue = std::variant<int32_t, float, std::string>;

/// One data row: column name (the header cell exactly as written) to cell value. A row holds only
/// the columns its line had cells for.
using CSVRow = std::map<std::string, CSVValue, std::less<>>;

/// A parsed table (see CSVReader::Read). Tables are cheap to parse and are never cached: every
/// consumer reads its table afresh.
class CSVObject {
 public:
  /// The data rows in file order; the header row is not among them.
  std::vector<CSVRow> dict;
  /// Where the table came from ("Characters"), for log lines; empty when not given.
  std::string source;
  /// The header's column names, in order.
  std::vector<std::string> columns;
  /// The line of the file each row of `dict` was read from (the header is line 1).
  std::vector<int> lines;

  /// Writes one error line for each of `required` that the header lacks, naming the table; false
  /// when any is missing.
  bool RequireColumns(std::initializer_list<std::string_view> required) const;
  /// "<source>: row <line>, column \"<column>\"", the start of a log line about one cell.
  std::string Where(size_t index, std::string_view column) const;
  /// The cell of row `index` read as an integer / a float; when it is missing or not such a
  /// number, `fallback` with one error line naming the file, row and column.
  int32_t IntOr(size_t index, std::string_view column, int32_t fallback) const;
  float FloatOr(size_t index, std::string_view column, float fallback) const;

  /// The first row whose cell in column `code` is text equal to `content`; a number cell never
  /// matches, so asking for the text "7" does not find a cell that was read as the integer 7.
  /// Null when no row matches. The pointer lives as long as this table is not changed.
  const CSVRow* GetDictByCode(std::string_view code, std::string_view content) const;

  /// The text form of a value: text as it is, an integer in decimal, a float in the shortest
  /// decimal form that reads back as the same float ("0.5", "1.25"). Independent of the locale.
  static std::string Text(const CSVValue& value);
  /// The text form of a row's cell, or nothing when the row has no such column.
  static std::optional<std::string> Text(const CSVRow& row, std::string_view column);
  /// The text form of a row's cell read as an integer / a float, the way the game's readers take
  /// numeric columns; nothing when the column is missing or its text is not such a number (a float
  /// cell "0.5" is no integer, while an integer cell reads as a float).
  static std::optional<int32_t> Int(const CSVRow& row, std::string_view column);
  static std::optional<float> Float(const CSVRow& row, std::string_view column);
};
