#pragma once
#include <cstdint>

namespace tw {
/// Heap allocations made by this process so far (every operator new counts one).
uint64_t AllocationCount();
}  // namespace tw
