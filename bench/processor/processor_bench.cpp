// The processor as a host runs it: the cost of constructing the first and a
// second instance and of a preparation, the resident memory of one instance,
// and the audio callback's cost as a real-time factor on one core at three
// host rates and three block sizes, idle, with one voice, with eight voices
// in single mode, with eight instruments in multi mode and idle again after
// a note, plus the slowest single block and the 99.9th percentile of the
// blocks.
//
// Runs with HOME pointed at a temporary folder (the processor creates its
// data folder and settings there).
#include "bench/processor/bench_main.h"
#include "plugin/PluginProcessor.h"
#include "synth/factorydata.h"
#include "tests/support/resident.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double mb(long bytes) { return static_cast<double>(bytes) / 1048576.0; }

void setParam(PluginProcessor& p, int record, int part, float normalised) {
    if (auto* parameter = p.parameters.getParameter(PluginProcessor::getFullParamName(record, part)))
        parameter->setValueNotifyingHost(normalised);
}

// Construction and preparation. Registered first, so it runs before anything
// else in this program has built the process-wide tables.
void BM_ProcessorConstructionAndMemory(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    for (auto _ : state) {
        const bool tablesBuilt = tul::FactoryData_didInit.load();
        const long before = sv1test::residentBytes();
        auto start = Clock::now();
        auto first = std::make_unique<PluginProcessor>();
        const double firstMs = msSince(start);

        start = Clock::now();
        first->prepareToPlay(48000.0, 512);
        const double firstPrepareMs = msSince(start);
        const long afterFirst = sv1test::residentBytes();

        start = Clock::now();
        auto second = std::make_unique<PluginProcessor>();
        const double secondMs = msSince(start);

        start = Clock::now();
        second->prepareToPlay(48000.0, 512);
        const double prepareMs = msSince(start);
        const long afterSecond = sv1test::residentBytes();

        state.counters["first_instance_ms"] = firstMs;
        state.counters["second_instance_ms"] = secondMs;
        state.counters["first_prepare_ms"] = firstPrepareMs;
        state.counters["prepare_ms"] = prepareMs;
        // The first instance carries the process-wide tables (sinc table,
        // factory names, engine parameter table) as well.
        state.counters["first_instance_MB"] = mb(afterFirst - before);
        state.counters["second_instance_MB"] = mb(afterSecond - afterFirst);
        state.counters["process_resident_MB"] = mb(afterSecond);
        if (tablesBuilt)
            state.SkipWithError("the factory tables were built before: run this benchmark on its own");
    }
}
BENCHMARK(BM_ProcessorConstructionAndMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Idle after a note: one note played and released, its voice idle again.
// The output path then carries the anti-alias filter's residue (its states
// settle on tiny non-zero values, not on zero), so it costs more than idle
// from the start.
enum Scenario { kIdle = 0, kOneVoice = 1, kEightVoices = 2, kEightInstruments = 3, kIdleAfterNote = 4 };
const char* const kScenarioNames[] = {"idle", "one_voice", "eight_voices", "eight_instruments", "idle_after_note"};

// A processor prepared at rate and block, playing a scenario: its notes
// started and half a second rendered (every onset done, the sound settled),
// or, after a note, its tail ended. Null, with the state skipped, when the
// voices sounding are not the scenario's.
std::unique_ptr<PluginProcessor> playing(benchmark::State& state, Scenario scenario, double rate, int block,
                                         juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    auto p = std::make_unique<PluginProcessor>();
    if (scenario == kEightInstruments) {
        setParam(*p, DSPParams::kFirstMulti, 0, 1.0f); // MultiMode: multi
        setParam(*p, 215, 0, 1.0f);                    // MultiInstCount: 8
    }
    p->prepareToPlay(rate, block);
    buffer.setSize(2, block);
    midi.ensureSize(4096);
    const int notes = scenario == kOneVoice ? 1 : (scenario == kEightVoices ? 8 : (scenario == kIdle ? 0 : 1));
    const bool afterNote = scenario == kIdleAfterNote;
    for (int k = 0; k < notes; ++k)
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + 5 * k, static_cast<juce::uint8>(110)), 0);
    p->processBlock(buffer, midi);
    midi.clear();
    for (int done = 0; done < static_cast<int>(rate / 2); done += block)
        p->processBlock(buffer, midi);
    if (afterNote) {
        // The release, then six seconds for its tail to end.
        midi.addEvent(juce::MidiMessage::noteOff(1, 48), 0);
        p->processBlock(buffer, midi);
        midi.clear();
        for (int done = 0; done < static_cast<int>(rate * 6); done += block)
            p->processBlock(buffer, midi);
        for (const tul::Voice& v : p->kernel.parts[0].ensemble.voices)
            if (v.state.load() != tul::kVoiceIdle) {
                state.SkipWithError("the released note still sounds");
                return nullptr;
            }
    }

    int sounding = 0;
    for (const DSPKernel::Part& part : p->kernel.parts)
        for (const tul::Voice& v : part.ensemble.voices)
            sounding += v.state.load() == tul::kVoiceActive && !v.silenced.load();
    const int expected = scenario == kIdle || afterNote ? 0 : (scenario == kOneVoice ? 1 : 8);
    if (sounding != expected) {
        state.SkipWithError(
            ("expected " + std::to_string(expected) + " sounding voices, found " + std::to_string(sounding)).c_str());
        return nullptr;
    }
    return p;
}

