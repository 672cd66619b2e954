// Preset loads and imports as the browser and the Functions menu run them:
// a built-in preset of all nine parts into the single part, a user preset
// file (a full state), the import of factory set 0 as a .syx file into a
// new bank of 128 preset files (goal: under 2 s), and the time and peak
// resident growth of imports of 100 MB files of each kind (goal: linear in
// the size, the growth a small multiple of it).
#include "bench/processor/bench_main.h"
#include "plugin/MidiFileSysex.h"
#include "plugin/PluginProcessor.h"
#include "synth/factorydata.h"
#include "synth/sysexloader.h"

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

using Bytes = std::vector<std::uint8_t>;

void bigEndian(Bytes& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A MIDI file's header and one track's chunk header, the track's length
// filled in by finishMidiFile.
Bytes midiFileHead() { return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0}; }
void finishMidiFile(Bytes& file) {
    file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
    bigEndian(file, 18, static_cast<std::uint32_t>(file.size() - 22));
}

// A sysex message as a track's event: delta 0, F0, its stored length, the
// rest of the message.
void sysexEvent(Bytes& track, const std::uint8_t* message, std::size_t length) {
    track.insert(track.end(), {0x00, 0xF0});
    std::uint32_t n = static_cast<std::uint32_t>(length - 1);
    Bytes number{static_cast<std::uint8_t>(n & 0x7F)};
    while ((n >>= 7) != 0)
        number.insert(number.begin(), static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
    track.insert(track.end(), number.begin(), number.end());
    track.insert(track.end(), message + 1, message + length);
}

// Factory set 0's complete dump, 38,023 bytes.
Bytes completeDump() {
    const std::uint8_t* set = tul::FactorySyx[0];
    const std::size_t size = static_cast<std::size_t>(tul::FactorySyxSize[0]);
    const std::size_t length = static_cast<std::size_t>(tul::sysex::messageLength(tul::sysex::kCompleteDump));
    for (std::size_t i = 0; i + length <= size; ++i)
        if (set[i] == tul::sysex::kStart && set[i + 4] == tul::sysex::kCompleteDump)
            return Bytes(set + i, set + i + length);
    return {};
}

// A message of another maker's device, 1,000 bytes.
Bytes otherDeviceMessage(std::size_t n) {
    Bytes m(1000);
    m[0] = 0xF0;
    m[1] = n % 2 == 0 ? 0x43 : 0x41;
    for (std::size_t i = 2; i + 1 < m.size(); ++i)
        m[i] = static_cast<std::uint8_t>((n + i) & 0x7F);
    m.back() = 0xF7;
    return m;
}

// The kinds of large file users keep, each of about `size` bytes.
enum class Shape {
    syxWithoutMessage,      // bytes without an F0: no message, the walk fails
    syxAmongOtherDevices,   // a dump halfway through other devices' messages
    syxDumps,               // complete dumps, one after another (each applied)
    midSong,                // a dump at a track's head, then notes in running status
    midAmongOtherDevices,   // a dump halfway through other devices' sysex events
    midHeaviestForFramework // no dump: channel pressure in running status, two bytes an event
};

Bytes largeFile(Shape shape, std::size_t size) {
    const Bytes dump = completeDump();
    Bytes file;
    file.reserve(size + dump.size() + 1000);
    switch (shape) {
    case Shape::syxWithoutMessage: file.assign(size, 0x55); break;
    case Shape::syxAmongOtherDevices:
        for (std::size_t n = 0; file.size() < size; ++n) {
            const Bytes m = n == size / 2000 ? dump : otherDeviceMessage(n);
            file.insert(file.end(), m.begin(), m.end());
        }
        break;
    case Shape::syxDumps:
        while (file.size() + dump.size() <= size)
            file.insert(file.end(), dump.begin(), dump.end());
        break;
    case Shape::midSong:
        file = midiFileHead();
        sysexEvent(file, dump.data(), dump.size());
        file.insert(file.end(), {0x00, 0x90});
        for (std::uint8_t key = 0; file.size() + 6 < size; key = static_cast<std::uint8_t>((key + 1) % 48))
            file.insert(file.end(), {0x10, static_cast<std::uint8_t>(36 + key), 0x60, 0x30,
                                     static_cast<std::uint8_t>(36 + key), 0x00});
        finishMidiFile(file);
        break;
    case Shape::midAmongOtherDevices:
        file = midiFileHead();
        for (std::size_t n = 0; file.size() < size; ++n) {
            const Bytes m = n == size / 2000 ? dump : otherDeviceMessage(n);
            sysexEvent(file, m.data(), m.size());
        }
        finishMidiFile(file);
        break;
    case Shape::midHeaviestForFramework:
        file = midiFileHead();
        file.insert(file.end(), {0x00, 0xD0, 0x40});
        while (file.size() + 2 + 4 <= size)
            file.insert(file.end(), {0x00, 0x40});
        finishMidiFile(file);
        break;
    }
    return file;
}

// One import of a large file of a shape: its time (a written bank among
// it: 128 presets when the file holds a dump, see BM_ImportFactorySet0)
// and the process's peak resident growth over the import.
void BM_ImportLargeFile(benchmark::State& state, Shape shape, std::size_t size) {
    auto p = std::make_unique<PluginProcessor>();
    PresetManager& pm = p->presetManager;
    const bool midi = shape >= Shape::midSong;
    const juce::File file = juce::File(pm.userPresetsFolder).getSiblingFile(midi ? "Large.mid" : "Large.syx");
    double fileMB = 0.0;
    {
        const Bytes bytes = largeFile(shape, size);
        file.replaceWithData(bytes.data(), bytes.size());
        fileMB = static_cast<double>(bytes.size()) / (1 << 20);
    }
    const bool holdsDump = shape != Shape::syxWithoutMessage && shape != Shape::midHeaviestForFramework;
    double before = 0.0, peak = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";
        before = residentMB();
        state.ResumeTiming();
        const PresetManager::ImportResult r = midi ? pm.importMidiFile(file) : pm.importSysexFile(file);
        peak = std::max(peak, peakResidentMB() - before);
        state.PauseTiming();
        if (r.written != (holdsDump ? 128 : 0))
            state.SkipWithError("the import did not write what the file holds");
        if (r.bankName.isNotEmpty())
            juce::File(pm.getUserBankPath(r.bankName)).deleteRecursively();
        state.ResumeTiming();
    }
    file.deleteFile();
    state.counters["file_MB"] = fileMB;
    state.counters["peak_growth_MB"] = peak;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileMB * (1 << 20)));
}

