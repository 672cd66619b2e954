// The processor's catalogue of sounds: the numbered banks (the instrument's
// six factory sound sets, then the built-in banks), the user banks (folders
// of preset files below one user preset folder) and the names of what was
// last loaded into each part. Message thread only.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

class PluginProcessor;

class PresetManager {
public:
    static constexpr int kNumParts = 9;
    static constexpr int kNumSoundSets = 6;

    // A built-in bank of stored presets embedded in the plug-in.
    struct NewFactoryBank {
        struct Preset {
            juce::String name;           // shown to the user; not read from the blob
            const void* data = nullptr;  // the embedded state blob, valid for the program's life
            juce::int32 size = 0;        // its length in bytes
            bool flag = false;
        };
        juce::String name;
        std::vector<Preset> presets; // position = program number within the bank
    };

    // One cached answer of the is-multi test of a user preset file.
    struct CacheItem {
        juce::int64 time = 0; // wall-clock ms since 1970 when the answer was taken
        bool isMulti = false;
    };

    explicit PresetManager(PluginProcessor& owner);
    ~PresetManager();

    // Sets the user preset folder (creating it when missing), scans it,
    // registers the built-in banks and sets numFactoryBanks. Called once, by
    // the processor's constructor after its parameter tree and settings.
    void init();

    // Rebuilds userBankNames from the user preset folder: "User" first, then
    // every subfolder that holds a preset file, in code-point order. Only
    // lists: never creates, changes or removes anything on disk.
    void scanPresetsFolder();

    // "Factory", "SoundSet 1" to "SoundSet 5", then the built-in banks, as
    // far as numFactoryBanks reaches.
    juce::StringArray getFactoryBankNames() const;

    // The folder of a user bank, ending in "/". Empty when there is no user
    // folder, and empty for a bank name that could leave the user folder
    // (see isValidBankName): callers that read, write or delete at the
    // result then touch nothing.
    juce::String getUserBankPath(const juce::String& bank) const;

    // The preset file of a user bank: the bank folder, the name with every
    // "/" turned into a blank, ".sv1". Empty when the bank path is empty or
    // the name is refused (see isValidPresetName).
    juce::String getUserProgramPath(const juce::String& bank, const juce::String& name) const;

    // Loads the init sound into part 0 to 8 (any other part: nothing). Part 0
    // goes to single mode and ends the load; an instrument part turns multi
    // mode on and raises no request, its values reach the engine through
    // the audio callback's polling.
    void loadInit(int part);

    // Loads program 0-63 of factory sound set 0-5 into part 0 to 8, or a
    // preset of a built-in bank (banks 6 and up). The set is read again into
    // the live sound data, so its user waves and tables come with the sound.
    // Bad numbers do nothing.
    void loadFactoryProgram(int bank, int program, int part);

    // Names come from users, files and folder listings. A bank name must be
    // one folder name: not empty, not "." or "..", no path separator of this
    // system. A preset name must not be empty and may hold no separator
    // other than "/" (which becomes a blank). Callers can test a name first
    // to tell the user why it is refused.
    static bool isValidBankName(const juce::String& bank);
    static bool isValidPresetName(const juce::String& name);

    std::vector<NewFactoryBank> factoryBanks; // index 0 is bank number 6
    PluginProcessor& processor;
    juce::String userPresetsFolder;           // no trailing separator; empty when none
    juce::String bankNames[kNumParts];        // per part: bank last loaded, empty when none
    juce::String programNames[kNumParts];     // per part: program last loaded, empty when none
    bool isMulti = false;                     // the last whole load was a multi
    bool isFactory = false;                   // the last load came from a factory sound set
    juce::int32 numFactoryBanks = 0;          // 6 + built-in banks, set by init()
    juce::StringArray userBankNames;
    juce::String defaultUserBank;             // "User": the user folder itself
    std::map<juce::String, CacheItem> isMultiCache; // keyed by preset file path, code-point order

private:
    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
