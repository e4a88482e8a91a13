#include "engine/core/Quoted.h"

#include <cstdio>

namespace tw {
namespace {

bool Continuation(std::string_view text, size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
  if (at >= text.size()) return false;
  const auto c = static_cast<unsigned char>(text[at]);
  return c >= low && c <= high;
}

// The length of the printable UTF-8 character at `i`, or 0 for a byte to escape. The C1 control
// characters (U+0080 to U+009F) are escaped too: some terminals act on them.
size_t PrintableAt(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c >= 0x20 && c < 0x7F) return 1;
  if (c == 0xC2) return Continuation(text, i + 1, 0xA0, 0xBF) ? 2 : 0;
  if (c >= 0xC3 && c <= 0xDF) return Continuation(text, i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
    const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = c == 0xED ? 0x9F : 0xBF;
    return Continuation(text, i + 1, low, high) && Continuation(text, i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
    return Continuation(text, i + 1, low, high) && Continuation(text, i + 2) && Continuation(text, i + 3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

std::string Quoted(std::string_view text, size_t keep) {
  std::string out = "\"";
  size_t i = 0;
  for (size_t shown = 0; i < text.size() && shown < keep; ++shown) {
    if (const size_t n = PrintableAt(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += escaped;
      ++i;
    }
  }
  out += '"';
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes in all)";
  return out;
}

}  // namespace tw
