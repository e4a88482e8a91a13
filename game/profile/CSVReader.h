#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "game/profile/CSVObject.h"

/// Turns a comma-separated table text into a CSVObject.
///
/// Lines end with "\r\n", "\n\r", "\n" or "\r" (the two-character breaks count once). A UTF-8
/// byte order mark at the start is not part of the text. The first line names the columns,
/// verbatim. A comma separates cells only when the rest of its line holds
/// an even number of double quotes, so a comma inside a quoted cell does not split it. Each cell
/// loses its leading and then its trailing double quotes and every backslash; nothing else is
/// unescaped (doubled quotes stay doubled, inner white space stays). Lines whose first cell is
/// empty (blank lines, lines beginning with a comma) are skipped; cells beyond the header's width
/// are dropped; when two columns share a name the later cell wins.
class CSVReader {
 public:
  /// Parses a whole table; never fails. A text with no data rows yields an empty table.
  static CSVObject Read(std::string_view content);
  /// The same, for a table named `source` ("Characters"): the table remembers its name for log
  /// lines, and a table without data rows is reported.
  static CSVObject Read(std::string_view content, std::string_view source);

  /// The cell typing rules. An integer is an optional sign and decimal digits that fit 32 bits,
  /// with optional surrounding white space. A float is an optional sign, decimal digits with at
  /// most one point (at least one digit), an optional exponent ("1e3"), with optional surrounding
  /// white space; values beyond the float range are not floats. Words such as "inf" or "nan" stay
  /// text. Both ignore the machine's locale.
  static std::optional<int32_t> ParseInt(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);
};
