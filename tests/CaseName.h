#pragma once
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace tw::test {

/// A GoogleTest case name made from a description ("-5 to 5" -> "minus5_to_5", "0.1" -> "0p1",
/// "\"Crowd\"" -> "Crowd"), so a failing case of a table says which row it was.
inline std::string CaseName(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += c;
    } else if (c == '-') {
      out += "minus";
    } else if (c == '.') {
      out += 'p';
    } else if (c == '+') {
      out += "plus";
    } else if (!out.empty() && out.back() != '_') {
      out += '_';
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "empty" : out;
}

/// The same for a number as the table writes it (no trailing zeros: 0.5 -> "0p5", 1e+06 -> "1e6").
inline std::string CaseName(double value) {
  std::string s = std::to_string(value);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return CaseName(std::string_view(s));
}

/// The same for a list ("de_DE", "en") -> "de_DE_then_en"; "none" for an empty one.
inline std::string CaseName(const std::vector<std::string>& parts) {
  if (parts.empty()) return "none";
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "_then_") + CaseName(std::string_view(p));
  return out;
}

}  // namespace tw::test
