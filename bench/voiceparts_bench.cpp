// Cost of the voice's building blocks on the audio path: the sources and the
// converter per sample, the ladder per sample, and one control update.
#include "engine/params.h"
#include "engine/timbre.h"
#include "synth/dsp.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Time per sample, shown as a rate inverted.
void perSample(benchmark::State& state, std::int64_t samplesPerIteration) {
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations() * samplesPerIteration),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<tul::SynthData> waveMemory() {
    auto data = std::make_unique<tul::SynthData>();
    for (int t = 0; t < dsp::kNumWavetables; ++t)
        for (int p = 0; p < dsp::kTablePositions; ++p)
            for (int i = 0; i < dsp::kWaveBytes; ++i)
                data->wavetable.waveData[t][p][i] = static_cast<std::uint8_t>((t * 7 + p * 3 + i * 5) & 0xFF);
    return data;
}

// Two oscillators, noise held over two samples, converter with its
// high-pass and dither: the per-sample source path of a voice.
void BM_OscPairNoiseConverter(benchmark::State& state) {
    auto data = waveMemory();
    dsp::SV1WavetableOsc o1, o2;
    for (dsp::SV1WavetableOsc* o : {&o1, &o2}) {
        o->waveMemory = &data->wavetable;
        o->tableTarget = 12;
        o->waveTarget = 20;
        o->waveMode = 1;
        o->volume = 5;
    }
    o1.phaseIncrement = 1097;
    o2.phaseIncrement = 1103;
    dsp::SV1Noise noise;
    noise.level = 3;
    dsp::SV1Converter conv;
    conv.wrap = state.range(0) != 0;
    dsp::SV1Dither dither;
    std::int16_t held = 512;
    float out[16];
    for (auto _ : state) {
        for (int k = 0; k < 16; ++k) {
            if ((k & 1) == 0)
                held = noise.hold();
            out[k] = dither.apply(conv.calc(o1.calc(), o2.calc(), held));
        }
        benchmark::DoNotOptimize(out);
    }
    perSample(state, 16);
}
BENCHMARK(BM_OscPairNoiseConverter)->ArgName("wrap")->Arg(1)->Arg(0);

// The ladder as the voice runs it: coefficients once per block, then 16
// samples, at high resonance.
void BM_Ladder(benchmark::State& state) {
    dsp::dsp_sample_rate = dsp::kEngineRate;
    dsp::SV1Filter f;
    const bool revisionB = state.range(0) != 0;
    f.ladder.c = revisionB ? 0.24f : 0.69f;
    const float reso = revisionB ? 0.456f : 0.454f; // each revision's highest mapped resonance
    float in[16];
    for (int i = 0; i < 16; ++i)
        in[i] = (i % 8) / 4.0f - 1.0f;
    float out[16];
    float pitch = 90.0f;
    for (auto _ : state) {
        pitch = pitch > 100.0f ? 90.0f : pitch + 0.01f;
        f.setMidiPitchAndNormReso(pitch, reso);
        for (int k = 0; k < 16; ++k)
            out[k] = f.calcVoice(in[k]);
        benchmark::DoNotOptimize(out);
    }
    perSample(state, 16);
}
BENCHMARK(BM_Ladder)->ArgName("revB")->Arg(0)->Arg(1);

// One control update's share of these blocks: both slot passes, the
// generators, both pitch updates and the filter targets, with every
// parameter at its default.
void BM_ControlUpdate(benchmark::State& state) {
    tul::Param::Init();
    auto timbre = std::make_unique<tul::Timbre>();
    auto st = std::make_unique<tul::SynthTimbre>();
    auto voice = std::make_unique<tul::SynthVoice>();
    timbre->synthTimbre = st.get();
    st->reset(timbre.get());
    voice->timbre = timbre.get();
    voice->pool.timbre = timbre.get();
    for (int p = 0; p <= tul::pid::SoloOsc; ++p)
        timbre->setParam(p, tul::Param::infos[p].defaultValue);
    timbre->setParam(tul::pid::Osc1Mod1Source, 0.0f); // LFO 1 vibrato through the wheel
    timbre->setParam(tul::pid::Lfo1LevelModSource, 21.0f);
    voice->pool.startGenerators();
    int n = 0;
    for (auto _ : state) {
        st->tickCounter = static_cast<std::uint8_t>(st->tickCounter + 5);
        voice->pool.updateTargets();
        voice->pool.updateGenerators(625);
        voice->pool.updateTargets();
        const float mod = voice->pool.slots[tul::kSlotOsc1Pitch1].value;
        voice->osc1.update_pitch(true, 60.0f + (n++ & 7), 0, 0, 64, mod, st->humanizeByte(), 2, 0, 0, 2, 0, 0.3f, 0.0f,
                                 0.5f, 0);
        voice->osc2.update_pitch(true, 60.0f, 0, 7, 70, mod, st->humanizeByte(), 2, 0, 0, 2, 0, 0.3f, 0.0f, 0.5f, 0);
        voice->updateFilter();
        benchmark::DoNotOptimize(voice->cutoffSmoother.input);
    }
}
BENCHMARK(BM_ControlUpdate);

} // namespace
