#pragma once
// Counts every heap allocation of the benchmark process: the C allocator (malloc, calloc, realloc and
// the aligned kinds) is replaced by counting wrappers over glibc's own, so allocations made by
// libraries (libstdc++, SDL, Box2D) count as well as operator new, which is routed through malloc.
// Include it in exactly one file of a benchmark program.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

/// Allocations so far: calls of malloc, calloc, realloc (a new block or a resize), memalign,
/// posix_memalign, aligned_alloc, valloc, pvalloc, and so of operator new.
inline std::atomic<long> gAllocations{0};
/// Calls of free with a block.
inline std::atomic<long> gFrees{0};

extern "C" {
// glibc's allocator under its own names.
void* __libc_malloc(std::size_t n);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_memalign(std::size_t alignment, std::size_t n);
void* __libc_valloc(std::size_t n);
void* __libc_pvalloc(std::size_t n);
void __libc_free(void* p);
}

namespace counting_allocator {
inline void count() {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace counting_allocator

extern "C" {
void* malloc(std::size_t n) {
    counting_allocator::count();
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    counting_allocator::count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    counting_allocator::count();
    return __libc_realloc(p, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
    counting_allocator::count();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    counting_allocator::count();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    counting_allocator::count();
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t n) {
    counting_allocator::count();
    return __libc_valloc(n);
}
void* pvalloc(std::size_t n) {
    counting_allocator::count();
    return __libc_pvalloc(n);
}
void free(void* p) {
    if (p) gFrees.fetch_add(1, std::memory_order_relaxed);
    __libc_free(p);
}
}

// operator new goes through the counted malloc.
// GCC cannot see that the replaced new and delete pair up once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
