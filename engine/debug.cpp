#include "engine/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tul {

namespace {
constexpr DebugSettings makeSettings() {
    DebugSettings s{};
    for (int i = 0; i < kDebugLevels; ++i)
        s.modes[i] = kDebugDiscard;
    s.modes[0] = kDebugPrint;
    s.modes[2] = kDebugRing;
    return s;
}

constexpr const char* kFullMessage = "%s queue full. data will be dropped.\n";
constexpr const char* kLastFullMessage = "%s queue full. data will be dropped. No further reporting.\n";
constexpr int kReportLimit = 40;

// Length of a full-ring report as the log would store it: the "[0] " prefix
// followed by the formatted message.
int reportLength(const char* format, const char* name) { return 4 + std::snprintf(nullptr, 0, format, name); }

// A character dropped from the full log ring would be reported into the same
// ring, whose report characters are dropped and reported in turn. Nothing ever
// reads the ring, so every one of those characters is dropped: count them all
// here instead of recursing (the recursion would nest one 16 KB frame per
// report and overflow an audio thread's stack).
void dropFromLogRing(int count) {
    long pending = count;
    const int full = reportLength(kFullMessage, sLogQueue.name());
    const int last = reportLength(kLastFullMessage, sLogQueue.name());
    while (pending > 0) {
        --pending;
        const int before = sLogQueue.addDrop();
        if (before < kReportLimit)
            pending += full;
        else if (before == kReportLimit)
            pending += last;
    }
}

void putToRing(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (!sLogQueue.tryPut(*p)) {
            // Full: the rest of this text goes the same way.
            dropFromLogRing(static_cast<int>(std::strlen(p)));
            return;
        }
    }
}
} // namespace

const DebugSettings gDebug = makeSettings();
Queue<char, kLogRingSize> sLogQueue{"unnamed"};

void reportQueueFull(const char* name, int dropsBefore) {
    if (dropsBefore < kReportLimit)
        Debug::log(2, kFullMessage, name);
    else if (dropsBefore == kReportLimit)
        Debug::log(2, kLastFullMessage, name);
}

void Debug::log(int level, const char* format, ...) {
    if (level < 0 || level >= kDebugLevels)
        return;
    const int mode = gDebug.modes[level];
    if (mode == kDebugDiscard)
        return;
    va_list args;
    va_start(args, format);
    if (mode == kDebugPrint) {
        std::vprintf(format, args);
    } else {
        char buffer[16384];
        std::snprintf(buffer, sizeof buffer, "[%d] ", 0);
        putToRing(buffer);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        putToRing(buffer);
    }
    va_end(args);
}

} // namespace tul

namespace tul {
void reportPoolEmpty(const char* name) { Debug::log(2, "Pool:get: No element left in pool %s!\n", name); }
void reportStackFull(const char* name) { Debug::log(2, "%s stack full. data will be dropped.\n", name); }
void reportStackEmpty(const char* name) { Debug::log(2, "%s stack empty.\n", name); }
void reportStackDefunctPush(unsigned position, const char* name) {
    Debug::log(2, "defunct stack position %d > S in stack %s. data will be dropped.\n", static_cast<int>(position),
               name);
}
void reportStackDefunctPop(unsigned position, const char* name) {
    Debug::log(2, "defunct stack position %d in stack %s.\n", static_cast<int>(position), name);
}
} // namespace tul
