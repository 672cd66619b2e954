// Cost of a part's 16-sample block: one part with one, four and eight
// sounding voices at the plug-in record defaults ("True SV1" on) and the
// filter resonance at its highest, reported as a real-time factor on one
// core; an idle part's block; and the resident memory of a kernel once constructed, and once
// prepared and played.
#include "synth/synthmod.h"
#include "tests/support/kernelrig.h"
#include "tests/support/resident.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr double kBlockSeconds = 16.0 / 250000.0;

// Arg: sounding voices.
void BM_PartVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    sv1test::KernelRig rig;
    rig.set(tul::pid::FilterReso, 1.0f);
    for (int n = 0; n < voices; ++n)
        rig.on(48 + 5 * n, 115);
    rig.blocks(2000); // every note started and settled
    int sounding = 0;
    for (int n = 0; n < tul::kNumVoices; ++n)
        sounding += rig.voice(n).state.load() == tul::kVoiceActive;
    if (sounding != voices) {
        state.SkipWithError("not every voice sounds");
        return;
    }
    for (auto _ : state) {
        rig.block();
        benchmark::DoNotOptimize(rig.left[15]);
    }
    // Seconds of audio rendered per second of one core.
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PartVoices)->ArgName("voices")->Arg(1)->Arg(4)->Arg(8);

// A prepared part with no note: what every part in play costs per block
// while silent. Arg: the part's meters watched (a multi page shows them).
void BM_PartIdle(benchmark::State& state) {
    sv1test::KernelRig rig;
    rig.p().metersWatched = state.range(0) != 0;
    rig.blocks(100);
    for (auto _ : state) {
        rig.block();
        benchmark::DoNotOptimize(rig.left[15]);
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlockSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PartIdle)->ArgName("meters")->Arg(0)->Arg(1);

// The kernel is one large allocation plus each part's scope mapping. With a
// fixed mapping threshold the allocator gives it fresh pages (rather than
// heap pages an earlier benchmark left resident), so the growth of the
// process's resident set is the kernel's.
void BM_KernelResidentMemory(benchmark::State& state) {
    tul::Param::Init();
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    malloc_trim(0);
    double constructedMB = 0.0, playedMB = 0.0;
    for (auto _ : state) {
        const long before = sv1test::residentBytes();
        auto kernel = std::make_unique<DSPKernel>();
        constructedMB = static_cast<double>(sv1test::residentBytes() - before) / 1048576.0;
        kernel.reset();

        const long before2 = sv1test::residentBytes();
        sv1test::KernelRig rig;
        for (int n = 0; n < tul::kNumVoices; ++n)
            rig.on(48 + 5 * n, 115);
        rig.blocks(250000 / 16);
        playedMB = static_cast<double>(sv1test::residentBytes() - before2) / 1048576.0;
    }
    state.counters["constructed_MB"] = constructedMB;
    state.counters["prepared_played_MB"] = playedMB;
    state.counters["kernel_object_MB"] = static_cast<double>(sizeof(DSPKernel)) / 1048576.0;
}
BENCHMARK(BM_KernelResidentMemory)->Iterations(1);

} // namespace
