/*
 * Reports a broken promise on standard error, flushing it before abort ends the program without
 * normal cleanup.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace tw {

void AssertFailed(const char* condition, const char* promise, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, promise, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace tw
