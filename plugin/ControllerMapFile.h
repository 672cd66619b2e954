// Controller-map files (.ccmap): an XML properties file (root "PROPERTIES",
// one "VALUE" element per mapping with the attributes "name", the key, and
// "val", the host parameter id). Keys are those of the settings file,
// sv1settings::ccMapKey(controller, slot); readers ask for each of the 1024
// keys exactly as spelled and ignore everything else.
//
// Files come from outside (another user, another program, a damaged disk):
// a reader takes a regular file of at most kMaxFileBytes (plugin/FileRead.h),
// parses through the checked-text gate (plugin/CheckedText.h), and reads the
// whole file before anything acts on it. A writer replaces its file only once the new content is written in
// full.
//
// Threading: no state; any thread (the editor calls it on the message
// thread).
#pragma once

#include "plugin/CheckedText.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace ccmapfile {

inline constexpr const char* kFileSuffix = ".ccmap";
inline constexpr const char* kDefaultFileName = "mappings.ccmap";
// A full map is some 60 KB: 1,025 elements (the root and a "VALUE" per
// slot) of at most 2 attributes, 4 distinct names. What the checked-text
// gate lets through:
inline constexpr juce::int64 kMaxFileBytes = 1 << 20;
inline constexpr sv1text::Limits kTextLimits{static_cast<std::size_t>(kMaxFileBytes), sv1text::kMaxDepth, 4096, 16, 64};

struct Mapping {
    int controller = 0;
    int slot = 0;
    juce::String parameterId;
};

enum class ReadResult {
    ok,          // at least one mapping
    unreadable,  // missing, a folder, or not readable
    tooLarge,    // more than kMaxFileBytes
    notAMapFile, // no XML properties document (or not one the parser takes safely)
    noMappings,  // no key holds an id that isUsable accepts
};

// Reads file into out (cleared first): the keys' mappings in controller and
// slot order, each with the slot its key names; keys with an empty value or
// an id that isUsable refuses are skipped. out is empty unless ok.
ReadResult read(const juce::File& file, const std::function<bool(const juce::String&)>& isUsable,
                std::vector<Mapping>& out);

// read for bytes already in memory (size at most kMaxFileBytes).
ReadResult readText(const void* data, std::size_t size, const std::function<bool(const juce::String&)>& isUsable,
                    std::vector<Mapping>& out);

// The document of exactly these mappings, in the order given.
std::unique_ptr<juce::XmlElement> document(const std::vector<Mapping>& mappings);

// Writes the document of mappings to a temporary file beside file and moves
// it into file's place. False when any step failed; file is then as it was.
bool write(const juce::File& file, const std::vector<Mapping>& mappings);

// A sentence for the user about a failed read.
juce::String describe(ReadResult result);

} // namespace ccmapfile
