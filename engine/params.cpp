/*
 * Holds the process-wide parameter descriptor table with its name hash, the display functions that
 * turn a 0 to 1 value into text, and the per-object ParamHost endpoint. Param::Init clears the
 * hash and runs both registrations once. init places each descriptor by its position in infos and
 * files its pid under the hash of its name, and setDiscrete copies value names into a shared
 * string pool. ParamHost::queueValue and queueChunk feed two queues, and drainQueues writes their
 * records into bound targets, raising changed flags and the changes counter that ParamFlagWatch
 * compares.
 */
#include "engine/params.h"

#include "engine/debug.h"
#include "engine/timbre.h"
#include "synth/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tul {

// Each of the 256 buckets is kNumParams wide, so one bucket could hold every pid. Buckets fill
// from the front, and the first -1 ends the used part.
Param Param::infos[kNumParams];
int Param::HashToPid[256][kNumParams];

namespace {

// 50000 strings of kParamNameLen bytes shared by all value names; setDiscrete gives up on a value
// name when get returns null.
StringPool<50000, kParamNameLen> sParamStringPool{"ParamString"};

// The hash must be all -1 before any init runs, because init scans a bucket up to its first -1.
// Framework descriptors are registered before the product's.
void registerAll() {
    for (auto& bucket : Param::HashToPid)
        for (int& entry : bucket)
            entry = -1;
    registerFrameworkParams();
    Synth::InitParams(Param::infos);
}

// Copies a scratch text into buf with at most len bytes, terminated.
void copyOut(char* buf, int len, const char* text) {
    // len - 1 leaves room for the terminator: len 1 gives an empty string, and len 0 or less
    // writes nothing.
    if (len <= 0)
        return;
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(len - 1));
    std::memcpy(buf, text, n);
    buf[n] = 0;
}

void copyMinusInf(char* buf, int len) { copyOut(buf, len, "-inf dB"); }

// XOR of all bytes, kept to 8 bits, so names with the same bytes in another order share a bucket
// ("ab" and "ba"), and an empty name lands in bucket 0.
int nameHash(const char* name) {
    unsigned h = 0;
    for (const char* p = name; *p; ++p)
        h ^= static_cast<unsigned char>(*p);
    return static_cast<int>(h & 0xff);
}

} // namespace

const char* const kPitchClassNames[12] = {"C",     "C#/Db", "D",     "D#/Eb", "E",     "F",
                                          "F#/Gb", "G",     "G#/Ab", "A",     "A#/Bb", "B"};

void Param::Init() {
    // A function-local static is initialised exactly once; a second caller
    // waits until the registration has completed.
    static const bool registered = (registerAll(), true);
    (void)registered;
}

void Param::init(const char* newName, const char* newDisplayName, float def, DisplayFun fun, int newScope) {
    // The pid is this descriptor's offset in infos, so init works only on an element of the table;
    // otherwise it prints and returns with nothing changed.
    const std::ptrdiff_t index = this - infos;
    if (index < 0 || index >= kNumParams) {
        std::printf("Param::init error calculating PID");
        return;
    }
    const int newPid = static_cast<int>(index);
    // A second init only warns; it overwrites the descriptor and files the pid in the hash again.
    if (pid != -1 || name[0] != 0)
        std::printf("Param::init: Param %d already initialized!\n", newPid);
    pid = newPid;

    if (std::strlen(newName) >= kParamNameLen)
        std::printf("Param name %s too long!\n", newName);
    std::strncpy(name, newName, kParamNameLen - 1);
    name[kParamNameLen - 1] = 0;
    defaultValue = def;
    scope = newScope;
    displayFun = fun;

    int* bucket = HashToPid[nameHash(name)];
    int slot = 0;
    // A duplicate name is only reported: the scan stops there, the next loop continues to the
    // first free slot, and the new pid is still added.
    if (name[0] != 0) {
        for (; slot < kNumParams && bucket[slot] >= 0; ++slot) {
            if (std::strcmp(infos[bucket[slot]].name, name) == 0) {
                std::printf("Param::init: Name %s already existing for pid %d: %d\n", name, pid, bucket[slot]);
                break;
            }
        }
    }
    for (; slot < kNumParams && bucket[slot] >= 0; ++slot) {
    }
    if (slot < kNumParams)
        bucket[slot] = pid;
    else
        std::printf("Param::init error putting into hash");

    if (std::strlen(newDisplayName) >= kParamNameLen)
        std::printf("Display name %s too long!\n", newDisplayName);
    std::strncpy(displayName, newDisplayName, kParamNameLen - 1);
    displayName[kParamNameLen - 1] = 0;

    // Value names are cleared here, so setDiscrete calls for a pid must come after its init, as
    // registerFrameworkParams does.
    for (auto& v : valueNames)
        v = nullptr;
}

