// libFuzzer target: arbitrary bytes as one of the engine's configuration
// group files (the first byte picks the group), read as every preparation
// reads them, then a block played with what they configure.
#include "fuzz/fuzz_home.h"

#include "engine/config.h"
#include "engine/file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    sv1fuzz::processor().prepareToPlay(48000.0, 256);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Every slot but the last has a name and a file.
    const char* group = tul::sCacheGroupNames[data[0] % (tul::kConfigGroups - 1)];
    char folder[CosFileManager::kPathSize];
    if (!CosFileManager::GetDataFolder(folder))
        return 0;
    const juce::File file =
        juce::File(juce::String::fromUTF8(folder)).getChildFile("config").getChildFile(juce::String("group-") + group);
    file.getParentDirectory().createDirectory();
    file.replaceWithData(data + 1, size - 1);

    PluginProcessor& p = sv1fuzz::processor();
    p.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> audio(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    p.processBlock(audio, midi);
    file.deleteFile();
    return 0;
}
