// Cost of reading sysex: one factory set (what every factory program load
// does), the once-per-process name-table fill, the reader on its own, and
// the walk of a .syx file of 100 MB without a message of the instrument.
#include "synth/factorydata.h"
#include "synth/synthdata.h"
#include "synth/sysexloader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A forced read of one set, as the preset manager does on every factory load.
void BM_ReadFactorySet(benchmark::State& state) {
    auto data = std::make_unique<tul::SynthData>();
    const int set = static_cast<int>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(data->getFactoryProgramData(set, 0, true));
    state.SetBytesProcessed(state.iterations() * tul::FactorySyxSize[set]);
}
BENCHMARK(BM_ReadFactorySet)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// What the first processor construction of a process pays for the name
// tables: a scratch sound data object and a read of all six sets.
void BM_NameTableWork(benchmark::State& state) {
    for (auto _ : state) {
        auto scratch = std::make_unique<tul::SynthData>();
        for (int b = 0; b < tul::kNumFactorySets; ++b)
            benchmark::DoNotOptimize(scratch->getFactoryMultiData(b, 0, false));
    }
}
BENCHMARK(BM_NameTableWork)->Unit(benchmark::kMillisecond);

// The reader alone on the largest message, a complete dump.
void BM_CompleteDumpMessage(benchmark::State& state) {
    auto data = std::make_unique<tul::SynthData>();
    std::vector<std::uint8_t> m(tul::sysex::messageLength(tul::sysex::kCompleteDump));
    m[0] = 0xF0;
    m[1] = 0x7D;
    m[4] = tul::sysex::kCompleteDump;
    for (std::size_t i = 5; i + 2 < m.size(); ++i)
        m[i] = static_cast<std::uint8_t>(i & 0x0F);
    m[m.size() - 2] = tul::sysex::checksum(m.data() + 5, m.size() - 7);
    m[m.size() - 1] = 0xF7;
    for (auto _ : state) {
        tul::SysexLoader loader(data.get());
        loader.processSysex(m.data(), static_cast<int>(m.size()));
        benchmark::DoNotOptimize(loader.programsLoaded);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(m.size()));
}
BENCHMARK(BM_CompleteDumpMessage)->Unit(benchmark::kMicrosecond);

// The walk of 100 MB: bytes without an F0 (all skipped), other devices'
// messages of 1,000 bytes, or nothing but F0s (each a run cut short by the
// next, the most work a byte can make the walk do). Goal: linear in the
// size, some hundreds of MB/s or more.
void BM_WalkStream(benchmark::State& state) {
    constexpr std::size_t kSize = std::size_t{100} << 20;
    std::vector<std::uint8_t> stream(kSize, 0x55);
    if (state.range(0) == 1) {
        for (std::size_t i = 0; i + 1000 <= kSize; i += 1000) {
            stream[i] = 0xF0;
            stream[i + 1] = 0x43;
            stream[i + 999] = 0xF7;
        }
    } else if (state.range(0) == 2) {
        std::fill(stream.begin(), stream.end(), 0xF0);
    }
    auto data = std::make_unique<tul::SynthData>();
    for (auto _ : state) {
        tul::SysexLoader loader(data.get());
        benchmark::DoNotOptimize(loader.processStream(stream.data(), stream.size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSize));
}
BENCHMARK(BM_WalkStream)->Arg(0)->Arg(1)->Arg(2)->ArgName("junk_messages_f0s")->Unit(benchmark::kMillisecond);

} // namespace
