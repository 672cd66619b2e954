// The per-user settings file: one file shared by every instance, holding the
// choices that belong to the machine rather than to a song.
#pragma once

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

// The storage options. On macOS the file lands beside the data folder
// (~/Library/Application Support/Velmora/Sorvane 1/Sorvane1.props); elsewhere
// the framework's per-user rule applies (Linux: ~/Sorvane 1/Sorvane1.props).
juce::PropertiesFile::Options options();

// The settings file is outside text like any other, and the framework's
// properties file parses it unguarded when it is constructed. So before
// that, the file is read and checked as the other readers check theirs
// (plugin/CheckedText.h, at most kMaxFileBytes, an XML properties
// document); one that fails is renamed beside itself ("Sorvane1.props"
// becomes "Sorvane1.props.damaged", numbered when taken) and the instance
// starts with the defaults. Returns the options to open the settings with:
// options() itself, unless a damaged file could not be moved, when they name
// a file that does not exist and is never written.
inline constexpr std::size_t kMaxFileBytes = 4u << 20;
juce::PropertiesFile::Options checkedOptions();

// The check alone, for the file at file: true when it is missing or passes.
bool isSound(const juce::File& file);

} // namespace sv1settings
