/*
 * Holds a part's parameter values and passes each write to the endpoints that listen for it.
 * setParam() and setParamChunk() store the value or chunk locally, then queue it on every endpoint
 * whose slot for the pid has a target: the timbre's own host, the performer's, each ensemble voice
 * this timbre owns, the master host and the ensemble. getParam() reads back in a fixed priority
 * and treats a negative stored value as not set.
 */
#include "engine/timbre.h"

#include "engine/debug.h"
#include "engine/ensemble.h"

#include <cstring>

namespace tul {

const float Timbre::PerNotePitchBendFactors[5] = {0.0f, 12.0f, 24.0f, 48.0f, 96.0f};
const int Timbre::AssignablePids[6] = {588, 589, 596, 597, 598, 599};

// Every value starts unset, so getParam() falls through to the endpoints until a value is stored.
Timbre::Timbre() {
    paramHost.setParamHostName("Timbre::ParamHost");
    resetValues();
}

void Timbre::resetValues() {
    for (float& v : values)
        v = -1.0f;
    for (bool& b : chunkSet)
        b = false;
}

void Timbre::setParam(int pid, float value, int source, bool, int) {
    if (pid < 0 || pid >= kNumParams) {
        Debug::log(2, "Timbre::setParam: Wrong pid %d!\n", pid);
        return;
    }
    // Only timbres with index 0 or 1 are traced, each in its own ring.
    if (index == 0 || index == 1) {
        // fetch_add keeps concurrent writers (two instances) on distinct
        // entries; the modulo keeps the index inside the ring.
        const unsigned w = gParamTrace.writeIndex[index].fetch_add(1, std::memory_order_relaxed) % kParamTraceSize;
        gParamTrace.entries[index][w].store(pid, value, time.sampleClock, source);
    }
    // Stored before forwarding; a negative value reads as unset in getParam(), just like the reset
    // marker.
    values[pid] = value;

    // Every endpoint with a target receives the value, not just the first one found; voices of
    // other timbres are skipped by the owner check.
    if (paramHost.slots[pid].target)
        paramHost.queueValue(pid, value);
    if (performer.paramHost.slots[pid].target)
        performer.paramHost.queueValue(pid, value);
    if (ensemble) {
        for (Voice& v : ensemble->voices)
            if (v.owner == this && v.paramHost.slots[pid].target)
                v.paramHost.queueValue(pid, value);
    }
    if (masterParamHost && masterParamHost->slots[pid].target)
        masterParamHost->queueValue(pid, value);
    if (ensemble && ensemble->slots[pid].target)
        ensemble->queueValue(pid, value);
}

void Timbre::setParamChunk(int pid, const unsigned char* data, int, bool) {
    if (pid < 0 || pid >= kNumParams || !data) {
        Debug::log(2, "Timbre::setParamChunk: Wrong pid %d!\n", pid);
        return;
    }
    // Copies a full kChunkSize bytes, so data must hold at least that many.
    std::memcpy(chunks[pid], data, kChunkSize);
    chunkSet[pid] = true;
    if (paramHost.slots[pid].chunkTarget)
        paramHost.queueChunk(pid, data);
    if (performer.paramHost.slots[pid].chunkTarget)
        performer.paramHost.queueChunk(pid, data);
    if (ensemble) {
        for (Voice& v : ensemble->voices)
            if (v.owner == this && v.paramHost.slots[pid].chunkTarget)
                v.paramHost.queueChunk(pid, data);
    }
    if (masterParamHost && masterParamHost->slots[pid].chunkTarget)
        masterParamHost->queueChunk(pid, data);
    if (ensemble && ensemble->slots[pid].chunkTarget)
        ensemble->queueChunk(pid, data);
}

// The pid is not used. The cached index is tried first, then the first voice this timbre owns,
// which becomes the new cache. With no owned voice, the last cached voice's host is still
// returned; nullptr comes only without an ensemble or before any voice was found.
ParamHost* Timbre::voiceParamHostFor(int) {
    if (ensemble) {
        if (cachedVoice >= 0 && cachedVoice < kNumVoices && ensemble->voices[cachedVoice].owner == this)
            return &ensemble->voices[cachedVoice].paramHost;
        for (int i = 0; i < kNumVoices; ++i) {
            if (ensemble->voices[i].owner == this) {
                cachedVoice = i;
                return &ensemble->voices[i].paramHost;
            }
        }
        if (cachedVoice >= 0 && cachedVoice < kNumVoices)
            return &ensemble->voices[cachedVoice].paramHost;
    }
    return nullptr;
}

bool Timbre::bound(int pid) const {
    if (pid < 0 || pid >= kNumParams)
        return false;
    if ((ensemble && ensemble->binds(pid)) || paramHost.binds(pid) || performer.paramHost.binds(pid) ||
        (masterParamHost && masterParamHost->binds(pid)))
        return true;
    // Unlike setParam(), this checks voices whatever their owner.
    if (ensemble)
        for (const Voice& v : ensemble->voices)
            if (v.paramHost.binds(pid))
                return true;
    return false;
}

float Timbre::getParam(int pid) {
    if (pid < 0 || pid >= kNumParams)
        return 0.0f;
    // An ensemble binding wins even over a stored value. After that comes the stored value, then
    // the timbre, performer, master and voice hosts. With values[pid] = 0.3 and the timbre host
    // binding pid, the answer is 0.3 unless the ensemble binds it.
    if (ensemble && ensemble->binds(pid))
        return ensemble->slotValue(pid);
    const float stored = values[pid];
    // Zero and NaN count as stored; only a negative value falls through.
    if (!(stored < 0.0f))
        return stored;
    if (paramHost.binds(pid))
        return paramHost.slotValue(pid);
    if (performer.paramHost.binds(pid))
        return performer.paramHost.slotValue(pid);
    if (masterParamHost && masterParamHost->binds(pid))
        return masterParamHost->slotValue(pid);
    ParamHost* vh = voiceParamHostFor(pid);
    if (vh && vh->binds(pid))
        return vh->slotValue(pid);
    return 0.0f;
}

Voice* Timbre::getNewestActiveVoice() {
    if (!ensemble)
        return nullptr;
    Voice* best = nullptr;
    for (Voice& v : ensemble->voices) {
        if (v.owner != this || v.state.load(std::memory_order_acquire) == kVoiceIdle ||
            v.cancelled.load(std::memory_order_acquire))
            continue;
        // Strict > keeps the earlier voice in array order when onset times tie.
        if (!best || v.onsetTime > best->onsetTime)
            best = &v;
    }
    return best;
}

} // namespace tul
