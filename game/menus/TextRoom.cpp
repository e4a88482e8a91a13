#include "game/menus/TextRoom.h"

#include <algorithm>
#include <vector>

#include "engine/ui/RichText.h"

namespace menu::text_room {
namespace {

// Widths in ems, above the widest letter of each kind of the text font in its bold weight, and a
// hinted size's rounding to whole pixels on top.
constexpr float kSpace = 0.42f;
constexpr float kNarrow = 0.50f;  // i l j f r t . , : ; ' ! | ( ) [ ]
constexpr float kLower = 0.76f;   // other small letters, digits, most signs
constexpr float kUpper = 0.92f;   // capitals, and letters beyond ASCII
constexpr float kWide = 1.22f;    // m w M W @ % & and everything past the Latin pages
constexpr float kLine = 1.25f;    // the font's line skip, rounded up at small sizes
constexpr char32_t kEllipsis = 0x2026;

float Em(char32_t c) {
  if (c == ' ') return kSpace;
  if (c < 0x80) {
    switch (c) {
      case 'i': case 'l': case 'j': case 'f': case 'r': case 't': case '.': case ',': case ':': case ';':
      case '\'': case '!': case '|': case '(': case ')': case '[': case ']':
        return kNarrow;
      case 'm': case 'w': case 'M': case 'W': case '@': case '%': case '&':
        return kWide;
      case '+': case '=': case '<': case '>': case '~': case '#': case '^':
        return kUpper;
      default:
        return c >= 'A' && c <= 'Z' ? kUpper : kLower;
    }
  }
  return c < 0x2000 ? kUpper : kWide;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(tw::NextCodePoint(s, i));
  return out;
}

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

float Width(const std::u32string& s, size_t begin, size_t end, float fontSize) {
  float w = 0;
  for (size_t k = begin; k < end; ++k) w += Em(s[k]);
  return w * fontSize;
}

float Weight(bool bold) { return bold ? 1.0f : 0.93f; }

}  // namespace

float LineHeight(float fontSize) { return fontSize * kLine; }

float WidthOf(std::string_view text, float fontSize, bool bold) {
  const std::u32string s = Decode(text);
  return Width(s, 0, s.size(), fontSize) * Weight(bold);
}

int LinesFor(std::string_view text, float fontSize, bool bold, float width) {
  const std::u32string s = Decode(text);
  const float size = fontSize * Weight(bold);
  // A little less than the box, for a hinted size's rounding.
  width *= 0.96f;
  int lines = 1;
  float x = 0;
  // The font's own greedy breaking at spaces, with every letter at its widest: a line here never
  // holds less than the drawn one, so the count is never short.
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\n') {
      ++lines;
      x = 0;
      ++i;
      continue;
    }
    if (s[i] == ' ') {
      x += kSpace * size;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && s[end] != ' ' && s[end] != '\n') ++end;
    const float w = Width(s, i, end, size);
    if (x > 0 && x + w > width) {
      ++lines;
      x = 0;
    }
    // A word wider than the line is broken by the font wherever it runs out of room.
    if (w > width) {
      float run = 0;
      for (size_t k = i; k < end; ++k) {
        const float e = Em(s[k]) * size;
        if (run > 0 && run + e > width) {
          ++lines;
          run = 0;
        }
        run += e;
      }
      x = run;
    } else {
      x += w;
    }
    i = end;
  }
  return lines;
}

float HeightFor(std::string_view text, float fontSize, bool bold, float width) {
  return static_cast<float>(LinesFor(text, fontSize, bold, width)) * LineHeight(fontSize) + fontSize * 0.3f;
}

std::string Fit(std::string_view text, float fontSize, bool bold, float width, std::size_t maxLetters) {
  std::u32string s = Decode(text);
  for (char32_t& c : s) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = ' ';
  }
  if (maxLetters > 0 && s.size() > maxLetters) {
    s.resize(maxLetters - 1);
    s.push_back(kEllipsis);
  }
  const float size = fontSize * Weight(bold);
  const float room = width * 0.94f;
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      out.push_back(' ');
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && s[end] != ' ') ++end;
    std::u32string word = s.substr(i, end - i);
    if (Width(word, 0, word.size(), size) > room) {
      // Keep the start and the end, which say most of a path or a name.
      std::u32string head = word, tail;
      const size_t half = word.size() / 2;
      head = word.substr(0, half);
      tail = word.substr(half);
      const float ellipsis = Em(kEllipsis) * size;
      while (!head.empty() || !tail.empty()) {
        const float w = Width(head, 0, head.size(), size) + Width(tail, 0, tail.size(), size) + ellipsis;
        if (w <= room) break;
        if (head.size() >= tail.size() && !head.empty()) {
          head.pop_back();
        } else if (!tail.empty()) {
          tail.erase(tail.begin());
        }
      }
      word = head;
      word.push_back(kEllipsis);
      word += tail;
    }
    for (char32_t c : word) Append(out, c);
    i = end;
  }
  return out;
}

}  // namespace menu::text_room
