// Cost of the plug-in parameter conversions: the live hardware send runs on
// the audio thread, the value texts on the GUI and host threads.
#include "synth/DSPParams.h"

#include <benchmark/benchmark.h>

namespace {

// A whole program image's worth of bytes: every sound record once.
void BM_CanSendToHWAllSoundRecords(benchmark::State& state) {
    float value = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < DSPParams::kFirstInstrument; ++i) {
            unsigned short number = 0;
            unsigned char byte = 0;
            benchmark::DoNotOptimize(DSPParams::CanSendToHW(i, value, number, byte));
            benchmark::DoNotOptimize(byte);
        }
        value = value < 1.0f ? value + 0.125f : 0.0f;
    }
    state.SetItemsProcessed(state.iterations() * DSPParams::kFirstInstrument);
}
BENCHMARK(BM_CanSendToHWAllSoundRecords);

// Reading a program image back: every record, one byte each.
void BM_ConvertFromHWAllRecords(benchmark::State& state) {
    unsigned char b = 0;
    for (auto _ : state) {
        for (int i = 0; i < DSPParams::kNumInfos; ++i)
            benchmark::DoNotOptimize(DSPParams::ConvertFromHW(i, b));
        b = static_cast<unsigned char>((b + 1) & 0x7f);
    }
    state.SetItemsProcessed(state.iterations() * DSPParams::kNumInfos);
}
BENCHMARK(BM_ConvertFromHWAllRecords);

// The text of every record, as an editor refresh asks for them.
void BM_PrintParamAllRecords(benchmark::State& state) {
    char buf[DSPParams::kTextSize];
    for (auto _ : state) {
        for (int i = 0; i < DSPParams::kNumInfos; ++i) {
            const float v = DSPParams::Infos[i].defaultValue;
            DSPParams::PrintParam(i, v, buf);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(state.iterations() * DSPParams::kNumInfos);
}
BENCHMARK(BM_PrintParamAllRecords);

} // namespace
