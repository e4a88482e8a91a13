#pragma once
#include <cstdint>

namespace tw {
/// Heap allocations made by this process so far (every operator new counts one).
uint64_t AllocationCount();
/// While on, every allocation prints its call stack to standard error (finding the frames that
/// allocate; the simulator turns it on after warm-up when TW_TRACE_ALLOCATIONS is set).
void TraceAllocations(bool on);
}  // namespace tw
