// The container of a stored state: the bytes "VC2!", a 32-bit little-endian
// length L, L bytes of UTF-8 XML on one line, a zero byte. It carries the
// host's project state, every user preset file and every built-in preset,
// and its byte blocks (waves, tables) are attributes in the framework's
// memory-block text form: a decimal byte count, ".", one character per six
// bits, lowest bit of the first byte first.
//
// Everything here reads outside input (a damaged project, a preset file from
// another user): it never reads past the bytes it is given, never takes a
// count or length on trust, and refuses what it cannot read safely. No
// state: any thread.
#pragma once

#include "plugin/CheckedText.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sv1state {

// Element and attribute names of the stored state: stored files rely on them.
inline constexpr const char* kRootTag = "Sorvane1";
inline constexpr const char* kUserWavesTag = "UserWaves";
inline constexpr const char* kUserWavePrefix = "UserWave"; // + wave id 246-367
inline constexpr const char* kUserControlTablesTag = "UserControlTables";
inline constexpr const char* kUserControlTablePrefix = "UserControlTable"; // + table 32-55
inline constexpr const char* kUserTuningTablesTag = "UserTuningTables";
inline constexpr const char* kUserTuningPrefix = "UserTuning";   // + 1-4
inline constexpr const char* kUserVeloMapPrefix = "UserVeloMap"; // + 1-4
inline constexpr const char* kLastLoadedTag = "LastLoadedProgram";
inline constexpr const char* kInfoTag = "Info";
inline constexpr const char* kEditorTag = "Editor";
// What the editor writes into its element: the window's place and size, the
// skin.
inline constexpr const char* kEditorAttributes[] = {"X", "Y", "Width", "Height", "Jadeline"};

// Texts of the Info element ("ComnpanyName" is the attribute's stored name).
inline constexpr const char* kInfoProjectName = "Sorvane1";
inline constexpr const char* kInfoCompanyName = "Velmora Music GmbH";

// Writes root as a container into dest, replacing what it held: the XML
// header, one blank, the document on one line, a zero byte.
void write(const juce::XmlElement& root, juce::MemoryBlock& dest);

// Reads a container: a block of more than 8 bytes starting with the magic,
// with a length above 0, whose first min(length, size - 8) bytes after the
// header pass the checked-text gate (plugin/CheckedText.h, with
// kTextLimits below) and parse as XML.
// Null for anything else.
std::unique_ptr<juce::XmlElement> parse(const void* data, std::size_t size);

// The bounds of a stored state's document: the largest preset file, and
// what the checked-text gate lets through. A full state (a multi, the
// editor open) holds 1,919 elements (the root, the parameter tree and its
// 1,911 parameters, six more), at most 122 attributes in one (the user
// waves) and 195 distinct names.
inline constexpr std::size_t kMaxDocumentBytes = 16u << 20;
inline constexpr sv1text::Limits kTextLimits{kMaxDocumentBytes, sv1text::kMaxDepth, 4096, 256, 1024};

// A container's header: the magic and the length.
inline constexpr std::size_t kHeaderBytes = 8;

// The most bytes a container may hold: the header, the largest document, the
// zero byte.
inline constexpr std::size_t kMaxContainerBytes = kHeaderBytes + kMaxDocumentBytes + 1;

// The first child of e that is an element (not text), or null.
const juce::XmlElement* firstChildElement(const juce::XmlElement& e);

// The first child element of e whose name equals name without regard to
// case (stored states are read so), or null.
const juce::XmlElement* findChild(const juce::XmlElement& e, const juce::String& name);

// The text form of a byte block.
juce::String encodeBlock(const void* data, std::size_t size);

// Decodes a block of exactly `size` bytes into dest. False, with dest
// untouched, unless the count is a plain decimal number equal to `size` and
// the text after the "." is exactly the characters such a block takes, all
// of them from the alphabet. (The framework's own decoder trusts the count:
// it allocates whatever a count asks for.)
bool decodeBlock(const juce::String& text, std::uint8_t* dest, std::size_t size);

} // namespace sv1state