void Param::setDiscrete(int idx, const char* text) {
    if (idx < 0 || idx >= kMaxValueNames) {
        std::printf("Param::setDiscrete idx %d out of range!\n", idx);
        return;
    }
    // Any named value makes the parameter discrete. numValues grows to the highest index + 1, so
    // skipped indices stay null and print as empty text.
    type = kParamDiscrete;
    char* s = sParamStringPool.get();
    if (!s)
        return;
    std::strncpy(s, text ? text : "", kParamNameLen - 1);
    s[kParamNameLen - 1] = 0;
    valueNames[idx] = s;
    if (numValues < idx + 1)
        numValues = idx + 1;
}

void Param::PrintValue(int pid, char* buf, int len, float value, Timbre*) {
    if (!buf || len <= 0)
        return;
    char text[32] = {};
    // Precedence: a display function, then value names, then the bipolar flag, then the plain
    // number. A pid outside the table gives an empty string.
    if (pid >= 0 && pid < kNumParams) {
        const Param& p = infos[pid];
        if (p.displayFun) {
            p.displayFun(pid, text, 32, value, nullptr);
        } else if (p.type == kParamDiscrete) {
            // intSetting adds 0.0001 first, so 2.99999 picks name 3. An index outside the names is
            // logged only when the parameter has names; the text stays empty either way.
            const int idx = intSetting(value);
            if (idx >= 0 && idx < p.numValues) {
                if (p.valueNames[idx])
                    copyOut(text, 32, p.valueNames[idx]);
            } else if (p.numValues > 0) {
                Debug::log(2, "Param::PrintDiscreteName idx %d for pid %d %s out of range!\n", idx, pid, p.name);
            }
        } else if (p.bipolar) {
            bipol_norm_display_fun(pid, text, 32, value, nullptr);
        } else {
            norm_display_fun(pid, text, 32, value, nullptr);
        }
    }
    // The copy is capped at 32 bytes, the size of text, whatever len is.
    copyOut(buf, len < 32 ? len : 32, text);
}

// --- display functions ------------------------------------------------------

void norm_display_fun(int, char* buf, int len, float x, Timbre*) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f", static_cast<double>(x));
    copyOut(buf, len, s);
}

void bipol_norm_display_fun(int, char* buf, int len, float x, Timbre*) {
    char s[32];
    // Maps 0 to 1 onto -1 to +1: 0.75 shows as "+0.50".
    std::snprintf(s, sizeof s, "%+.2f", static_cast<double>(2.0f * x - 1.0f));
    copyOut(buf, len, s);
}

void pct_display_fun(int, char* buf, int len, float x, Timbre*) {
    char s[32];
    std::snprintf(s, sizeof s, "%.2f %%", static_cast<double>(100.0f * x));
    copyOut(buf, len, s);
}

void squared_to_db_display_fun(int, char* buf, int len, float x, Timbre*) {
    // The negated test also sends NaN, not just 0 and negatives, to "-inf dB".
    if (!(x > 0.0f)) {
        copyMinusInf(buf, len);
        return;
    }
    char s[32];
    // 20 log10(x²) is 40 log10 x: the Master Vol default 0.8 gives 20 log10(0.64), shown as
    // "-3.876 dB".
    std::snprintf(s, sizeof s, "%.3f dB", static_cast<double>(20.0f * std::log10(x * x)));
    copyOut(buf, len, s);
}

void input_monitor_display_fun(int, char* buf, int len, float x, Timbre*) {
    if (!(x > 0.0f)) {
        copyMinusInf(buf, len);
        return;
    }
    char s[32];
    // The level is scaled by 6 before taking dB: x = 1 gives 20 log10 6, shown with %.3g as "15.6
    // dB".
    std::snprintf(s, sizeof s, "%.3g dB", static_cast<double>(20.0f * std::log10(6.0f * x * x)));
    copyOut(buf, len, s);
}

void rec_level_display_fun(int, char* buf, int len, float x, Timbre*) {
    // Scales to 0 to 255 and truncates. Below 15 the level shows as -inf; above that each step is
    // 0.5 dB, so a = 15 shows -100.0 dB and a = 255 shows 20.0 dB.
    const float scaled = 255.0f * x;
    int a;
    if (!(scaled > 0.0f))
        a = 0; // also catches NaN
    else if (scaled >= 255.0f)
        a = 255;
    else
        a = static_cast<int>(scaled);
    if (a < 15) {
        copyMinusInf(buf, len);
        return;
    }
    char s[32];
    std::snprintf(s, sizeof s, "%.1f dB", static_cast<double>((a - 15) * 0.5f - 100.0f));
    copyOut(buf, len, s);
}

