// The per-user settings file: one file shared by every instance, holding the
// choices that belong to the machine rather than to a song.
#pragma once

#include "plugin/CheckedText.h"

#include <juce_data_structures/juce_data_structures.h>

namespace sv1settings {

// Key names are case-sensitive and stored in existing files: never rename.
inline constexpr const char* kMidiOutput = "MidiOutput";           // text, default ""
inline constexpr const char* kMidiInput = "MidiInput";             // text, default "All"
inline constexpr const char* kBackgroundAudio = "BackgroundAudio"; // bool, default false
inline constexpr const char* kLayoutScale = "LayoutScale";         // double, default the editor's own scale
inline constexpr const char* kClassicMode = "ClassicMode";         // bool, default false
inline constexpr const char* kJadeline = "Jadeline";               // bool, default false

// The controller map: "CCMap" + controller (0-127) + "_" + slot (0-7),
// decimal without leading zeros; the value is a host parameter id. The
// controller-map files use the same keys.
juce::String ccMapKey(int controller, int slot);

// The framework's XML properties format, which the settings file and the
// controller-map files are written in: a root element holding one element
// per key, the key and its value as attributes.
inline constexpr const char* kPropertiesTag = "PROPERTIES";
inline constexpr const char* kValueTag = "VALUE";
inline constexpr const char* kNameAttribute = "name";
inline constexpr const char* kValueAttribute = "val";

// The storage options. On macOS the file lands beside the data folder
// (~/Library/Application Support/Velmora/Sorvane 1/Sorvane1.props); elsewhere
// the framework's per-user rule applies (Linux: ~/Sorvane 1/Sorvane1.props).
juce::PropertiesFile::Options options();

// The user settings as the processor and the editor use them: the
// framework's properties file keeps the values but neither reads nor writes
// its file. Its reader parses unguarded and takes time that grows with the
// keys' count squared; its writer takes a full disk's cut file for success.
// The file (the options' default file) is read once, when constructed, and
// checked as the other readers check theirs (plugin/CheckedText.h, within
// kTextLimits below, an XML properties document). One that fails is renamed
// beside itself ("Sorvane1.props" becomes "Sorvane1.props.damaged",
// numbered when taken) and the instance starts with the defaults; when it
// cannot be moved, nothing is ever written to it. Every save (the given
// delay after the last change, at destruction, on request) goes through
// sv1file::replaceFile, in the framework's XML format, so a failed save
// leaves the file as it was and says so.
//
// Threading: the message thread (values may be set from any thread, as the
// framework allows; a save holds the values' lock while it writes).
class SettingsFile : public juce::PropertiesFile {
public:
    explicit SettingsFile(const Options& options);
    ~SettingsFile() override;

    // Write the values now, or only when changed since the last save. False
    // when the file could not be written: it is then unchanged and the values
    // stay marked for the next save. (They stand in for the framework's own
    // save and saveIfNeeded, which must not write this file.)
    bool save();
    bool saveIfNeeded();

    // The settings file (the framework's own getFile names none).
    const juce::File& getFile() const noexcept { return settingsFile; }

protected:
    void propertyChanged() override;

private:
    struct DelayedSave : juce::Timer {
        explicit DelayedSave(SettingsFile& f) : file(f) {}
        void timerCallback() override;
        SettingsFile& file;
    };
    const juce::File settingsFile;
    bool mayWrite;
    const int delayMs;
    DelayedSave delayedSave{*this};
};

// The processor's settings member: the user settings file with the storage
// options, opened on first use (the framework's ApplicationProperties, whose
// file writes unsafely, with its user half only).
class Store {
public:
    Store() = default;
    ~Store();
    void setStorageParameters(const juce::PropertiesFile::Options& newOptions);
    SettingsFile* getUserSettings();
    // True when nothing was left to write or the write succeeded.
    bool saveIfNeeded();

private:
    juce::PropertiesFile::Options storageOptions;
    std::unique_ptr<SettingsFile> user;

    JUCE_DECLARE_NON_COPYABLE(Store)
};

// The bounds of a settings file. A full one (six settings and the 1,024
// slots of the controller map) is some 52 KB: 1,031 elements (the root and
// a "VALUE" per key) of at most 2 attributes, 4 distinct names.
inline constexpr std::size_t kMaxFileBytes = 1u << 20;
inline constexpr sv1text::Limits kTextLimits{kMaxFileBytes, sv1text::kMaxDepth, 4096, 16, 64};

} // namespace sv1settings
