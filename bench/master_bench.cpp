// Cost of the master section, the modulation matrix and the output
// protection per 16-sample block, and the resident memory of the per-part
// master and scope set.
#include "engine/master.h"
#include "engine/meter.h"
#include "engine/modmatrix.h"
#include "engine/params.h"
#include "engine/scope.h"
#include "engine/timbre.h"
#include "synth/clickdetector.h"
#include "synth/limiter.h"
#include "tests/support/resident.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Builds a timbre and a master and links them both ways: the timbre's masterParamHost points at
// the master's host, and the master is attached to the timbre and its mod matrix. The timbre is
// marked active, and the limiter switch comes from the constructor's argument.
struct Wired {
    std::unique_ptr<tul::Timbre> timbre = std::make_unique<tul::Timbre>();
    std::unique_ptr<tul::Master> master = std::make_unique<tul::Master>();
    explicit Wired(bool limiters) {
        // Param::Init runs before any wiring, as every benchmark here does before it touches
        // engine objects.
        tul::Param::Init();
        timbre->masterParamHost = &master->paramHost;
        timbre->active = true;
        master->attach(timbre.get(), &timbre->modMatrix);
        master->limiterOn = limiters;
    }
};

// 64 blocks of a loud stereo signal, computed once so the loops time only
// the block work.
struct Signal {
    // kBlocks must stay a power of two, because copyBlock wraps the block counter with a mask
    // rather than a modulo.
    static constexpr int kBlocks = 64;
    alignas(16) float left[kBlocks][16];
    alignas(16) float right[kBlocks][16];
    Signal() {
        for (int b = 0; b < kBlocks; ++b)
            for (int i = 0; i < 16; ++i) {
                // An amplitude of 1.5 is above full scale, so the limiter and output protection
                // have work to do. The two channels use different frequencies, so left and right
                // differ.
                left[b][i] = 1.5f * std::sin(0.01f * (16 * b + i));
                right[b][i] = 1.5f * std::cos(0.013f * (16 * b + i));
            }
    }
};
const Signal sSignal;

void copyBlock(float* l, float* r, int n) {
    // The mask keeps b between 0 and 63. For example, n = 65 gives block 1, so the 64 blocks
    // repeat endlessly.
    const int b = n & (Signal::kBlocks - 1);
    for (int i = 0; i < 16; ++i) {
        l[i] = sSignal.left[b][i];
        r[i] = sSignal.right[b][i];
    }
}

void BM_MasterBlock(benchmark::State& state) {
    Wired w(state.range(0) != 0);
    tul::Master& m = *w.master;
    // Routing is stored as a float taken from the second argument. Only routings 0 and 4 are run.
    m.routing = static_cast<float>(state.range(1));
    int n = 0;
    for (auto _ : state) {
        copyBlock(m.inputLeft, m.inputRight, n++);
        m.process16();
        benchmark::DoNotOptimize(m.outputLeft);
    }
    state.SetLabel(state.range(0) ? "limiters on" : "limiters off");
}
// Arguments: limiter switch, routing (0 one lane, 1 two lanes, 4 three lanes).
BENCHMARK(BM_MasterBlock)->Args({0, 0})->Args({1, 0})->Args({0, 4});

void BM_MatrixBlock(benchmark::State& state) {
    tul::Param::Init();
    tul::ModMatrix m;
    // Index 0 of the sources is left unset. The slots below take their source and control only
    // from 1 to 49, and each source's second field is true for even indices.
    float sources[tul::ModMatrix::kSources];
    for (int i = 1; i < tul::ModMatrix::kSources; ++i) {
        sources[i] = 0.01f * i;
        m.sources[i] = {&sources[i], i % 2 == 0};
    }
    const int active = static_cast<int>(state.range(0));
    for (int i = 0; i < active; ++i) {
        auto& s = m.slots[i];
        // Slots spread over sources, controls and destinations by different strides. For example,
        // slot 3 gets source 4, control 22 and destination 16, and slot 39 gets source 40, control
        // 29 and destination 196.
        s.source = 1 + i % 49;
        s.control = 1 + (i * 7) % 49;
        s.destination = 1 + (i * 5) % 197;
        s.amount = 0.7f;
        s.controlAmount = 0.6f;
        s.enable = 1.0f;
    }
    for (auto _ : state) {
        // The block stamp is advanced before every calc, as each new block does.
        m.advanceBlockStamp();
        m.calc();
        benchmark::DoNotOptimize(m.destinations);
    }
    state.SetLabel(std::to_string(active) + " active slots");
}
BENCHMARK(BM_MatrixBlock)->Arg(0)->Arg(40);

