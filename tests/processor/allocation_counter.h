// Counts the heap allocations the calling thread makes while a counter is
// alive: the test program replaces the global operator new and the C
// allocation functions (the framework allocates with std::malloc too).
#pragma once

namespace sv1test {

class ThreadAllocationCounter {
public:
    ThreadAllocationCounter();
    ~ThreadAllocationCounter();
    ThreadAllocationCounter(const ThreadAllocationCounter&) = delete;
    ThreadAllocationCounter& operator=(const ThreadAllocationCounter&) = delete;

    // Allocations by this thread since construction.
    long count() const;

private:
    long start;
};

} // namespace sv1test
