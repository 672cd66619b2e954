// Preset loads and imports as the browser and the Functions menu run them:
// a built-in preset of all nine parts into the single part, a user preset
// file (a full state), the import of factory set 0 as a .syx file into a
// new bank of 128 preset files (goal: under 2 s), and the peak resident
// size of the .mid import the framework's MIDI file reader holds the most
// for (goal: under 500 MB).
#include "bench/processor/bench_main.h"
#include "plugin/PluginProcessor.h"
#include "synth/factorydata.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

// The process's peak resident size since the last reset (Linux: VmHWM;
// writing 5 to clear_refs resets it to the present size), or -1.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

double residentMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A MIDI file of `size` bytes that makes the framework's reader hold the
// most: one track of channel-pressure events in running status, two bytes
// each (a delta of zero and the value), every one an object of its own.
std::vector<std::uint8_t> heaviestMidiFile(std::size_t size) {
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                      1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, 0};
    const std::size_t head = file.size();
    file.insert(file.end(), {0x00, 0xD0, 0x40});
    while (file.size() + 2 <= size)
        file.insert(file.end(), {0x00, 0x40});
    const std::size_t track = file.size() - head;
    for (int i = 0; i < 4; ++i)
        file[head - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(track >> (24 - 8 * i));
    return file;
}

// Arg: the file's size in KB. At the import bound the file is read and
// parsed (its events carry no dump, so no bank is written); past it the
// import refuses it unread.
void BM_ImportHeaviestMidiFile(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0)) << 10;
    auto p = std::make_unique<PluginProcessor>();
    PresetManager& pm = p->presetManager;
    const juce::File mid = juce::File(pm.userPresetsFolder).getSiblingFile("Heavy.mid");
    const std::vector<std::uint8_t> bytes = heaviestMidiFile(size);
    mid.replaceWithData(bytes.data(), bytes.size());
    double before = 0.0, peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";
        before = residentMB();
        state.ResumeTiming();
        const PresetManager::ImportResult r = pm.importMidiFile(mid);
        benchmark::DoNotOptimize(r.alert);
        peak = std::max(peak, peakResidentMB());
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["resident_before_MB"] = before;
    state.counters["peak_resident_MB"] = peak;
    state.counters["peak_growth_MB"] = peak - before;
}
BENCHMARK(BM_ImportHeaviestMidiFile)
    ->Arg(static_cast<int>(PresetManager::kMaxImportBytes >> 10))
    ->Arg(20 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }
