// Cost of building the wave memory: the whole sound data at processor
// construction, and the rebuild of all user tables after a user-wave edit.
#include "synth/synthdata.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ConstructSynthData(benchmark::State& state) {
    for (auto _ : state) {
        auto data = std::make_unique<tul::SynthData>();
        benchmark::DoNotOptimize(data->wavetable.waveData[87][60][63]);
    }
}
BENCHMARK(BM_ConstructSynthData)->Unit(benchmark::kMicrosecond);

// Worst case for the user tables: every table has its ends defined, so each
// rebuild copies 2 waves and averages 59.
void BM_GenerateAllUserWavetables(benchmark::State& state) {
    auto data = std::make_unique<tul::SynthData>();
    dsp::SV1Wavetable& m = data->wavetable;
    for (int u = 0; u < dsp::kNumUserTables; ++u) {
        for (int w = 0; w < dsp::kTablePositions; ++w)
            m.userControlTables[u][w] = dsp::kEmptyWaveId;
        m.userControlTables[u][0] = static_cast<std::uint16_t>(dsp::kFirstUserWaveId + u);
        m.userControlTables[u][60] = static_cast<std::uint16_t>(u * 10);
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            m.userWaves[u][i] = static_cast<std::uint8_t>(i * 4 + u);
    }
    for (auto _ : state) {
        m.generateAllUserWavetables(true);
        benchmark::DoNotOptimize(m.waveData[55][30][0]);
    }
}
BENCHMARK(BM_GenerateAllUserWavetables)->Unit(benchmark::kMicrosecond);

// One user table, as the control-table editor rebuilds after each edit.
void BM_GenerateOneUserWavetable(benchmark::State& state) {
    auto data = std::make_unique<tul::SynthData>();
    dsp::SV1Wavetable& m = data->wavetable;
    for (int w = 0; w < dsp::kTablePositions; ++w)
        m.userControlTables[0][w] = dsp::kEmptyWaveId;
    m.userControlTables[0][0] = 101;
    for (auto _ : state) {
        m.generateWavetableFromControltable(32);
        benchmark::DoNotOptimize(m.waveData[32][30][0]);
    }
}
BENCHMARK(BM_GenerateOneUserWavetable)->Unit(benchmark::kMicrosecond);

} // namespace
