// What a state restore keeps of a stored state beside the processor's own
// content, so that whatever the processor takes it saves in a form it takes
// again: within the checked-text gate's bounds for states
// (sv1state::kTextLimits: bytes, elements, attributes of one element,
// distinct names; the nesting a restore keeps is the nesting it was given).
//
// A saved state holds the processor's own content (the root, the parameter
// tree with one element per parameter, the user waves and tables, the last
// loaded names, the info and the editor's element) and what a restored state
// brought that the processor keeps without knowing it: the parameter tree's
// attributes, its children that are no parameter's, a parameter element's
// further attributes, children and another element name, the editor
// element's further attributes. Stored files may rely on those, so they are
// kept as far as their share of the room beside the processor's own content
// allows, in the order of the document, and what does not fit is dropped on
// restore. The shares are fixed, so that each holds whatever the others
// hold:
//   own content     2 + parameters + 6 elements, kOwnNames, kOwnBytes
//   parameter tree  the rest of the elements, the rest of the names and bytes
//   editor element  no elements, kEditorNames, kEditorBytes
// A name counts once however often it is used; every name met in what a
// share keeps counts, also one the processor's own content uses. Bytes are
// those the framework's writer makes (one line, every character it escapes
// as its entity).
//
// Threading: a Room belongs to one restore; any thread but the audio thread
// (it allocates).
#pragma once

#include "plugin/StateBlob.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace sv1state {

// The longest bank or program name a state restores: a file or folder
// name's longest, which every name of ours is. A longer one is no name the
// processor made, and restores as none.
inline constexpr int kMaxNameBytes = 255;

// The most of the bounds the processor's own content takes in a saved
// state, beside its one element per parameter: 195 distinct names, and
// 148 KB with every name as long as it may be and made of characters the
// writer escapes (tests/processor/state_room_test.cpp measures both).
inline constexpr int kOwnNames = 256;
inline constexpr std::size_t kOwnBytes = 1u << 20;
// The root, the parameter tree, the user waves, control tables and tuning
// tables, the last loaded program, the info and the editor's element.
inline constexpr int kOwnElementsBesideParameters = 8;

// The editor element's share.
inline constexpr int kEditorNames = 256;
inline constexpr std::size_t kEditorBytes = 1u << 20;

// What a piece of content takes when written: its elements, the distinct
// names in it (of elements and attributes), its bytes.
struct Cost {
    int elements = 0;
    std::vector<std::string> names; // UTF-8
    std::size_t bytes = 0;
};

// The bytes the framework's writer makes of a text as an attribute value.
std::size_t writtenBytes(const juce::String& value);

// What a stored element takes, with its attributes and descendants, as the
// framework's writer writes it on one line: at least what the value tree
// made of it takes when saved (that one leaves out text between elements,
// and of two attributes of one name writes one). Counted from the written
// text in one pass over it.
Cost costOf(const juce::XmlElement& element);
// What one attribute (` name="value"`) takes.
Cost costOf(const juce::String& name, const juce::String& value);

class Room {
public:
    Room(int elements, int names, std::size_t bytes);

    // Takes the cost, all of it, when it fits; false (taking nothing)
    // otherwise.
    bool take(const Cost& cost);

private:
    int elements;
    int names;
    std::size_t bytes;
    std::unordered_set<std::string> taken;
};

// The parameter tree's share, for a processor of that many parameters, and
// the editor element's.
Room treeRoom(int parameters);
Room editorRoom();

} // namespace sv1state
