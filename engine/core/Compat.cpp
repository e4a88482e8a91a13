#include "engine/core/Compat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace tw {
namespace {

template <class T>
T ReadBack(const char* text) {
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

// The digits of a decimal one unit of its last digit above (`up`) or below: false when that takes
// it to another number of digits (a shorter form was tried before).
bool Neighbour(std::string& digits, int& exponent, bool up) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (up ? digits[i] != '9' : digits[i] != '0') {
      digits[i] = static_cast<char>(digits[i] + (up ? 1 : -1));
      if (!up && i == 0 && digits[0] == '0') return false;
      return true;
    }
    digits[i] = up ? '0' : '9';
  }
  if (!up) return false;
  digits.insert(digits.begin(), '1');
  digits.pop_back();
  ++exponent;
  return true;
}

template <class T>
bool ReadsBack(const std::string& digits, int exponent, T value) {
  std::string text(digits.substr(0, 1));
  if (digits.size() > 1) text += "." + digits.substr(1);
  text += "e" + std::to_string(exponent);
  return ReadBack<T>(text.c_str()) == std::fabs(value);
}

// The shortest digits that read back to `value` (finite, not zero), the closest of them to it:
// `digits` without the point or trailing zeros, and the decimal exponent of the first digit.
// Printf's %e gives the closest digits of each length; beside a power of two, where the values
// below lie twice as close as those above, only a neighbour of them may read back.
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
  constexpr int kMost = std::numeric_limits<T>::max_digits10;
  char text[64];
  const auto split = [&] {
    const char* p = text;
    digits.clear();
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits.push_back(*p);
    }
    exponent = std::atoi(p + 1);
  };
  for (int precision = 1; precision <= kMost; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision - 1, std::fabs(static_cast<double>(value)));
    split();
    if (precision == kMost || ReadsBack(digits, exponent, value)) break;
    const std::string nearest = digits;
    const int nearestExponent = exponent;
    if (Neighbour(digits, exponent, true) && ReadsBack(digits, exponent, value)) break;
    digits = nearest;
    exponent = nearestExponent;
    if (Neighbour(digits, exponent, false) && ReadsBack(digits, exponent, value)) break;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class T>
std::to_chars_result PortableToChars(char* first, char* last, T value) {
  std::string out;
  if (std::signbit(value)) out.push_back('-');
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += "inf";
  } else if (value == 0) {
    out.push_back('0');
  } else {
    std::string digits;
    int e = 0;
    ShortestDigits(value, digits, e);
    const int n = static_cast<int>(digits.size());
    const int exponentDigits = std::abs(e) >= 100 ? 3 : 2;
    const int scientific = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    const int fixed = e >= 0 ? (n <= e + 1 ? e + 1 : n + 1) : 1 + n - e;
    if (fixed <= scientific) {
      if (e >= 0 && n <= e + 1) {
        // A whole number: its exact digits (as many as the shortest form's, and the closest).
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", std::fabs(static_cast<double>(value)));
        out += text;
      } else if (e >= 0) {
        out += digits.substr(0, static_cast<size_t>(e) + 1);
        out.push_back('.');
        out += digits.substr(static_cast<size_t>(e) + 1);
      } else {
        out += "0.";
        out.append(static_cast<size_t>(-e - 1), '0');
        out += digits;
      }
    } else {
      out.push_back(digits[0]);
      if (n > 1) {
        out.push_back('.');
        out += digits.substr(1);
      }
      char text[16];
      std::snprintf(text, sizeof text, "e%c%0*d", e < 0 ? '-' : '+', exponentDigits, std::abs(e));
      out += text;
    }
  }
  if (static_cast<size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

bool Lower(char c, char want) { return c == want || c == want - 'a' + 'A'; }
bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word != 0; ++word, ++p) {
    if (p == last || !Lower(*p, *word)) return false;
  }
  return true;
}
bool Digit(char c) { return c >= '0' && c <= '9'; }

template <class T>
std::from_chars_result PortableFromChars(const char* first, const char* last, T& value) {
  // The longest prefix in from_chars' general form: [-](digits[.digits]|.digits)[e[+|-]digits],
  // or inf, infinity, nan, nan(chars).
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (StartsWithWord(p, last, "inf")) {
    p += StartsWithWord(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (StartsWithWord(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (Digit(*q) || Lower(*q, 'a') || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
    return {p, std::errc()};
  }
  const char* start = p;
  int mantissaDigits = 0;
  bool nonzero = false;
  while (p != last && Digit(*p)) {
    nonzero = nonzero || *p != '0';
    ++p;
    ++mantissaDigits;
  }
  if (p != last && *p == '.') {
    const char* q = p + 1;
    int fraction = 0;
    while (q != last && Digit(*q)) {
      nonzero = nonzero || *q != '0';
      ++q;
      ++fraction;
    }
    if (mantissaDigits + fraction > 0) p = q;
    mantissaDigits += fraction;
  }
  if (mantissaDigits == 0) return {first, std::errc::invalid_argument};
  if (p != last && Lower(*p, 'e')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && Digit(*q)) {
      while (q != last && Digit(*q)) ++q;
      p = q;
    }
  }
  std::string text(negative ? "-" : "");
  text.append(start, p);
  errno = 0;
  const T read = ReadBack<T>(text.c_str());
  // Too large, or too small to be anything but zero: out of range, the value left alone (a
  // result among the subnormals is a value like any other).
  if (errno == ERANGE && (std::isinf(read) || (read == 0 && nonzero))) return {p, std::errc::result_out_of_range};
  value = read;
  return {p, std::errc()};
}

// The C++ library's own where it has float text, else the portable one.
template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value);
#else
  return PortableToChars(first, last, value);
#endif
}
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, std::chars_format::general);
#else
  return PortableFromChars(first, last, value);
#endif
}

}  // namespace

std::to_chars_result PortableFloatToChars(char* first, char* last, float value) { return PortableToChars(first, last, value); }
std::to_chars_result PortableFloatToChars(char* first, char* last, double value) { return PortableToChars(first, last, value); }
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value) {
  return PortableFromChars(first, last, value);
}
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value) {
  return PortableFromChars(first, last, value);
}

std::to_chars_result FloatToChars(char* first, char* last, float value) { return ToChars(first, last, value); }
std::to_chars_result FloatToChars(char* first, char* last, double value) { return ToChars(first, last, value); }
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) { return FromChars(first, last, value); }
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) { return FromChars(first, last, value); }

std::chrono::system_clock::time_point FileTimeToSystem(std::filesystem::file_time_type t) {
#if defined(_LIBCPP_VERSION)
  // libc++'s file clock counts from the Unix epoch, as the system clock does.
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(t.time_since_epoch()));
#else
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
#endif
}

}  // namespace tw
