// Cost of the parameter endpoints on the audio path.
#include "engine/ensemble.h"
#include "engine/params.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Binds one parameter id to twelve floats, one per endpoint: index 0 is the timbre, 1 the
// performer, 2 to 9 the eight voices, 10 the master and 11 the ensemble.
struct Bound {
    std::unique_ptr<tul::Ensemble> ens = std::make_unique<tul::Ensemble>();
    float targets[12] = {};
    explicit Bound(int pid) {
        tul::Param::Init();
        // Every endpoint a setParam can reach: timbre, performer, 8 voices,
        // master and ensemble.
        tul::Timbre& t = ens->timbres[0];
        t.paramHost.bind(pid, &targets[0]);
        t.performer.paramHost.bind(pid, &targets[1]);
        for (int v = 0; v < 8; ++v)
            ens->voices[v].paramHost.bind(pid, &targets[2 + v]);
        ens->master.paramHost.bind(pid, &targets[10]);
        ens->bind(pid, &targets[11]);
    }
    // Empties every host's queues in the same set Bound binds, so rings filled by setParam are
    // drained between timed stretches.
    void drain() {
        tul::Timbre& t = ens->timbres[0];
        t.paramHost.processQueues();
        t.performer.paramHost.processQueues();
        for (auto& v : ens->voices)
            v.paramHost.processQueues();
        ens->master.paramHost.processQueues();
        ens->processQueues();
    }
};

void BM_SetParamTwelveEndpoints(benchmark::State& state) {
    Bound b(40);
    int n = 0;
    for (auto _ : state) {
        b.ens->timbres[0].setParam(40, 0.5f);
        // Draining every 4000 calls, outside the timing, keeps queued records from piling up
        // across iterations.
        if (++n == 4000) { // keep the rings from filling
            state.PauseTiming();
            b.drain();
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SetParamTwelveEndpoints);

void BM_ProcessQueuesEmpty(benchmark::State& state) {
    Bound b(40);
    // Nothing is ever queued on voice 0's host here, so each call times only the check of empty
    // queues.
    for (auto _ : state)
        b.ens->voices[0].paramHost.processQueues();
}
BENCHMARK(BM_ProcessQueuesEmpty);

void BM_ProcessQueuesWithRecords(benchmark::State& state) {
    Bound b(40);
    const int records = static_cast<int>(state.range(0));
    tul::ParamHost& h = b.ens->voices[0].paramHost;
    for (auto _ : state) {
        // The records are queued while timing is paused, so only processQueues is counted, and
        // items are reported per record drained.
        state.PauseTiming();
        for (int i = 0; i < records; ++i)
            h.queueValue(40, static_cast<float>(i));
        state.ResumeTiming();
        h.processQueues();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ProcessQueuesWithRecords)->Arg(16)->Arg(256);

// A push of 2000 values, as the processor does when every parameter is pushed.
void BM_Push2000Values(benchmark::State& state) {
    Bound b(40);
    for (auto _ : state) {
        for (int i = 0; i < 2000; ++i)
            b.ens->timbres[0].setParam(i % 1503, 0.5f);
        state.PauseTiming();
        b.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Push2000Values);

} // namespace
