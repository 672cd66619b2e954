#include "engine/time.h"

#include "engine/debug.h"
#include "synth/dsp.h"

#include <cmath>

namespace tul {

namespace {
// Defaults of TimeBpm and TimeSync, from the descriptors once registered.
float descriptorDefault(int pid, float fallback) {
    const Param& p = Param::infos[pid];
    return p.pid == pid ? p.defaultValue : fallback;
}
} // namespace

void Time::init(ParamHost& timbreHost) {
    timbreHost.bind(kPidTimeBpm, &tempoValue);
    timbreHost.bind(kPidTimeSync, &syncValue);
    tempoSlot = &timbreHost.slots[kPidTimeBpm];
    syncSlot = &timbreHost.slots[kPidTimeSync];
    tempoValue = descriptorDefault(kPidTimeBpm, 0.2631579f);
    syncValue = descriptorDefault(kPidTimeSync, 0.0f);
    engineRate = dsp::dsp_sample_rate.load();
    tempo = previousTempo = internalTempo(tempoValue);
    samplesPerBeat = engineRate * 60.0 / tempo;
    sampleClock = 0;
    beatPosition = 0.0;
    synced = false;
    syncStart = false;
}

void Time::update(const HostPosition& host) {
    previousTempo = tempo;
    const bool syncOn = syncValue > 0.1f;
    if (syncOn)
        syncStart = false;
    // A host tempo that is not a number cannot drive the clock: the internal
    // tempo stands in for it.
    if (syncOn && host.tempoValid && std::isfinite(host.tempo)) {
        tempo = host.tempo;
        if (!synced)
            Debug::log(1, "Time::update: Switch to sync bpm %f\n", tempo);
        synced = true;
    } else {
        tempo = internalTempo(tempoValue);
        if (synced)
            Debug::log(1, "Time::update: Switch to internal bpm %f\n", tempo);
        synced = false;
    }
    // A tempo of 0 gives infinite samples per beat: the beat position stands.
    samplesPerBeat = engineRate * 60.0 / tempo;
}

void Time::advance() {
    sampleClock += kBlockSamples;
    // Beats of 5 samples or fewer (or no valid length at all) are stepped as
    // if a beat lasted 60 samples.
    if (samplesPerBeat > 5.0)
        beatPosition += kBlockSamples / samplesPerBeat;
    else
        beatPosition += kBlockSamples / 60.0;
}

} // namespace tul
