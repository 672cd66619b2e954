// Replacement allocation functions for the whole test program. They only
// count (per thread, while a counter is alive) and hand the work to glibc.
// Not compiled in a sanitizer build, whose run-time replaces them itself.
#include "allocation_counter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Plain thread-locals of the executable: reading them never allocates.
thread_local int tCounting = 0;
// Both totals only ever grow; each counter reads the difference from the totals it saw when it was
// made, so counters nested on one thread each see their own span.
thread_local long tAllocations = 0;
thread_local long long tBytes = 0;

} // namespace

namespace sv1test {

// The totals are read before counting is switched on. Because tCounting is a depth rather than a
// flag, counting stays on until the last live counter on the thread is destroyed.
ThreadAllocationCounter::ThreadAllocationCounter() : start(tAllocations), startBytes(tBytes) { ++tCounting; }
ThreadAllocationCounter::~ThreadAllocationCounter() { --tCounting; }
// For example, a start of 10 and three counted allocations since then give 13 - 10 = 3.
long ThreadAllocationCounter::count() const { return tAllocations - start; }
long long ThreadAllocationCounter::bytes() const { return tBytes - startBytes; }

void skipUncountedAllocations() {
    GTEST_SKIP() << "heap allocations are not counted in a sanitizer build (its run-time owns malloc and operator new)";
}

} // namespace sv1test

#if SV1_COUNTS_ALLOCATIONS

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

// The size asked for is recorded, not what glibc hands out. It is recorded before the call, so a
// request that then fails still counts.
inline void note(std::size_t size) {
    if (tCounting > 0) {
        ++tAllocations;
        tBytes += static_cast<long long>(size);
    }
}

// A zero-size request is counted as 0 bytes but asks malloc for 1, so operator new still returns a
// distinct non-null pointer.
void* allocateOrThrow(std::size_t size) {
    note(size);
    if (void* p = __libc_malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

} // namespace

// glibc declares these noexcept in C++.
extern "C" {

void* malloc(std::size_t size) noexcept {
    note(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    note(count * size);
    return __libc_calloc(count, size);
}

// Each call counts as one allocation, whether it grows, shrinks or starts from a null pointer.
void* realloc(void* p, std::size_t size) noexcept {
    note(size);
    return __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    note(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    note(size);
    return __libc_memalign(alignment, size);
}

// The request is counted even when the alignment is rejected. With 8-byte pointers, an alignment
// of 24 fails the power-of-two test (24 & 23 = 16) and 4 is too small. On any failure *out is left
// unchanged.
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    note(size);
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

} // extern "C"

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    note(size);
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    note(size);
    return __libc_malloc(size == 0 ? 1 : size);
}
// Frees are not counted; every delete form only hands the pointer back to glibc.
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }

#endif // SV1_COUNTS_ALLOCATIONS
