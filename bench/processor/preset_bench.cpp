// Preset loads and imports as the browser and the Functions menu run them:
// a built-in preset of all nine parts into the single part, a user preset
// file (a full state), and the import of factory set 0 as a .syx file into
// a new bank of 128 preset files (goal: under 2 s).
#include "bench/processor/bench_main.h"
#include "plugin/PluginProcessor.h"
#include "synth/factorydata.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A nine-part preset of "9 Amber Vaults", in turn with another so that
// every load changes the sound.
void BM_LoadBuiltInPreset(benchmark::State& state) {
    auto p = std::make_unique<PluginProcessor>();
    int program = 0;
    for (auto _ : state) {
        p->presetManager.loadFactoryProgram(7, program, 0);
        program ^= 1;
    }
}
BENCHMARK(BM_LoadBuiltInPreset)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_LoadUserPreset(benchmark::State& state) {
    auto p = std::make_unique<PluginProcessor>();
    PresetManager& pm = p->presetManager;
    juce::File(pm.getUserBankPath("Bench")).createDirectory();
    for (int i = 0; i < 2; ++i) {
        pm.loadFactoryProgram(8, i, 0);
        juce::MemoryBlock block;
        p->getStateInformation(block);
        juce::File(pm.getUserProgramPath("Bench", "Preset " + juce::String(i)))
            .replaceWithData(block.getData(), block.getSize());
    }
    int i = 0;
    for (auto _ : state) {
        pm.loadUserProgram("Bench", "Preset " + juce::String(i));
        i ^= 1;
    }
}
BENCHMARK(BM_LoadUserPreset)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_ImportFactorySet0(benchmark::State& state) {
    auto p = std::make_unique<PluginProcessor>();
    PresetManager& pm = p->presetManager;
    const juce::File syx = juce::File(pm.userPresetsFolder).getSiblingFile("Set 0.syx");
    syx.replaceWithData(tul::FactorySyx[0], static_cast<std::size_t>(tul::FactorySyxSize[0]));
    for (auto _ : state) {
        const PresetManager::ImportResult r = pm.importSysexFile(syx);
        state.PauseTiming();
        if (r.written != 128)
            state.SkipWithError("the import did not write 128 presets");
        juce::File(pm.getUserBankPath(r.bankName)).deleteRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportFactorySet0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }
