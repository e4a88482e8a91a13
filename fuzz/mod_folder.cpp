/*
 * Hands each generated input to the mod folder entry.
 */
#include "fuzz/FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::fuzz::ModFolder(data, size);
  return 0;
}
