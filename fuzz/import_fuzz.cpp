// libFuzzer target: arbitrary bytes imported as a sysex file (.syx) or, when
// built with SV1_FUZZ_MIDI_FILE, as a MIDI file (.mid), through the path
// the Functions menu takes: the file read into a scratch copy of the sound
// data, a bank written only for what holds a program dump. A bank written is
// removed again, so the run's disk use stays small.
//
// SV1_FUZZ_WRITE_SEED=FILE writes a factory sound set's dump (as a MIDI
// file's events for the .mid target) to FILE at start-up.
#include "fuzz/fuzz_home.h"

#include "synth/factorydata.h"

#include <algorithm>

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
