// The processor's catalogue of sounds: the numbered banks (the instrument's
// six factory sound sets, then the built-in banks), the user banks (folders
// of preset files below one user preset folder) and the names of what was
// last loaded into each part. Message thread only.
#pragma once

#include "plugin/MidiFileSysex.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

class PluginProcessor;
namespace tul {
class SynthData;
}

class PresetManager {
public:
    static constexpr int kNumParts = 9;
    static constexpr int kNumSoundSets = 6;

    // A built-in bank of stored presets embedded in the plug-in.
    struct NewFactoryBank {
        struct Preset {
            juce::String name;          // shown to the user; not read from the blob
            const void* data = nullptr; // the embedded state blob, valid for the program's life
            juce::int32 size = 0;       // its length in bytes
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

    // Loads a whole stored state (a user or built-in preset) into the
    // processor: every value it holds, its user waves and tables and its
    // last-loaded names, with the global and plug-in settings kept; records
    // bank and program as part 0's names and ends the load. A block that is
    // not a stored state changes no value, but the names are still recorded
    // and the load ended. With the live hardware link on in single mode the
    // loaded sound is sent as a program dump.
    void loadFromMemory(juce::MemoryBlock& block, const juce::String& bank, const juce::String& program);

    // Applies the single sound of a stored state (the values without a part
    // suffix) to instrument part 1-8 and records the names for that part;
    // its user waves and tables are not applied. A block that is not a
    // stored state, or a part outside 1-8, changes nothing.
    void loadSingleFromMemoryIntoPart(const juce::String& bank, const juce::String& program, juce::MemoryBlock block,
                                      int part);

    // Loads the preset file of a user bank as a whole state. An empty bank
    // or name, or a file that cannot be read (missing, not a regular file,
    // larger than any preset), changes nothing.
    void loadUserProgram(const juce::String& bank, const juce::String& name);

    // Whether a user preset file holds a multi (its stored MultiMode is 1).
    // The answer is cached per path and the file read again only when it
    // was modified after the answer was taken.
    bool isUserProgramMulti(const juce::String& bank, const juce::String& name);

    // What an import did, for the Functions menu's alert.
    struct ImportResult {
        juce::String bankName; // the bank written; empty when nothing was
        int written = 0;       // preset files written
        int failed = 0;        // preset files that could not be written
        juce::String alert;    // the alert's text; empty when all went well
    };

    // The largest file an import reads: 200 MB, the most the framework's
    // MIDI file reader reads of a file, for .syx files too, as both imports
    // read the whole file into memory in one piece. A dump itself is small
    // (the most a sound set's messages can carry, each piece of the sound
    // data once in its longest form, is 51,045 bytes; one complete dump is
    // 38,023), but users keep archives of many dumps, studio dumps that
    // also carry other devices' messages, and songs that carry a dump at
    // their head and their performance after it. Each file is walked once,
    // in time linear in its size, holding its bytes and at most one copy of
    // one of its messages.
    static constexpr std::size_t kMaxImportBytes = sv1midi::kMaxFileBytes;
    // The first line of an import's alert when nothing could be imported.
    static constexpr const char* kSysexImportError = "Error importing .syx file!";
    static constexpr const char* kMidiImportError = "Error importing .mid file!";

    // Imports a sysex file (.syx) or a MIDI file carrying sysex events
    // (.mid) into a new user bank named after the file: the file is read
    // into a copy of the sound data first, so the live waves, tables and
    // programs change only once the bank folder exists. A file that cannot
    // be read gives an empty result (no alert); one larger than
    // kMaxImportBytes is refused unread, with an alert. One whose messages hold no
    // program dump writes nothing and reports the error, but what its
    // accepted messages carried (user waves and control tables, with the
    // user wavetables cleared and rebuilt as for a dump, tuning and velocity
    // tables) becomes the live sound data; presets and the sound played stay
    // as they are. A .syx file that does not end with a complete message,
    // or a file of which no message was accepted, changes nothing.
    ImportResult importSysexFile(const juce::File& file);
    ImportResult importMidiFile(const juce::File& file);

    // Writes the 64 programs and the first multiCount multis of `data` as
    // preset files into a new user bank named after `name` (with a number
    // in brackets when that bank exists), rescans the banks and loads the
    // bank's first single. When `data` is not the live sound data, it
    // becomes the live data once the bank folder is created. Returns the
    // bank's name, empty when its folder could not be created.
    juce::String finishImport(juce::String name, tul::SynthData& data, int multiCount);

    // Names come from users, files and folder listings. A bank name must be
    // one folder name: not empty, not "." or "..", no path separator of this
    // system. A preset name must not be empty and may hold no separator
    // other than "/" (which becomes a blank). Callers can test a name first
    // to tell the user why it is refused.
    static bool isValidBankName(const juce::String& bank);
    static bool isValidPresetName(const juce::String& name);

    // --- Writes and reads the editor's loads share with the ones above ----
    // Sets the host parameter of a record for a part (0 to 8) to a plain
    // value (step index, or normalised value) and tells its listeners, the
    // host among them, without a gesture. A record the part has no
    // parameter for is skipped.
    void writeRecord(int record, int part, float plainValue);
    // The plain value the init sound gives a record: its init value, else
    // its default.
    static float initValueOf(int record);
    // The init sound's values of the sound records (0-187) into a part.
    void applyInitSound(int part);
    // The multi settings (records 210-215) and the settings of instruments 1
    // to 8 (records 188-208) of a 226-byte multi image, each converted from
    // its byte or, without a hardware number, its default.
    void applyMultiImage(const std::uint8_t* multi);
    // Reads a user preset file whole: only a regular file of at most the
    // largest size a preset can have (a pipe or a huge file is refused
    // without blocking or exhausting memory). False, with block empty, when
    // it cannot be read.
    static bool readPresetFile(const juce::File& file, juce::MemoryBlock& block);

    std::vector<NewFactoryBank> factoryBanks; // index 0 is bank number 6
    PluginProcessor& processor;
    juce::String userPresetsFolder;       // no trailing separator; empty when none
    juce::String bankNames[kNumParts];    // per part: bank last loaded, empty when none
    juce::String programNames[kNumParts]; // per part: program last loaded, empty when none
    bool isMulti = false;                 // the last whole load was a multi
    bool isFactory = false;               // the last load came from a factory sound set
    juce::int32 numFactoryBanks = 0;      // 6 + built-in banks, set by init()
    juce::StringArray userBankNames;
    juce::String defaultUserBank;                   // "User": the user folder itself
    std::map<juce::String, CacheItem> isMultiCache; // keyed by preset file path, code-point order

private:
    ImportResult importFile(const juce::File& file, bool midiFile);
    ImportResult importData(const juce::String& name, const void* bytes, std::size_t size, bool midiFile);
    ImportResult writeImportedBank(const juce::String& name, tul::SynthData& data, int multiCount,
                                   const juce::String& errorText);
    void applyProgramImage(const std::uint8_t* image, int part);

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};