// Args: host rate, block size, scenario.
void BM_ProcessBlock(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const auto scenario = static_cast<Scenario>(state.range(2));
    state.SetLabel(kScenarioNames[scenario]);

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    const auto p = playing(state, scenario, rate, block, buffer, midi);
    if (p == nullptr)
        return;

    // Each block's time, for the slowest one and for the 99.9th percentile:
    // on a shared or virtual machine the very slowest block is mostly the
    // time the system gave to something else.
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        p->processBlock(buffer, midi);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (times.size() < times.capacity())
            times.push_back(seconds);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[block - 1]);
    }
    const double blockSeconds = block / rate;
    // Seconds of audio per second of one core.
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * blockSeconds, benchmark::Counter::kIsRate);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    const double worst = times.back();
    const double p999 = times[static_cast<std::size_t>(0.999 * static_cast<double>(times.size() - 1))];
    // As shares of the block's own duration (1.0: the block took as long as
    // it plays).
    state.counters["worst_block_load"] = worst / blockSeconds;
    state.counters["p999_block_load"] = p999 / blockSeconds;
    state.counters["worst_block_us"] = worst * 1e6;
}

void processBlockArgs(benchmark::internal::Benchmark* b) {
    for (int scenario : {kIdle, kOneVoice, kEightVoices, kEightInstruments, kIdleAfterNote})
        for (int rate : {44100, 48000, 96000})
            for (int block : {32, 128, 512})
                b->Args({rate, block, scenario});
}
BENCHMARK(BM_ProcessBlock)->Apply(processBlockArgs)->MinTime(0.2);

// One second of audio callbacks at 48 kHz, block 512, for counting their
// instructions, which unlike times do not drift with the machine's load.
// Not inlined: callgrind counts only what runs inside it.
__attribute__((noinline)) void countedSecond(PluginProcessor& p, juce::AudioBuffer<float>& buffer,
                                             juce::MidiBuffer& midi) {
    for (int done = 0; done < 48000; done += buffer.getNumSamples())
        p.processBlock(buffer, midi);
}

// Arg: scenario. Its time means little; run it under callgrind with
// bench/processor/count_instructions.sh, which counts countedSecond alone.
void BM_CountedSecond(benchmark::State& state) {
    const auto scenario = static_cast<Scenario>(state.range(0));
    state.SetLabel(kScenarioNames[scenario]);
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    const auto p = playing(state, scenario, 48000.0, 512, buffer, midi);
    if (p == nullptr)
        return;
    for (auto _ : state)
        countedSecond(*p, buffer, midi);
}
BENCHMARK(BM_CountedSecond)->DenseRange(kIdle, kIdleAfterNote)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anti-alias filter run beside a lone voice's filter against the same
// filter run once each request is filled (the same floats): two instances
// playing one voice, a block of each in turn, so that both see the same
// share of a busy machine. Median block times as real-time factors.
void BM_AntiAliasBesideTheVoice(benchmark::State& state) {
    const double rate = 48000.0;
    const int block = 512;
    std::unique_ptr<PluginProcessor> p[2] = {std::make_unique<PluginProcessor>(), std::make_unique<PluginProcessor>()};
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    for (int k = 0; k < 2; ++k) {
        p[k]->prepareToPlay(rate, block);
        p[k]->hostRateOutput.setFeedSource(k == 0);
        midi.addEvent(juce::MidiMessage::noteOn(1, 48, static_cast<juce::uint8>(110)), 0);
        p[k]->processBlock(buffer, midi);
        midi.clear();
        for (int done = 0; done < static_cast<int>(rate / 2); done += block)
            p[k]->processBlock(buffer, midi);
    }
    std::vector<double> times[2];
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const auto start = Clock::now();
            p[k]->processBlock(buffer, midi);
            times[k].push_back(std::chrono::duration<double>(Clock::now() - start).count());
            benchmark::DoNotOptimize(buffer.getReadPointer(0)[block - 1]);
        }
    }
    for (int k = 0; k < 2; ++k) {
        std::vector<double>& t = times[k];
        if (t.empty())
            return;
        std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
        state.counters[k == 0 ? "beside_realtime_factor" : "after_realtime_factor"] = (block / rate) / t[t.size() / 2];
    }
}
BENCHMARK(BM_AntiAliasBesideTheVoice)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }
