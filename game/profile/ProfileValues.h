#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

/// Small rules for the values the profile keeps, shared by the profile operations and the cloud
/// save.
namespace profile_values {

/// An unlock flag's key: the prefix followed directly by the thing's key.
inline std::string FlagKey(std::string_view kind, std::string_view key) {
  std::string out(kind);
  out += key;
  return out;
}

/// Counters the profile keeps stop at the ends of their range rather than wrap.
inline int32_t Saturated(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

/// A float truncated toward zero to an int, held to the int range (NaN is 0).
inline int32_t TruncateToInt(float value) {
  if (!(std::fabs(value) < 2147483520.0f)) {
    if (std::isnan(value)) return 0;
    return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(value);
}

}  // namespace profile_values
