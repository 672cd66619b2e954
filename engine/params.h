// The engine parameter table and the parameter endpoints.
//
// Every value that reaches the engine is addressed by a pid (0 to 1502). The
// table of descriptors is process-wide, filled once by Param::Init and
// read-only afterwards. Each engine object that reacts to parameters owns a
// ParamHost: a binding slot per pid and the rings through which values and
// 32-byte chunks arrive between blocks.
#pragma once

#include "engine/containers.h"

#include <atomic>
#include <cstdint>

namespace tul {

class Timbre;

constexpr int kNumParams = 1503;
constexpr int kMaxValueNames = 300;
constexpr int kParamNameLen = 32;
constexpr int kChunkSize = 32;

using DisplayFun = void (*)(int pid, char* buf, int len, float value, Timbre* timbre);

// Display functions; each writes at most len bytes including the terminating zero.
void norm_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void bipol_norm_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void pct_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void squared_to_db_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void input_monitor_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void rec_level_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void pan_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void layer_gain_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);
void bpm_display_fun(int pid, char* buf, int len, float value, Timbre* timbre);

enum ParamType { kParamContinuous = 0, kParamDiscrete = 1, kParamChunk = 2 };

// One engine parameter descriptor.
class Param {
public:
    char name[kParamNameLen] = {};
    char displayName[kParamNameLen] = {};
    float defaultValue = 0.0f;
    int type = kParamContinuous;
    const char* valueNames[kMaxValueNames] = {};
    int numValues = 0;
    unsigned char chunkDefault[kChunkSize] = {};
    bool bipolar = false;
    int scope = 0;
    DisplayFun displayFun = nullptr;
    int pid = -1;

    // Registers the whole table on the first call; later calls (from any
    // thread) return once the table is complete.
    static void Init();

    void init(const char* name, const char* displayName, float defaultValue, DisplayFun displayFun, int scope);
    void setDiscrete(int idx, const char* text);

    // Writes the text of value for pid: up to min(len, 32) bytes including
    // the terminating zero.
    static void PrintValue(int pid, char* buf, int len, float value, Timbre* timbre);

    static Param infos[kNumParams];
    static int HashToPid[256][kNumParams];
};

// Names the descriptors of one registration; implemented by the framework
// (paraminit.cpp) and called by Param::Init before the product's hook.
void registerFrameworkParams();

// Integer setting of an engine value: the integer part of (value + 0.0001),
// computed in double, saturated to the int range; NaN gives 0. Callers limit
// the result before doing arithmetic with it.
inline int intSetting(float value) {
    const double x = static_cast<double>(value) + 0.0001;
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(x);
}

// Pitch-class names used by key and note value names.
extern const char* const kPitchClassNames[12];

// ---------------------------------------------------------------------------

// The parameter endpoint of one engine object.
class ParamHost {
public:
    struct ParamQueueVal {
        int pid;
        float value;
    };
    struct ChunkQueueVal {
        int pid;
        unsigned char data[kChunkSize];
    };
    struct Slot {
        float* target = nullptr;
        unsigned char* chunkTarget = nullptr;
        bool changed = false;
        bool pending = false;
        float queuedValue = 0.0f;
        int pid = 0;
    };

    ParamHost();
    ParamHost(const ParamHost&) = delete;
    ParamHost& operator=(const ParamHost&) = delete;

    // Applies every queued value, then every queued chunk.
    void processQueues() {
        // Inline so that the usual case, both queues empty, costs no call.
        if (queuesEmpty())
            return;
        drainQueues();
    }
    bool queuesEmpty() const { return valueQueue.empty() && chunkQueue.empty(); }

    void bind(int pid, float* target) { slots[pid].target = target; }
    void bindChunk(int pid, unsigned char* target) { slots[pid].chunkTarget = target; }
    bool binds(int pid) const { return slots[pid].target != nullptr; }

    // Queues one value (or chunk) for a bound slot; used by Timbre::setParam.
    void queueValue(int pid, float value);
    void queueChunk(int pid, const unsigned char* data);

    // Answer of a bound slot: the pending value, else the current one.
    float slotValue(int pid) const {
        const Slot& s = slots[pid];
        return s.pending ? s.queuedValue : *s.target;
    }

    // Counts the times any changed flag was raised (a drain that applied a
    // value, or markChangedByScope), so that a reader of flags can tell at
    // once that none of them was raised since it last looked.
    unsigned changes() const { return changes_; }

    void setParamHostName(const char* name) { valueQueue.setName(name); }
    const char* paramHostName() const { return valueQueue.name(); }

    // Sets each slot's changed flag exactly when the pid's scope is one of
    // the given ones (scopes as bit mask: bit s for scope s).
    void markChangedByScope(unsigned scopeMask);

    Slot slots[kNumParams];
    void drainQueues(); // processQueues() past its check for empty queues
    Queue<ParamQueueVal, 8192> valueQueue{"ParamHost"};
    Queue<ChunkQueueVal, 1024> chunkQueue{"unnamed"};

private:
    unsigned changes_ = 0;
};

// A reader's look at an endpoint's changed flags: whether any was raised
// since its last look (ParamHost::changes), so that a reader can pass over
// its flags at once when none was.
class ParamFlagWatch {
public:
    // True at the first look (and the first after forget), then whenever a
    // flag was raised since the last look.
    bool raisedSinceLastLook(const ParamHost& host) {
        const unsigned now = host.changes();
        const bool raised = !looked_ || now != seen_;
        seen_ = now;
        looked_ = true;
        return raised;
    }
    void forget() { looked_ = false; }

private:
    unsigned seen_ = 0;
    bool looked_ = false;
};

// Parameter trace: two rings (timbre indices 0 and 1) of the last values set.
//
// Process-wide: every instance's setParam writes it from that instance's
// audio thread. A writer claims its entry with an atomic fetch_add of the
// write index, so concurrent writers land on different entries; the fields
// are relaxed atomics (plain stores on x86-64), so an entry written again by
// a writer one ring length later while a slow writer still fills it is never
// a data race. Nothing in the system reads the trace.
struct ParamTraceEntry {
    std::atomic<int> pid{-1};
    std::atomic<float> value{0.0f};
    std::atomic<std::uint64_t> time{0};
    std::atomic<int> source{-1};

    void store(int p, float v, std::uint64_t t, int s) {
        pid.store(p, std::memory_order_relaxed);
        value.store(v, std::memory_order_relaxed);
        time.store(t, std::memory_order_relaxed);
        source.store(s, std::memory_order_relaxed);
    }
};
constexpr int kParamTraceSize = 16384;
struct ParamTrace {
    ParamTraceEntry entries[2][kParamTraceSize];
    std::atomic<unsigned> writeIndex[2] = {};
};
extern ParamTrace gParamTrace;

} // namespace tul
