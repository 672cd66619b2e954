// The one gate every reader of XML text from outside passes (stored states
// and presets, controller-map files, the settings file) before the
// framework's parser sees a byte of it. That parser trusts its input to be
// valid UTF-8 that ends cleanly, recurses once per nesting level, and would
// expand entities a document type declaration defines. So text is refused
// as a whole unless:
//   - it holds at most a reader's byte bound (a zero byte ends the text,
//     as it ends the stored state's document);
//   - it is valid UTF-8: no stray or missing continuation bytes, no
//     over-long forms, no surrogates, nothing above U+10FFFF;
//   - it is markup that starts with "<" (after an optional byte order mark
//     and blanks), every tag is closed, no tag holds a raw "<", and its
//     elements nest at most a reader's depth bound (any number of elements
//     side by side, written as empty elements or with start and end tags);
//   - it declares no document type nor anything else with "<!" but a
//     comment or character data, so nothing defines or fetches an entity.
//   - inside an element, a processing instruction comes before markup, not
//     text (the parser reads such text for ever);
//   - it holds at most a reader's number of elements, of attributes in any
//     one element, and of distinct names (of elements and attributes).
//     The parser keeps every attribute name in the framework's process-wide
//     string pool, whose every new name moves the names after it, and a
//     value tree looks a property up by walking its element's attributes:
//     both grow with the square of the names, and the parsed document with
//     the elements (some 300 bytes each of a four-byte "<a/>"). Each
//     reader's bounds are what its own writer makes with room to spare (a
//     few thousand at most), so that whatever passes is read, and used, in
//     well under a second per megabyte (bench/processor/state_bench.cpp).
// What passes is handed to the parser as the framework's own
// zero-terminated string.
//
// The check is one pass over the bytes, with a binary search among the
// names met so far for each name: a fraction of the parser's own time.
// Threading: no state; any thread but the audio thread (parsing allocates).
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace sv1text {

enum class Verdict {
    ok,
    empty,             // no text before the end or the first zero byte
    tooLarge,          // more bytes than the bound
    notUtf8,           // a byte sequence that is not UTF-8
    tooDeep,           // elements nested past the bound
    declaration,       // "<!DOCTYPE" or another declaration
    malformed,         // no markup, a tag left open, a raw "<" in a tag, an end tag without its start
    tooManyElements,   // more elements than the bound
    tooManyAttributes, // an element with more attributes than the bound
    tooManyNames,      // more distinct element and attribute names than the bound
};

struct Limits {
    std::size_t maxBytes;
    int maxDepth;      // elements open at once: a root alone is 1
    int maxElements;   // elements in all (a character-data section counts as one: the parser makes it one)
    int maxAttributes; // attributes of any one element
    int maxNames;      // distinct names of elements and attributes, compared byte for byte
};

// A real stored state nests three deep (root, parameter tree, parameter);
// room above that for another writer's layout, far below what the parser's
// recursion could take on any thread's stack.
inline constexpr int kMaxDepth = 32;

// Checks n bytes of text (fewer when a zero byte comes first).
Verdict check(const char* text, std::size_t n, const Limits& limits);

// Checks the text, then parses it. Null for text that fails the check (its
// verdict in *verdict when given) and for text the parser finds no element in.
std::unique_ptr<juce::XmlElement> parseXml(const char* text, std::size_t n, const Limits& limits,
                                           Verdict* verdict = nullptr);

} // namespace sv1text
