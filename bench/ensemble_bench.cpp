// Cost of a preparation's engine step: the nine ensembles of a processor,
// each bound to its product timbre and 8 product voices, initialised and
// configured from the store (init plus initFromConfig), as every prepare
// call does. Run with an empty store and with a configured one (a
// temperament, a user tuning with a repeating pattern, a controller map).
#include "engine/config.h"
#include "engine/ensemble.h"
#include "engine/params.h"
#include "synth/dsp.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kParts = 9;

struct Part {
    std::unique_ptr<tul::Ensemble> ensemble = std::make_unique<tul::Ensemble>();
    std::unique_ptr<tul::SynthTimbre> timbre = std::make_unique<tul::SynthTimbre>();
    std::unique_ptr<tul::SynthVoice[]> voices{new tul::SynthVoice[tul::kNumVoices]};
};

void configure(bool full) {
    tul::Config::bindStore();
    for (auto& g : tul::sConfigCache)
        g.clear();
    if (!full)
        return;
    char name[64], value[64];
    tul::Config::write(tul::kConfigAudio, "Transpose", "-2");
    tul::Config::write(tul::kConfigAudio, "StandardFreq", "442");
    tul::Config::write(tul::kConfigAudio, "Tuning", "User 2");
    tul::Config::write(tul::kConfigAudio, "TuningRoot", "3");
    const char* degrees[12] = {"root",  "16/15", "9/8", "6/5", "5/4", "4/3",
                               "45/32", "3/2",   "8/5", "5/3", "9/5", "15/8"};
    for (int i = 0; i < 12; ++i) {
        std::snprintf(name, sizeof name, "UserTuning1Note%d", 60 + i);
        tul::Config::write(tul::kConfigAudio, name, degrees[i]);
    }
    tul::Config::write(tul::kConfigAudio, "UserTuning1Note72", "repeat:2/1");
    for (int c = 0; c < 20; ++c) {
        std::snprintf(name, sizeof name, "PidForCC%d", 20 + c);
        std::snprintf(value, sizeof value, "%d", 608 + c);
        tul::Config::write(tul::kConfigPitch, name, value);
    }
    tul::Config::write(tul::kConfigMidi, "TimeSync", "1");
    tul::Config::write(tul::kConfigPlexon, "FinalColor", "0");
}

void BM_PrepareNineEnsembles(benchmark::State& state) {
    tul::Param::Init();
    dsp::dsp_sample_rate = dsp::kEngineRate;
    configure(state.range(0) != 0);
    std::unique_ptr<Part[]> parts{new Part[kParts]};
    for (auto _ : state) {
        for (int p = 0; p < kParts; ++p) {
            parts[p].ensemble->init(nullptr, parts[p].timbre.get(), parts[p].voices.get());
            parts[p].ensemble->initFromConfig();
        }
        benchmark::DoNotOptimize(parts[kParts - 1].ensemble->tuning.pitchForNote(64));
        // The first block applies the queued defaults; without it the rings
        // would fill over many preparations.
        state.PauseTiming();
        for (int p = 0; p < kParts; ++p) {
            tul::Ensemble& e = *parts[p].ensemble;
            e.processQueues();
            e.timbres[0].paramHost.processQueues();
            e.timbres[0].performer.paramHost.processQueues();
            e.master.paramHost.processQueues();
        }
        state.ResumeTiming();
    }
    state.counters["per_ensemble"] = benchmark::Counter(static_cast<double>(state.iterations()) * kParts,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrepareNineEnsembles)->Arg(0)->Arg(1)->ArgName("configured")->Unit(benchmark::kMicrosecond);

} // namespace
