#pragma once
// What the browser build's older C++ library lacks, in one place. Both builds call these; where
// the library has the real thing they are that thing, and where it does not they give the same
// results (float text above all: tables, profiles and replays written by one build read back to
// the same values in the other).
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <type_traits>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
#endif
#if defined(__cpp_lib_jthread)
#include <stop_token>
#endif

namespace tw {

#if __has_include(<coroutine>)
namespace co = std;
#else
namespace co = std::experimental;
#endif

/// std::bit_cast.
template <class To, class From>
To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

/// std::to_chars for a float or double in its shortest form that reads back to the same value.
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::to_chars_result FloatToChars(char* first, char* last, double value);
/// std::from_chars for a float or double (chars_format::general).
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

/// The same, always by the C library's printf and strtod, whatever the C++ library has: what the
/// browser build uses. The native tests hold them to the C++ library's answers.
std::to_chars_result PortableFloatToChars(char* first, char* last, float value);
std::to_chars_result PortableFloatToChars(char* first, char* last, double value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, double& value);

/// A file's time on the system clock.
std::chrono::system_clock::time_point FileTimeToSystem(std::filesystem::file_time_type t);

#if defined(__cpp_lib_jthread)
#define TW_HAVE_THREADS 1
inline constexpr bool kHaveThreads = true;
using StopToken = std::stop_token;
using StoppableThread = std::jthread;
#else
#define TW_HAVE_THREADS 0
/// The browser build runs on one thread: no worker is ever started there, and these stand in for
/// the one that is not (see kHaveThreads).
inline constexpr bool kHaveThreads = false;
struct StopToken {
  bool stop_requested() const noexcept { return true; }
};
struct StoppableThread {
  bool joinable() const noexcept { return false; }
  void join() noexcept {}
  void request_stop() noexcept {}
};
#endif

}  // namespace tw
