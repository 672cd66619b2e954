// The state blob and the controller map as a host meets them: saving and
// restoring a full state (every parameter away from its start-up value,
// every user wave, control table, tuning and velocity table edited; goal:
// each under 20 ms), and the audio callback with eight controllers mapped
// to eight parameters each, every controller moving in every block, against
// the same MIDI with nothing mapped.
#include "bench/processor/bench_main.h"
#include "plugin/CheckedText.h"
#include "plugin/PluginProcessor.h"
#include "plugin/StateBlob.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Every parameter, every user table: a state as full as a user's.
void fill(PluginProcessor& p, int seed) {
    int k = seed;
    for (juce::AudioProcessorParameter* ap : p.getParameters()) {
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(ap);
        if (param == nullptr)
            continue;
        ++k;
        const int steps = param->getNumSteps();
        param->setValueNotifyingHost(dynamic_cast<juce::AudioParameterChoice*>(param) != nullptr
                                         ? static_cast<float>(k % steps) / static_cast<float>(steps - 1)
                                         : static_cast<float>((k * 37) % 101) / 100.0f);
    }
    tul::SynthData& d = p.kernel.synthData;
    dsp::SV1Wavetable& m = d.wavetable;
    for (int w = 0; w < dsp::kNumUserWaves; ++w)
        for (int i = 0; i < dsp::kWaveBytes; ++i)
            m.userWaves[w][i] = static_cast<std::uint8_t>(w * 5 + i * 3 + seed);
    for (int u = 0; u < dsp::kNumUserTables; ++u)
        for (int i = 0; i < dsp::kTablePositions; ++i)
            m.userControlTables[u][i] =
                i % 4 == 0 ? static_cast<std::uint16_t>((u * 17 + i + seed) % 368) : dsp::kEmptyWaveId;
    m.generateAllUserWavetables(true);
    std::uint8_t bytes[tul::kUserTuningBytes];
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < tul::kUserTuningBytes; ++i)
            bytes[i] = static_cast<std::uint8_t>((i + t + seed) & 127);
        d.storeUserTuning(t, bytes);
        d.storeUserVelocities(t, bytes);
    }
}

void BM_GetStateInformation(benchmark::State& state) {
    auto p = std::make_unique<PluginProcessor>();
    fill(*p, 1);
    juce::MemoryBlock block;
    for (auto _ : state) {
        p->getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["state_bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_GetStateInformation)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The saved state of an instance filled with fill(seed).
juce::MemoryBlock fullState(int seed) {
    auto source = std::make_unique<PluginProcessor>();
    fill(*source, seed);
    juce::MemoryBlock block;
    source->getStateInformation(block);
    return block;
}

// Two full states restored in turn, so every restore changes every value
// and rebuilds the user wavetables.
void BM_SetStateInformation(benchmark::State& state) {
    const juce::MemoryBlock blocks[2] = {fullState(1), fullState(2)};
    auto p = std::make_unique<PluginProcessor>();
    int turn = 0;
    for (auto _ : state) {
        const juce::MemoryBlock& b = blocks[turn++ & 1];
        p->setStateInformation(b.getData(), static_cast<int>(b.getSize()));
    }
}
BENCHMARK(BM_SetStateInformation)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// The checked-text gate every reader passes its text through, on a full
// state's document repeated to some 4 MB (bytes per second reported; goal:
// well under a tenth of a second per MB), and the gate with the parse
// behind it on one full state.
void BM_CheckText(benchmark::State& state) {
    const juce::MemoryBlock block = fullState(1);
    const std::string document(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
    std::string text = "<r>";
    while (text.size() < (4u << 20))
        text += document.substr(document.find("<Sorvane1"));
    text += "</r>";
    for (auto _ : state)
        benchmark::DoNotOptimize(sv1text::check(text.data(), text.size(), {text.size(), sv1text::kMaxDepth}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CheckText)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_CheckAndParseState(benchmark::State& state) {
    const juce::MemoryBlock block = fullState(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(sv1state::parse(block.getData(), block.getSize()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.getSize()));
}
BENCHMARK(BM_CheckAndParseState)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Args: block size, whether the controllers are mapped. Eight controllers
// (16 to 23), each mapped to eight sound parameters of part 0, each moving
// in every block; one voice sounding.
void BM_ProcessBlockMappedControllers(benchmark::State& state) {
    const int block = static_cast<int>(state.range(0));
    const bool mapped = state.range(1) != 0;
    state.SetLabel(mapped ? "8x8 mapped" : "unmapped");
    constexpr double kRate = 48000.0;
    constexpr int kControllers = 8;
    constexpr int kFirstController = 16;

    auto p = std::make_unique<PluginProcessor>();
    if (mapped)
        for (int c = 0; c < kControllers; ++c)
            for (int s = 0; s < ControllerMap::kNumSlots; ++s) // sound records 2 to 65
                p->mapParam(kFirstController + c, PluginProcessor::getFullParamName(2 + c * 8 + s, 0));
    p->prepareToPlay(kRate, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    midi.addEvent(juce::MidiMessage::noteOn(1, 57, static_cast<juce::uint8>(100)), 0);
    p->processBlock(buffer, midi);

    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        midi.clear();
        for (int c = 0; c < kControllers; ++c)
            midi.addEvent(juce::MidiMessage::controllerEvent(1, kFirstController + c, (turn * 7 + c * 13) & 127),
                          (c * block) / kControllers);
        ++turn;
        state.ResumeTiming();
        p->processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0)[block - 1]);
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessBlockMappedControllers)
    ->ArgsProduct({{128, 512}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.3);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }
