// Diagnostics: one printf-style entry point whose level decides whether a
// message is printed, kept in the process-wide log ring, or discarded.
#pragma once

#include "engine/containers.h"

namespace tul {

constexpr int kDebugLevels = 22;
constexpr int kLogRingSize = 65536;

enum DebugMode { kDebugDiscard = 0, kDebugRing = 1, kDebugPrint = 2 };

struct DebugSettings {
    // Fixed at program start: level 0 prints, level 2 (errors) goes to the
    // ring, every other level is discarded.
    int modes[kDebugLevels];
};

extern const DebugSettings gDebug;

// The log ring. Nothing in the system reads it back; once full, every further
// character is dropped and counted.
extern Queue<char, kLogRingSize> sLogQueue;

class Debug {
public:
    static void log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
};

} // namespace tul
