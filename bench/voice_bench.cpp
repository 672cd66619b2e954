// Cost of the full voice step: 8 sounding voices of one part, each block
// running the framework voice, the product voice's control updates at their
// turns and 16 samples of oscillators, converter, ladder, amplifier and pan.
// Every parameter at its plug-in record default ("True SV1" on) except the
// filter resonance, which is at its highest.
#include "engine/voice.h"
#include "synth/synthmod.h"
#include "tests/support/voicerig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_VoiceStep(benchmark::State& state) {
    auto rig = std::make_unique<sv1test::VoiceRig>();
    rig->set(tul::pid::FilterReso, 1.0f);
    for (int n = 0; n < tul::kNumVoices; ++n)
        rig->alloc().doOnsetVoice(48 + 5 * n, -1, 0.9f, rig->now(), 0);
    for (int b = 0; b < 2000; ++b) // every note started and settled
        rig->block();
    int sounding = 0;
    for (int n = 0; n < tul::kNumVoices; ++n)
        sounding += rig->voice(n).state.load() == tul::kVoiceActive;
    if (sounding != tul::kNumVoices) {
        state.SkipWithError("not every voice sounds");
        return;
    }

    for (auto _ : state) {
        rig->block();
        benchmark::DoNotOptimize(rig->voice(7).out[3][15]);
    }
    const double voiceSamples = static_cast<double>(state.iterations()) * tul::kNumVoices * tul::kVoiceBlockSamples;
    // Time per voice-sample, and how many voices one core renders in real
    // time at the engine rate.
    state.counters["per_voice_sample"] =
        benchmark::Counter(voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices_per_core"] = benchmark::Counter(voiceSamples / 250000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceStep);

} // namespace
