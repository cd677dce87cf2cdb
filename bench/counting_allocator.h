#pragma once
// A counting replacement of the global allocator, for benchmarks that check a steady state makes no
// heap allocation. Include it in exactly one file of a benchmark program.

#include <atomic>
#include <cstdlib>
#include <new>

/// Calls of operator new so far.
inline std::atomic<long> gAllocations{0};

// GCC cannot see that the replaced new and delete pair up once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
