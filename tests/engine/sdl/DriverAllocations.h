#pragma once

#include "engine/core/Sanitizers.h"

#if TW_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace twtest {

/// While one lives, the leak checker ignores new allocations. The X, D-Bus, GL and sound drivers
/// behind SDL keep a few allocations of their own for good and are unloaded before the leak
/// report, which then cannot even name them. The engine's own code is leak-checked by the tests
/// that open no device.
struct DriverAllocations {
#if TW_ADDRESS_SANITIZER
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
#else
  DriverAllocations() {}  // user-provided, so that holding one is not an unused variable
#endif
};

}  // namespace twtest
