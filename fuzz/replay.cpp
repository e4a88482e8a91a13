/*
 * Hands each generated input to the replay entry, which aborts on a mismatch.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::fuzz::ReplayFile(data, size);
  return 0;
}
