#pragma once
#include <charconv>
#include <string>
#include <string_view>

namespace app {

/// A picture is drawn into one surface in memory: 8K is the largest screen we render for.
constexpr int kMinShotSide = 32;
constexpr int kMaxShotSide = 8192;
constexpr long long kMaxShotArea = 7680LL * 4320LL;

/// Reads a picture size "WIDTHxHEIGHT" (whole decimal numbers, nothing else on either side).
/// Returns what is wrong with it, or "" with `width` and `height` set.
inline std::string ShotSizeProblem(std::string_view text, int& width, int& height) {
  auto whole = [](std::string_view part, int& value) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    return !part.empty() && ec == std::errc() && end == part.data() + part.size();
  };
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) {
    return "is not WIDTHxHEIGHT (for example 1920x1080)";
  }
  if (w < kMinShotSide || h < kMinShotSide || w > kMaxShotSide || h > kMaxShotSide) {
    return "has a side outside " + std::to_string(kMinShotSide) + " to " + std::to_string(kMaxShotSide) +
           " pixels: each side must be between the two";
  }
  if (static_cast<long long>(w) * h > kMaxShotArea) return "is larger than 7680x4320 pixels";
  width = w;
  height = h;
  return {};
}

}  // namespace app
