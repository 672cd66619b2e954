// Counts the heap allocations the calling thread makes while a counter is
// alive, and the bytes they ask for: the test program replaces the global operator new and the C
// allocation functions (the framework allocates with std::malloc too).
//
// A sanitizer's run-time owns those functions itself, so in a sanitizer build
// the replacements step aside and nothing is counted; checks of the count
// then mark their test skipped (SV1_EXPECT_NO_ALLOCATIONS) and the rest of the
// test still runs.
#pragma once

#include "tests/support/sanitizer.h"

#include <gtest/gtest.h>

#define SV1_COUNTS_ALLOCATIONS (!SV1_UNDER_SANITIZER)

namespace sv1test {

constexpr bool kCountsAllocations = SV1_COUNTS_ALLOCATIONS != 0;

class ThreadAllocationCounter {
public:
    ThreadAllocationCounter();
    ~ThreadAllocationCounter();
    ThreadAllocationCounter(const ThreadAllocationCounter&) = delete;
    ThreadAllocationCounter& operator=(const ThreadAllocationCounter&) = delete;

    // Allocations by this thread since construction (always 0 where
    // allocations are not counted).
    long count() const;
    // The bytes they asked for.
    long long bytes() const;

private:
    long start;
    long long startBytes;
};

// Marks the running test skipped because allocations are not counted in
// this build. The test goes on: its other checks still run and a failure
// among them still fails it.
void skipUncountedAllocations();

} // namespace sv1test

// Expects no allocation where allocations are counted; elsewhere the test
// reports itself skipped. count is evaluated in either case.
#define SV1_EXPECT_NO_ALLOCATIONS(count)           \
    do {                                           \
        const long sv1AllocationCount = (count);   \
        if (::sv1test::kCountsAllocations)         \
            EXPECT_EQ(sv1AllocationCount, 0);      \
        else                                       \
            ::sv1test::skipUncountedAllocations(); \
    } while (false)
