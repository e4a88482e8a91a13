#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace tw {

/// A stretch of text in one style. A run holding only "\n" is a line break.
struct TextRun {
  std::string text;
  float size = 36;
  bool bold = false;
  bool hasColor = false;
  Color color;
};

/// Splits rich text into runs. Tags: <size=N>...</size>, <b>...</b>, <color=#rrggbb[aa]>...
/// </color>; they nest. Anything that is not a well-formed tag is shown as written.
void ParseRichText(std::string_view text, float baseSize, bool baseBold, std::vector<TextRun>& out);

/// Reads one UTF-8 code point at `i` and moves past it (a bad byte reads as U+FFFD).
char32_t NextCodePoint(std::string_view s, size_t& i);

}  // namespace tw