void pan_display_fun(int, char* buf, int len, float x, Timbre*) {
    if (len <= 0)
        return;
    const size_t cap = static_cast<size_t>(len);
    // Exact comparisons pick the named ends. Elsewhere, x = 0.75 gives 200·0.75 - 100 = 50, shown
    // as "50% R", and x = 0.25 gives "50% L".
    if (x == 0.5f)
        std::snprintf(buf, cap, "Center");
    else if (x == 1.0f)
        std::snprintf(buf, cap, "R");
    else if (x == 0.0f)
        std::snprintf(buf, cap, "L");
    else if (x > 0.5f)
        std::snprintf(buf, cap, "%.2g%% R", static_cast<double>(200.0f * x - 100.0f));
    else
        std::snprintf(buf, cap, "%.2g%% L", static_cast<double>(100.0f - 200.0f * x));
}

void layer_gain_display_fun(int, char* buf, int len, float x, Timbre*) {
    if (len <= 0)
        return;
    // 0 to 1 spans 0 to +24 dB: 0.5 shows "+12.0 dB".
    std::snprintf(buf, static_cast<size_t>(len), "%+.1f dB", static_cast<double>(24.0f * x));
}

void bpm_display_fun(int, char* buf, int len, float x, Timbre* timbre) {
    char s[32];
    // 0 to 1 spans 20 to 400 bpm, so the TimeBpm default 0.2631579 gives 120.0.
    const double internal = static_cast<double>(20.0f + 380.0f * x);
    // Without a timbre there is no sync state to read: show the internal tempo.
    if (!timbre || intSetting(timbre->getParam(617)) == 0)
        std::snprintf(s, sizeof s, "Internal %.1f", internal);
    else if (timbre->time.synced)
        std::snprintf(s, sizeof s, "Synced %.1f", timbre->time.tempo);
    else
        std::snprintf(s, sizeof s, "Fallback %.1f", internal);
    copyOut(buf, len, s);
}

// --- endpoints -----------------------------------------------------------------

ParamTrace gParamTrace;

// Slots start changed for scopes other than 0, 4 and 5, so the first processing pass sees those
// parameters. The scopes are read from infos, so Param::Init must run before any host is built.
ParamHost::ParamHost() {
    for (int i = 0; i < kNumParams; ++i) {
        slots[i].pid = i;
        const int s = Param::infos[i].scope;
        slots[i].changed = s != 0 && s != 4 && s != 5;
    }
}

void ParamHost::markChangedByScope(unsigned scopeMask) {
    // Each flag is overwritten, so flags outside the mask are cleared. A scope outside 0 to 31
    // never matches, and the counter moves even when no flag is set.
    ++changes_;
    for (int i = 0; i < kNumParams; ++i) {
        const int s = Param::infos[i].scope;
        slots[i].changed = s >= 0 && s < 32 && (scopeMask >> s & 1u) != 0;
    }
}

// pending makes slotValue answer this value before the drain has written it to the target.
void ParamHost::queueValue(int pid, float value) {
    valueQueue.put({pid, value});
    Slot& s = slots[pid];
    s.queuedValue = value;
    s.pending = true;
}

void ParamHost::queueChunk(int pid, const unsigned char* data) {
    ChunkQueueVal rec;
    rec.pid = pid;
    std::memcpy(rec.data, data, kChunkSize);
    chunkQueue.put(rec);
}

namespace {
// Used only to number the log lines about concurrent reads.
std::atomic<int> sConcurrentValueReads{0};
std::atomic<int> sConcurrentChunkReads{0};
} // namespace

void ParamHost::drainQueues() {
    ParamQueueVal v;
    for (;;) {
        if (valueQueue.empty())
            break;
        // A busy reader is only logged; the drain still goes on.
        if (valueQueue.readerBusy())
            Debug::log(2, "%s queue with concurent read access! #%d\n", valueQueue.name(),
                       sConcurrentValueReads.fetch_add(1) + 1);
        if (!valueQueue.get(v))
            break;
        // A record with a bad pid is dropped and the loop moves on to the next one.
        if (v.pid < 0 || v.pid >= kNumParams) {
            Debug::log(2, "ParamHost::processQueues: pid %d!\n", v.pid);
            continue;
        }
        Slot& s = slots[v.pid];
        // A value for an unbound pid is discarded without raising a flag or the counter.
        if (s.target) {
            *s.target = v.value;
            s.changed = true;
            s.pending = false;
            ++changes_;
        }
    }
    // Chunks are applied after all values, so a value and a chunk queued for the same block reach
    // their targets in that order.
    ChunkQueueVal c;
    for (;;) {
        if (chunkQueue.empty())
            break;
        if (chunkQueue.readerBusy())
            Debug::log(2, "%s queue with concurent read access! #%d\n", chunkQueue.name(),
                       sConcurrentChunkReads.fetch_add(1) + 1);
        if (!chunkQueue.get(c))
            break;
        if (c.pid < 0 || c.pid >= kNumParams) {
            Debug::log(2, "ParamHost::processQueues: pid %d!\n", c.pid);
            continue;
        }
        Slot& s = slots[c.pid];
        if (s.chunkTarget) {
            std::memcpy(s.chunkTarget, c.data, kChunkSize);
            s.changed = true;
            s.pending = false;
            ++changes_;
        }
    }
}

} // namespace tul
