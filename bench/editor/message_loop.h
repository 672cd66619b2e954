// What the editor benchmarks that run the message loop share: the loop's
// step as the plug-in client's own loop takes it, and the process's CPU time.
#pragma once

#include <chrono>
#include <sys/resource.h>

namespace juce {
// The message loop's step, as the plug-in client's own loop uses it.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace sv1bench {

// Runs the blocking message loop for seconds.
inline void runMessageLoopFor(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
        juce::dispatchNextMessageOnSystemQueue(false);
}

// The CPU time of every thread of the process so far.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace sv1bench
