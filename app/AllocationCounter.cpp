/*
 * Replaces the global allocation functions: each request is counted, its call stack is printed
 * while tracing is on, and the memory then comes from malloc or aligned_alloc. Both kinds are
 * released with free, so the delete forms are all alike. The counter and the switch are shared by
 * all threads; relaxed order is enough because no other data depends on them.
 */
#include "app/AllocationCounter.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <execinfo.h>

// The simulator reports allocations per frame, so the executable counts every operator new.
namespace {
std::atomic<uint64_t> allocations{0};
std::atomic<bool> tracing{false};
// Stops an allocation made while a trace is being printed from starting another trace without end;
// other threads go on tracing.
thread_local bool inTrace = false;

// While tracing, each allocation prints the call stack that made it to standard error (resolve
// the addresses with addr2line -e build/tarnwick -f -C -i).
void Trace(std::size_t size) {
  if (!tracing.load(std::memory_order_relaxed) || inTrace) return;
  inTrace = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  std::fprintf(stderr, "allocation of %zu bytes:\n", size);
  // Writes straight to the descriptor, without the malloc that backtrace_symbols would need.
  backtrace_symbols_fd(frames, n, 2);
  inTrace = false;
}

void* Allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  Trace(size);
  // malloc(0) may return null, which would look like exhausted memory below.
  if (size == 0) size = 1;
  void* p = std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  Trace(size);
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32.
  void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

uint64_t tw::AllocationCount() { return allocations.load(std::memory_order_relaxed); }
void tw::TraceAllocations(bool on) { tracing.store(on, std::memory_order_relaxed); }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
