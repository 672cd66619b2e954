// A part's voices without the part: an ensemble bound to a product timbre,
// 8 product voices and live sound data, with every parameter at its plug-in
// record default. block() runs what the part's block step does around the
// voices: the product timbre's clock and update rotation, the 8 voices, and
// the sample clock. Heap-allocate it: it is large.
#pragma once

#include "engine/ensemble.h"
#include "engine/params.h"
#include "engine/timbre.h"
#include "synth/DSPParams.h"
#include "synth/dsp.h"
#include "synth/synthdata.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <initializer_list>
#include <memory>

namespace sv1test {

class VoiceRig {
public:
    std::unique_ptr<tul::Ensemble> ens = std::make_unique<tul::Ensemble>();
    std::unique_ptr<tul::SynthTimbre> st = std::make_unique<tul::SynthTimbre>();
    std::unique_ptr<tul::SynthVoice[]> sv{new tul::SynthVoice[tul::kNumVoices]};
    std::unique_ptr<tul::SynthData> data = std::make_unique<tul::SynthData>();

    // With manualTurns the test picks the selected voice and update index
    // itself (turn()); otherwise the jitter rotation decides, as in a part.
    bool manualTurns = false;

    VoiceRig() {
        tul::Param::Init();
        dsp::dsp_sample_rate = dsp::kEngineRate;
        ens->bindProductVoices(st.get(), sv.get());
        for (int n = 0; n < tul::kNumVoices; ++n) {
            for (dsp::SV1WavetableOsc* o : {&sv[n].osc1, &sv[n].osc2}) {
                o->waveMemory = &data->wavetable;
                o->userTunings = data->userTunings;
            }
        }
        st->reset(&timbre());
        timbre().active = true;
        for (const DSPParams::Info& r : DSPParams::Infos)
            if (r.pid >= 0 && r.pid < tul::kNumParams)
                timbre().setParam(r.pid, r.defaultValue);
    }

    tul::Timbre& timbre() { return ens->timbres[0]; }
    tul::VoiceAllocator& alloc() { return timbre().performer.allocator; }
    tul::Voice& voice(int n) { return ens->voices[n]; }
    void set(int pid, float value) { timbre().setParam(pid, value); }
    long long now() const { return static_cast<long long>(ens->timbres[0].time.sampleClock); }

    // The next block gives voice v its control update at sample index.
    void turn(int v, int index = 15) {
        st->selectedVoice = v;
        st->updateIndex = index;
        turnSet_ = true;
    }

    // One 16-sample block of the 8 voices.
    void block() {
        constexpr float T = 16.0f / 250000.0f;
        st->lfoClockTimer += T;
        if (st->lfoClockTimer >= 0.002016129f) {
            st->lfoClockTimer -= 0.002016129f;
            ++st->randomIndex;
            ++st->tickCounter;
        }
        if (manualTurns) {
            if (!turnSet_)
                st->updateIndex = -1;
            turnSet_ = false;
        } else {
            st->jitterTimer += T;
            if (st->jitterTimer >= st->jitterPeriod) {
                st->jitterTimer -= st->jitterPeriod;
                st->updateIndex = static_cast<int>(16.0f - st->jitterTimer * 16.0f / st->jitterPeriod);
                st->updateJitter();
            } else {
                st->updateIndex = -1;
            }
        }
        for (tul::Voice& v : ens->voices)
            v.calc16();
        timbre().time.sampleClock += 16;
    }

private:
    bool turnSet_ = false;
};

} // namespace sv1test
