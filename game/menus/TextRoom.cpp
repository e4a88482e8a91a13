#include "game/menus/TextRoom.h"

#include <algorithm>
#include <vector>

#include "engine/ui/RichText.h"

namespace menu::text_room {
namespace {

// Advances in ems of the text font, ' ' to '~', each the widest it comes to at any size from 12
// to 100 pixels (the hinted sizes round them), in the regular and the bold weight.
constexpr float kRegular[95] = {
    0.334f, 0.429f, 0.500f, 0.867f, 0.667f, 0.967f, 0.800f, 0.308f, 0.417f, 0.417f, 0.539f, 0.867f,
    0.334f, 0.389f, 0.334f, 0.358f, 0.667f, 0.667f, 0.667f, 0.667f, 0.667f, 0.667f, 0.667f, 0.667f,
    0.667f, 0.667f, 0.358f, 0.358f, 0.867f, 0.867f, 0.867f, 0.563f, 1.000f, 0.715f, 0.715f, 0.723f,
    0.800f, 0.667f, 0.600f, 0.800f, 0.786f, 0.334f, 0.334f, 0.693f, 0.584f, 0.889f, 0.770f, 0.813f,
    0.625f, 0.813f, 0.723f, 0.667f, 0.643f, 0.770f, 0.715f, 1.000f, 0.715f, 0.643f, 0.715f, 0.417f,
    0.358f, 0.417f, 0.867f, 0.539f, 0.539f, 0.643f, 0.667f, 0.584f, 0.667f, 0.643f, 0.385f, 0.667f,
    0.667f, 0.308f, 0.308f, 0.616f, 0.308f, 1.000f, 0.667f, 0.643f, 0.667f, 0.667f, 0.438f, 0.542f,
    0.417f, 0.667f, 0.616f, 0.847f, 0.616f, 0.616f, 0.550f, 0.667f, 0.358f, 0.667f, 0.867f,
};
constexpr float kBold[95] = {
    0.385f, 0.477f, 0.542f, 0.867f, 0.723f, 1.000f, 0.895f, 0.334f, 0.479f, 0.479f, 0.546f, 0.867f,
    0.417f, 0.438f, 0.417f, 0.389f, 0.723f, 0.723f, 0.723f, 0.723f, 0.723f, 0.723f, 0.723f, 0.723f,
    0.723f, 0.723f, 0.429f, 0.429f, 0.867f, 0.867f, 0.867f, 0.616f, 1.000f, 0.800f, 0.786f, 0.770f,
    0.858f, 0.715f, 0.715f, 0.847f, 0.867f, 0.401f, 0.401f, 0.800f, 0.667f, 1.000f, 0.867f, 0.875f,
    0.770f, 0.875f, 0.800f, 0.750f, 0.715f, 0.847f, 0.800f, 1.134f, 0.800f, 0.750f, 0.750f, 0.479f,
    0.389f, 0.479f, 0.867f, 0.539f, 0.539f, 0.700f, 0.750f, 0.616f, 0.750f, 0.715f, 0.467f, 0.750f,
    0.750f, 0.369f, 0.369f, 0.693f, 0.369f, 1.084f, 0.750f, 0.715f, 0.750f, 0.750f, 0.500f, 0.625f,
    0.500f, 0.750f, 0.667f, 0.948f, 0.667f, 0.667f, 0.616f, 0.750f, 0.389f, 0.750f, 0.867f,
};
// Beyond ASCII, the widest of each block: Latin-1 and Latin Extended-A, the rest of Latin, Greek
// and Cyrillic, everything else (signs, other scripts, the box of a letter the font lacks).
constexpr float kLatin[2] = {1.1f, 1.2f};
constexpr float kLatinMore[2] = {1.444f, 1.583f};
constexpr float kGreekCyrillic[2] = {1.214f, 1.429f};
constexpr float kOther[2] = {1.769f, 1.923f};
constexpr float kLine = 1.24f;  // the font's line skip, at its largest
constexpr char32_t kEllipsis = 0x2026;

float Em(char32_t c, bool bold) {
  const int w = bold ? 1 : 0;
  if (c >= 0x20 && c < 0x7F) return (bold ? kBold : kRegular)[c - 0x20];
  if (c < 0xA0) return kRegular[0];
  if (c < 0x180) return kLatin[w];
  if (c < 0x250) return kLatinMore[w];
  if (c >= 0x370 && c < 0x530) return kGreekCyrillic[w];
  return kOther[w];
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

float Width(const std::u32string& s, size_t begin, size_t end, float fontSize, bool bold) {
  float w = 0;
  for (size_t k = begin; k < end; ++k) w += Em(s[k], bold);
  return w * fontSize;
}

}  // namespace

float LineHeight(float fontSize) { return fontSize * kLine; }

float WidthOf(std::string_view text, float fontSize, bool bold) {
  const std::u32string s = Decode(text);
  return Width(s, 0, s.size(), fontSize, bold);
}

int LinesFor(std::string_view text, float fontSize, bool bold, float width) {
  const std::u32string s = Decode(text);
  const float size = fontSize;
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
      x += Em(' ', bold) * size;
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && s[end] != ' ' && s[end] != '\n') ++end;
    const float w = Width(s, i, end, size, bold);
    if (x > 0 && x + w > width) {
      ++lines;
      x = 0;
    }
    // A word wider than the line is broken by the font wherever it runs out of room.
    if (w > width) {
      float run = 0;
      for (size_t k = i; k < end; ++k) {
        const float e = Em(s[k], bold) * size;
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
  const float size = fontSize;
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
    if (Width(word, 0, word.size(), size, bold) > room) {
      // Keep the start and the end, which say most of a path or a name.
      std::u32string head = word, tail;
      const size_t half = word.size() / 2;
      head = word.substr(0, half);
      tail = word.substr(half);
      const float ellipsis = Em(kEllipsis, bold) * size;
      while (!head.empty() || !tail.empty()) {
        const float w = Width(head, 0, head.size(), size, bold) + Width(tail, 0, tail.size(), size, bold) + ellipsis;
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