void BM_LimiterBlock(benchmark::State& state) {
    dsp::Limiter lim;
    alignas(16) float l[16], r[16];
    int n = 0;
    for (auto _ : state) {
        // l and r are refilled from sSignal each iteration, so the input follows the stored signal
        // whatever the call leaves in them.
        copyBlock(l, r, n++);
        lim.calc16Stereo(l, r);
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_LimiterBlock);

void BM_ClipBlock(benchmark::State& state) {
    const bool clipping = state.range(0) != 0;
    alignas(16) float b[16];
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            b[i] = clipping ? 1.5f * (i % 2 ? 1.0f : -1.0f) : 0.5f;
        dsp::b16::clip_finite(b);
        benchmark::DoNotOptimize(b);
    }
    state.SetLabel(clipping ? "every sample clamped" : "nothing clamped");
}
BENCHMARK(BM_ClipBlock)->Arg(0)->Arg(1);

void BM_ScopeAndMeters(benchmark::State& state) {
    auto scope = std::make_unique<tul::Scope>();
    tul::VU left, right;
    alignas(16) float l[16], r[16];
    // Both meters read through their input pointers, which point at the buffers the scope is fed,
    // so they scan the same block.
    left.input = l;
    right.input = r;
    int n = 0;
    for (auto _ : state) {
        copyBlock(l, r, n++);
        scope->run16(l, r, 60.0f, 2, nullptr);
        left.scanInput();
        right.scanInput();
    }
}
BENCHMARK(BM_ScopeAndMeters);

void BM_DetectorBlock(benchmark::State& state) {
    dsp::StereoDetector det;
    alignas(16) float l[16], r[16];
    for (int i = 0; i < 16; ++i)
        l[i] = r[i] = 0.01f * i;
    for (auto _ : state) {
        det.feed16(l, r);
        benchmark::DoNotOptimize(det.channels);
    }
}
BENCHMARK(BM_DetectorBlock);

// Nine parts' masters and switched-off scopes, plus the processor's analyzer
// scope after one second of capture at the engine rate.
void BM_ResidentMemoryOfPartSet(benchmark::State& state) {
    tul::Param::Init();
    double partsMB = 0, analyzerMB = 0, mappedMB = 0;
    for (auto _ : state) {
        const long before = sv1test::residentBytes();
        // The vectors live until the end of the iteration, so the analyzer's growth is measured
        // with the nine parts still resident.
        std::vector<std::unique_ptr<tul::Master>> masters;
        std::vector<std::unique_ptr<tul::Scope>> scopes;
        for (int p = 0; p < 9; ++p) {
            masters.push_back(std::make_unique<tul::Master>());
            scopes.push_back(std::make_unique<tul::Scope>());
            scopes.back()->switchedOn = false;
        }
        const long afterParts = sv1test::residentBytes();
        auto analyzer = std::make_unique<tul::Scope>();
        alignas(16) float l[16] = {}, r[16] = {};
        // 250000 / 16 = 15625 blocks of 16 samples is 250000 samples, one second at the engine
        // rate the file's comment names.
        for (int b = 0; b < 250000 / 16; ++b)
            analyzer->run16(l, r, 60.0f, 2, nullptr);
        const long afterAnalyzer = sv1test::residentBytes();
        partsMB = (afterParts - before) / 1048576.0;
        analyzerMB = (afterAnalyzer - afterParts) / 1048576.0;
        // Ten scopes in all are counted: the nine parts' scopes plus the analyzer.
        mappedMB = 10 * tul::Scope::kStorageBytes / 1048576.0;
    }
    state.counters["parts_resident_MB"] = partsMB;
    state.counters["analyzer_resident_MB"] = analyzerMB;
    state.counters["scopes_mapped_MB"] = mappedMB;
}
BENCHMARK(BM_ResidentMemoryOfPartSet)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
