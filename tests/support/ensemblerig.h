// An ensemble without its product half, prepared as the processor prepares
// it (init, then initFromConfig), with the MIDI entries and the performer's
// block as a part drives them. Heap-allocated: an ensemble is large.
#pragma once

#include "engine/config.h"
#include "engine/ensemble.h"
#include "engine/params.h"
#include "engine/performer.h"
#include "engine/timbre.h"
#include "synth/dsp.h"

#include <cstdint>
#include <memory>

namespace sv1test {

class EnsembleRig {
public:
    // Built once the parameter table is registered, as in a process whose
    // first instance has been prepared: endpoints start out changed by scope.
    std::unique_ptr<tul::Ensemble> ens = build();
    tul::HostPosition host;
    std::uint64_t now = 0; // the kernel's sample-time counter for the next event

    EnsembleRig() {
        host.tempoValid = true;
        host.tempo = 120.0;
    }

    static std::unique_ptr<tul::Ensemble> build() {
        tul::Param::Init();
        dsp::dsp_sample_rate = dsp::kEngineRate;
        return std::make_unique<tul::Ensemble>();
    }

    void prepare() {
        ens->init(nullptr, nullptr, nullptr);
        ens->initFromConfig();
    }

    tul::Timbre& timbre() { return ens->timbres[0]; }
    tul::Performer& performer() { return timbre().performer; }
    tul::NoteMap& keys() { return performer().keys; }
    tul::Voice& voice(int n) { return ens->voices[n]; }
    int state(int n) { return ens->voices[n].state.load(); }

    void on(int note, float velocity = 0.8f) { ens->noteOn(0, note, velocity, now, 0, 0); }
    void off(int note, float velocity = 0.0f) { ens->noteOff(0, note, velocity, now, 0, 0); }
    void pedal(bool down) { ens->setSustain(0, down, now, 0, 0); }
    void cc(int controller, float value) { ens->setCC(0, controller, value, now, 0, 0, -1); }

    // An engine value as a controller map would deliver it, applied to the
    // performer as at the next block.
    void setPerformer(int pid, float value) {
        timbre().setParam(pid, value);
        performer().paramHost.processQueues();
    }

    // Applies everything queued at every endpoint.
    void drain() {
        ens->processQueues();
        timbre().paramHost.processQueues();
        performer().paramHost.processQueues();
        ens->master.paramHost.processQueues();
        for (tul::Voice& v : ens->voices)
            v.paramHost.processQueues();
    }

    // One 16-sample block of what the part's block step does around the
    // performer: timbre values, tempo, performer (latches, section, tracks),
    // clock.
    void block() {
        timbre().paramHost.processQueues();
        tul::Time& t = timbre().time;
        t.update(host);
        performer().calc16();
        t.advance();
        now += 16;
    }

    // The note of the newest onset request since the last call, or -1; its
    // time stamp goes to *time.
    int takeOnset(long long* time = nullptr) {
        tul::Timbre& t = timbre();
        if (!t.newestOnset || !t.newestOnsetVoice)
            return -1;
        t.newestOnset = false;
        if (time)
            *time = t.newestOnsetVoice->queued.time;
        return t.newestOnsetVoice->queued.note;
    }
};

} // namespace sv1test
