// Heap allocations of a benchmark program, counted while g_counting is set: the program's
// global operator new is replaced by one that counts. Include it in one file of a program.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operators pair malloc with free; the compiler cannot see that they replace the
// global ones and warns about the pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocs{0};
static std::atomic<bool> g_counting{false};
// Called after each counted allocation when set: a program that wants to know where it
// allocates records the call stack there. It must not allocate itself.
static void (*g_alloc_hook)() = nullptr;

void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocs.fetch_add(1);
    if (g_alloc_hook) g_alloc_hook();
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
