/*
 * Splits text with inline bold, size and colour tags into runs of one style each, and decodes
 * UTF-8 one code point at a time. The parser scans bytes without decoding them: its markers are
 * ASCII, which never occurs inside a multi-byte UTF-8 sequence, so no character is cut. Nested
 * tags live on a stack whose top styles the text being gathered.
 */
#include "engine/ui/RichText.h"

#include <charconv>

#include "engine/core/Compat.h"

namespace tw {
namespace {

// Takes #RRGGBB or #RRGGBBAA; with six digits alpha stays 255, so "#FF8000" gives 255, 128, 0, 255
// before the division.
bool ParseHexColor(std::string_view v, Color& c) {
  if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
  unsigned parts[4] = {255, 255, 255, 255};
  for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    auto r = std::from_chars(v.data() + 1 + k * 2, v.data() + 3 + k * 2, parts[k], 16);
    if (r.ec != std::errc()) return false;
  }
  c = {static_cast<float>(parts[0]) / 255, static_cast<float>(parts[1]) / 255, static_cast<float>(parts[2]) / 255,
       static_cast<float>(parts[3]) / 255};
  return true;
}

}  // namespace

// Needs `i` below `s.size()`. The bytes E2 82 AC build up 0x2, 0x82, then 0x20AC, and `i` moves by
// 3. Malformed input yields U+FFFD and moves `i` by one byte, so a caller's loop always advances
// and can pick up again at the next valid character.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = 0;
  char32_t cp = 0;
  if (b < 0x80) {
    ++i;
    return b;
  }
  if ((b >> 5) == 6) {
    n = 1;
    cp = b & 0x1F;
  } else if ((b >> 4) == 14) {
    n = 2;
    cp = b & 0x0F;
  } else if ((b >> 3) == 30) {
    n = 3;
    cp = b & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + n >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (size_t k = 1; k <= n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += n + 1;
  return cp;
}

void ParseRichText(std::string_view text, float baseSize, bool baseBold, std::vector<TextRun>& out) {
  out.clear();
  struct Style {
    float size;
    bool bold;
    bool hasColor;
    Color color;
    char tag;  // 's', 'b', 'c' for the tag that opened it
  };
  std::vector<Style> stack{{baseSize, baseBold, false, Color::White(), 0}};
  std::string current;
  // Must run before the stack changes, or the gathered text would take the new style.
  auto flush = [&] {
    if (current.empty()) return;
    const Style& s = stack.back();
    out.push_back({std::move(current), s.size, s.bold, s.hasColor, s.color});
    current.clear();
  };
  // Closes only the innermost tag: in "<b><size=20>x</b>" the "</b>" does not match and stays as
  // text.
  auto pop = [&](char tag) {
    if (stack.size() > 1 && stack.back().tag == tag) {
      flush();
      stack.pop_back();
      return true;
    }
    return false;
  };
  size_t i = 0;
  while (i < text.size()) {
    const char ch = text[i];
    if (ch == '\n') {
      flush();
      // A line break is a run of its own, carrying the current size and weight.
      out.push_back({"\n", stack.back().size, stack.back().bold, false, Color::White()});
      ++i;
      continue;
    }
    if (ch == '<') {
      const size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, end - i - 1);
        bool used = false;
        if (tag == "b") {
          flush();
          Style s = stack.back();
          s.bold = true;
          s.tag = 'b';
          stack.push_back(s);
          used = true;
        } else if (tag == "/b") {
          used = pop('b');
        } else if (tag == "/size") {
          used = pop('s');
        } else if (tag == "/color") {
          used = pop('c');
        } else if (tag.starts_with("size=")) {
          float v = 0;
          std::string_view num = tag.substr(5);
          auto r = FloatFromChars(num.data(), num.data() + num.size(), v);
          // The whole value must be a positive number, so "<size=12px>" is kept as text.
          if (r.ec == std::errc() && r.ptr == num.data() + num.size() && v > 0) {
            flush();
            Style s = stack.back();
            s.size = v;
            s.tag = 's';
            stack.push_back(s);
            used = true;
          }
        } else if (tag.starts_with("color=")) {
          Color c;
          if (ParseHexColor(tag.substr(6), c)) {
            flush();
            Style s = stack.back();
            s.hasColor = true;
            s.color = c;
            s.tag = 'c';
            stack.push_back(s);
            used = true;
          }
        }
        if (used) {
          i = end + 1;
          continue;
        }
      }
    }
    // Unused tags and a lone '<' end up here and are shown literally.
    current.push_back(ch);
    ++i;
  }
  flush();
}

}  // namespace tw
