// libFuzzer target: arbitrary bytes imported as a sysex file (.syx) or, when
// built with SV1_FUZZ_MIDI_FILE, as a MIDI file (.mid), through the path
// the Functions menu takes: the file read into a scratch copy of the sound
// data, a bank written only for what holds a program dump. A bank written is
// removed again, so the run's disk use stays small. A MIDI file's
// system-exclusive events, which the import takes out of the track chunks
// itself, are first compared with what the framework's MIDI file reader
// gives: any difference is a crash.
//
// SV1_FUZZ_WRITE_SEED=FILE writes a factory sound set's dump (as a MIDI
// file's events for the .mid target) to FILE at start-up.
#include "fuzz/fuzz_home.h"

#include "plugin/MidiFileSysex.h"
#include "synth/factorydata.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#ifdef SV1_FUZZ_MIDI_FILE
constexpr const char* kFileName = "fuzz.mid";
#else
constexpr const char* kFileName = "fuzz.syx";
#endif

namespace {

// Factory sound set 0 as a file of the target's kind.
juce::MemoryBlock seed() {
    const std::uint8_t* syx = tul::FactorySyx[0];
    const std::size_t size = tul::FactorySyxSize[0];
#ifdef SV1_FUZZ_MIDI_FILE
    juce::MidiMessageSequence track;
    double t = 0.0;
    for (std::size_t i = 0; i < size;) {
        const std::size_t end = static_cast<std::size_t>(std::find(syx + i, syx + size, 0xF7) - syx);
        if (end >= size)
            break;
        track.addEvent(juce::MidiMessage::createSysExMessage(syx + i + 1, static_cast<int>(end - i - 1)), t += 10);
        i = end + 1;
    }
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(96);
    midi.addTrack(track);
    juce::MemoryOutputStream out;
    midi.writeTo(out);
    return out.getMemoryBlock();
#else
    return juce::MemoryBlock(syx, size);
#endif
}

#ifdef SV1_FUZZ_MIDI_FILE
// The import's reader of sysex events against the framework's reader.
void compareWithFrameworkReader(const std::uint8_t* data, std::size_t size) {
    using Messages = std::vector<std::vector<std::uint8_t>>;
    Messages framework;
    juce::MidiFile midi;
    juce::MemoryInputStream in(data, size, false);
    const bool frameworkTook = midi.readFrom(in, false);
    if (frameworkTook) {
        for (int t = 0; t < midi.getNumTracks(); ++t) {
            const juce::MidiMessageSequence* track = midi.getTrack(t);
            for (int e = 0; e < track->getNumEvents(); ++e) {
                const juce::MidiMessage& m = track->getEventPointer(e)->message;
                if (m.getRawDataSize() > 0 && m.getRawData()[0] == 0xF0)
                    framework.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
            }
        }
    }
    Messages ours;
    const bool weTook = sv1midi::forEachSysexEvent(
        data, size, [&ours](const std::uint8_t* m, int length) { ours.emplace_back(m, m + length); });
    if (weTook != frameworkTook || ours != framework)
        std::abort();
}
#endif

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    sv1fuzz::processor();
    if (const juce::File file = sv1fuzz::seedFile(); file != juce::File()) {
        const juce::MemoryBlock bytes = seed();
        file.replaceWithData(bytes.getData(), bytes.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PresetManager& presets = sv1fuzz::processor().presetManager;
    const juce::File file = sv1fuzz::writeScratchFile(kFileName, data, size);
#ifdef SV1_FUZZ_MIDI_FILE
    compareWithFrameworkReader(data, size);
    const PresetManager::ImportResult result = presets.importMidiFile(file);
#else
    const PresetManager::ImportResult result = presets.importSysexFile(file);
#endif
    if (result.bankName.isNotEmpty()) {
        juce::File(presets.getUserBankPath(result.bankName)).deleteRecursively();
        presets.scanPresetsFolder();
    }
    return 0;
}
