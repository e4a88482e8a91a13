#pragma once

/// Checks a promise one piece of our own code makes another (a caller passes unique ids, a child
/// is listed under its parent): a broken one is a programmer's error, so the check stops the
/// program at once, naming the place. Bad data from outside (the profile, templates, tables, the
/// command line) is never asserted on: it is logged and play goes on.
///
/// Checked in builds without NDEBUG (Debug, and so the sanitizer build of the tests) and wherever
/// TW_ASSERTS is defined (every TW_SANITIZE or fuzzing build); elsewhere the condition is not
/// evaluated, so it may cost what it needs to.
#if !defined(NDEBUG) || defined(TW_ASSERTS)
#define TW_ASSERTS_ON 1
#define TW_ASSERT(condition, promise) \
  ((condition) ? static_cast<void>(0) : ::tw::AssertFailed(#condition, promise, __FILE__, __LINE__))
#else
#define TW_ASSERTS_ON 0
#define TW_ASSERT(condition, promise) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif

namespace tw {

/// Writes "assertion failed" with the promise, the condition and the place to standard error and
/// aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* promise, const char* file, int line);

}  // namespace tw