// The .mid import's reader of sysex events alone, on a file in memory.
void BM_MidiFileSysexEvents(benchmark::State& state, Shape shape) {
    const Bytes file = largeFile(shape, std::size_t{100} << 20);
    for (auto _ : state) {
        std::size_t bytes = 0;
        sv1midi::forEachSysexEvent(file.data(), file.size(), [&bytes](const std::uint8_t*, int length) {
            bytes += static_cast<std::size_t>(length);
        });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}
BENCHMARK_CAPTURE(BM_MidiFileSysexEvents, dump_then_notes_100MB, Shape::midSong)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MidiFileSysexEvents, dump_among_other_devices_100MB, Shape::midAmongOtherDevices)
    ->Unit(benchmark::kMillisecond);

constexpr std::size_t k100MB = std::size_t{100} << 20;
BENCHMARK_CAPTURE(BM_ImportLargeFile, syx_without_message_100MB, Shape::syxWithoutMessage, k100MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportLargeFile, syx_dump_among_other_devices_100MB, Shape::syxAmongOtherDevices, k100MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportLargeFile, syx_2600_complete_dumps, Shape::syxDumps,
                  2600 * static_cast<std::size_t>(tul::sysex::messageLength(tul::sysex::kCompleteDump)))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportLargeFile, mid_dump_then_notes_100MB, Shape::midSong, k100MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ImportLargeFile, mid_dump_among_other_devices_100MB, Shape::midAmongOtherDevices, k100MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// The file the framework's MIDI file reader held the most for, at the bound.
BENCHMARK_CAPTURE(BM_ImportLargeFile, mid_heaviest_at_bound, Shape::midHeaviestForFramework,
                  PresetManager::kMaxImportBytes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char** argv) { return sv1bench::runWithScratchHome(argc, argv); }
