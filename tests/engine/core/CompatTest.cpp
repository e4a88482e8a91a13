// The browser build writes and reads float text through the C library (its C++ library has no
// float to_chars or from_chars); these hold that path to the native library's answers, so a table,
// a profile or a replay means the same in both builds.
#include "engine/core/Compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

template <class T>
std::string Native(T v) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}
template <class T>
std::string Portable(T v) {
  char text[64];
  const auto r = tw::PortableFloatToChars(text, text + sizeof text, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(text, r.ptr);
}

// Random bit patterns (every exponent, subnormals, infinities and NaNs among them), each power of
// two and its neighbours (where the shortest digits lie on the far side), and round decimals.
std::vector<float> FloatCases() {
  std::vector<float> cases;
  std::mt19937 rng(12345);
  for (int i = 0; i < 40000; ++i) cases.push_back(tw::BitCast<float>(static_cast<uint32_t>(rng())));
  for (int e = -149; e < 128; ++e) {
    const float f = std::ldexp(1.0f, e);
    cases.insert(cases.end(), {f, std::nextafter(f, 0.0f), std::nextafter(f, std::numeric_limits<float>::infinity())});
  }
  for (int i = 0; i < 3000; ++i) cases.insert(cases.end(), {static_cast<float>(i), i / 100.0f, i * 0.001f, i * 1e7f});
  cases.insert(cases.end(), {0.0f, -0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()});
  return cases;
}

TEST(CompatFloatText, PortableFloatTextIsTheNativeTextAndReadsBackToTheSameValue) {
  for (const float f : FloatCases()) {
    const std::string text = Portable(f);
    ASSERT_EQ(text, Native(f)) << std::hexfloat << f;
    if (std::isnan(f)) continue;
    float back = 0;
    const auto r = tw::PortableFloatFromChars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(tw::BitCast<uint32_t>(back), tw::BitCast<uint32_t>(f)) << text;
    float native = 0;
    tw::FloatFromChars(text.data(), text.data() + text.size(), native);
    ASSERT_EQ(tw::BitCast<uint32_t>(native), tw::BitCast<uint32_t>(f)) << text;
  }
}

TEST(CompatFloatText, PortableDoubleTextIsTheNativeText) {
  std::mt19937_64 rng(777);
  for (int i = 0; i < 20000; ++i) {
    const double d = tw::BitCast<double>(static_cast<uint64_t>(rng()));
    ASSERT_EQ(Portable(d), Native(d)) << std::hexfloat << d;
  }
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(Portable(i / 100.0), Native(i / 100.0));
  for (int e = -1074; e < 1024; e += 7) ASSERT_EQ(Portable(std::ldexp(1.0, e)), Native(std::ldexp(1.0, e)));
}

TEST(CompatFloatText, ShortBufferIsRefused) {
  char text[3];
  EXPECT_EQ(tw::PortableFloatToChars(text, text + sizeof text, 1.25f).ec, std::errc::value_too_large);
  EXPECT_EQ(tw::FloatToChars(text, text + sizeof text, 1.25f).ec, std::errc::value_too_large);
}

// What the readers see in tables, scripts and rich text: where the number stops, what is refused,
// and out-of-range values left alone, the same through both paths.
TEST(CompatFloatText, PortableReadingStopsAndRefusesAsTheNativeDoes) {
  const std::vector<std::string> texts = {
      "1.5", "-2.25", "0", "-0", "3.", ".5", "-.5", "1e5", "1E-3", "2e+2", "7e", "7e+", "8x", "1.5.2", "+1", " 1", "",
      "-", ".", "e5", "1e40", "-1e40", "1e-50", "1e-40", "inf", "-INF", "infinity", "infin", "nan", "NaN(abc)", "nanx",
      "0x10", "00012.50", "123456789012345678901234567890", "3.4028235e38", "3.4028236e38", "1.17549435e-38abc"};
  for (const std::string& t : texts) {
    float native = 42.0f, portable = 42.0f;
    const char* end = t.data() + t.size();
    const auto a = std::from_chars(t.data(), end, native, std::chars_format::general);
    const auto b = tw::PortableFloatFromChars(t.data(), end, portable);
    EXPECT_EQ(a.ec, b.ec) << '"' << t << '"';
    EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data()) << '"' << t << '"';
    if (std::isnan(native)) {
      EXPECT_TRUE(std::isnan(portable)) << t;
    } else {
      EXPECT_EQ(tw::BitCast<uint32_t>(native), tw::BitCast<uint32_t>(portable)) << '"' << t << '"';
    }
    double nativeD = 42.0, portableD = 42.0;
    const auto c = std::from_chars(t.data(), end, nativeD, std::chars_format::general);
    const auto d = tw::PortableFloatFromChars(t.data(), end, portableD);
    EXPECT_EQ(c.ec, d.ec) << '"' << t << '"';
    EXPECT_EQ(c.ptr - t.data(), d.ptr - t.data()) << '"' << t << '"';
    if (!std::isnan(nativeD)) {
      EXPECT_EQ(nativeD, portableD) << '"' << t << '"';
    }
  }
}

TEST(CompatFileTime, FileTimeIsOnTheSystemClock) {
  const auto now = std::chrono::system_clock::now();
  const auto file = std::filesystem::file_time_type::clock::now();
  const auto diff = tw::FileTimeToSystem(file) - now;
  EXPECT_LT(std::chrono::abs(diff), std::chrono::seconds(5));
}

}  // namespace
