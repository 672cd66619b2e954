// Cost of the output path from 250,000 Hz to the host rate: the anti-alias
// filter and the stream resampler per second of host output, and the one-time
// build of the sinc table.
#include "synth/resample.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The sinc table as the first processor preparation of a process meets it.
// Registered first so that nothing has built the table yet; a filtered run
// that skips it leaves the later benchmarks to build it.
void BM_SincTableFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dsp::sStreamResampleSinc.rows());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_SincTableFirstUse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same build repeated into a buffer of its own.
void BM_SincTableBuild(benchmark::State& state) {
    std::vector<float> rows(static_cast<size_t>(dsp::StreamResampleSinc::kPhases) * dsp::StreamResampleSinc::kTaps);
    for (auto _ : state) {
        dsp::buildStreamResampleSincRows(rows.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SincTableBuild)->Unit(benchmark::kMillisecond);

// Engine-rate source: one period of a 1 kHz sine, repeated, so that the
// source itself costs next to nothing.
struct Sine {
    float wave[250];
    int phase = 0;
    Sine() {
        for (int i = 0; i < 250; ++i)
            wave[i] = static_cast<float>(0.5 * std::sin(2.0 * 3.141592653589793 * i / 250.0));
    }
    static void pull(float* left, float* right, int n, void* self) {
        auto* s = static_cast<Sine*>(self);
        for (int i = 0; i < n; ++i) {
            left[i] = right[i] = s->wave[s->phase];
            if (++s->phase == 250)
                s->phase = 0;
        }
    }
};

// One second of host output per iteration, in the audio callback's requests
// of 8 frames; includes pulling 250,000 engine frames through the filter.
void BM_OutputPerSecond(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    Sine sine;
    auto out = std::make_unique<dsp::HostRateOutput>();
    out->prepare(rate, &Sine::pull, &sine);
    std::vector<float> left(rate), right(rate);
    for (auto _ : state) {
        out->process(left.data(), right.data(), rate);
        benchmark::ClobberMemory();
    }
    // Seconds of audio rendered per second of processing.
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OutputPerSecond)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);

// The same while the engine delivers silence: the resampler and the filter
// take their shortcuts for zero input.
void BM_SilencePerSecond(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    auto out = std::make_unique<dsp::HostRateOutput>();
    out->prepare(rate, nullptr, nullptr);
    std::vector<float> left(rate), right(rate);
    for (auto _ : state) {
        out->process(left.data(), right.data(), rate);
        benchmark::ClobberMemory();
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SilencePerSecond)->Arg(44100)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond);

} // namespace
