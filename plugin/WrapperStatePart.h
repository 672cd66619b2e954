// The VST3 wrapper's own part of a saved state, and the bounded reader that
// looks at it before anything of a state is restored.
//
// After the processor's container the wrapper (JUCE's, patched by
// cmake/patches/juce-7.0.5-vst3-wrapper.patch) appends a trailer:
//   [int64 0] [part] [int64 size of the part] "JUCEPrivateData"
// where the part is one value tree in the framework's binary form: the
// tree's type, its properties (name, value), its children, each count a
// compressed integer. The wrapper writes one tree with one property
// ("Bypass", a bool), 29 bytes. The framework's own reader of that form
// takes every count and size on trust: a count of 2^31-1 with nothing
// behind it loops for minutes, an array announcing 2^31-1 elements grows
// until memory runs out, and trees or arrays nested some 60,000 deep
// overflow the stack. So the wrapper has this reader walk the part first,
// with bounds a few times what it writes, and hands the part to the
// framework's reader only when the walk found a whole tree inside them.
//
// The wrapper includes this header as it is: nothing but the standard
// library here. No state: any thread.
#pragma once

#include <cstddef>

namespace sv1 {

// What a state holds: the processor's bytes and the wrapper's part.
struct WrapperStateParts {
    std::size_t soundBytes = 0; // the first soundBytes of the state are the processor's
    const char* part = nullptr; // the wrapper's part, or null when there is none
    std::size_t partBytes = 0;  // 0 when there is none (or it is empty)
};

// The identifier that ends a state with a trailer (the framework's text).
inline constexpr const char* kWrapperTrailerIdentifier = "JUCEPrivateData";

// Splits a state as the wrapper does. Without a trailer the whole state is
// the processor's. A trailer whose size field does not fit in the state is
// damage: the part is then left out, and the processor gets the bytes before
// the size field (its own format bounds what it reads of them).
WrapperStateParts splitWrapperState(const void* data, std::size_t size);

// The bounds of the part, a few times what the wrapper writes (one tree,
// one property, nothing nested).
inline constexpr std::size_t kMaxWrapperPartBytes = 4096;
inline constexpr long kMaxWrapperPartCount = 16; // properties or children of a tree, elements of an array
inline constexpr int kMaxWrapperPartDepth = 8;   // trees and arrays nested, the outermost tree 1

enum class WrapperPartVerdict {
    none,        // no part (or an empty one): nothing to read
    tree,        // one whole tree inside the bounds: the framework may read it
    unreadable,  // not a whole tree, and no bound broken before the damage: a read error
    outOfBounds, // a bound broken: the state is to be refused whole
};

// Walks the part without building anything, in one pass over its bytes.
// outOfBounds when it is longer than kMaxWrapperPartBytes, or when, before
// any damage, a count lies outside 0 to kMaxWrapperPartCount or trees and
// arrays nest deeper than kMaxWrapperPartDepth. unreadable when it ends
// before its tree does or is not the framework's form: a type or property
// name that is empty or not printable ASCII, a compressed integer of more
// than four bytes, a value whose stated size is negative or not what its
// kind holds (an array's size not the bytes of its elements) or past the
// part's end. Bytes after the tree are ignored, as the framework ignores
// them. tree otherwise, and then the framework's reader reads exactly what
// was walked: the first *treeBytes bytes of the part (when treeBytes is
// given).
WrapperPartVerdict checkWrapperPart(const void* part, std::size_t size, std::size_t* treeBytes = nullptr);

} // namespace sv1
