#include "plugin/WrapperStatePart.h"

#include <cstdint>
#include <cstring>

namespace sv1 {

namespace {

using Verdict = WrapperPartVerdict;

// The kinds of value the framework marks in its binary form. Any other kind
// (undefined among them) is skipped by its stated size.
enum : unsigned char {
    kInt = 1,
    kBoolTrue = 2,
    kBoolFalse = 3,
    kDouble = 4,
    kString = 5,
    kInt64 = 6,
    kArray = 7,
    kBinary = 8,
};

// One pass over the part's bytes, in the order the framework's reader takes
// them. Each step answers `tree` while all is well so far. Recursion stops at
// kMaxWrapperPartDepth.
class Walk {
public:
    Walk(const unsigned char* bytes, std::size_t size) : at(bytes), end(bytes + size) {}

    // The bytes after those walked so far.
    std::size_t left() const { return static_cast<std::size_t>(end - at); }

    Verdict tree(int depth) {
        if (depth > kMaxWrapperPartDepth)
            return Verdict::outOfBounds;
        if (!name())
            return Verdict::unreadable;
        long long n = 0;
        Verdict v = count(n);
        for (long long i = 0; v == Verdict::tree && i < n; ++i)
            v = name() ? value(depth) : Verdict::unreadable;
        if (v == Verdict::tree)
            v = count(n);
        for (long long i = 0; v == Verdict::tree && i < n; ++i)
            v = tree(depth + 1);
        return v;
    }

private:
    // A compressed integer as the framework reads it: a head byte (bit 7 the
    // sign, the rest the number of bytes that follow, at most 4), then those
    // bytes, lowest first, taken as a 32-bit integer. False when the bytes end
    // first or the head is not the framework's.
    bool compressed(long long& value) {
        if (at == end)
            return false;
        const unsigned char head = *at++;
        const std::size_t n = head & 0x7Fu;
        if (n > 4 || left() < n)
            return false;
        std::uint32_t magnitude = 0;
        for (std::size_t i = 0; i < n; ++i)
            magnitude |= static_cast<std::uint32_t>(at[i]) << (8 * i);
        at += n;
        const auto number = static_cast<long long>(static_cast<std::int32_t>(magnitude));
        value = (head & 0x80u) != 0 ? -number : number;
        return true;
    }

    Verdict count(long long& n) {
        if (!compressed(n))
            return Verdict::unreadable;
        return n < 0 || n > kMaxWrapperPartCount ? Verdict::outOfBounds : Verdict::tree;
    }

    // A type or a property name: zero-terminated, at least one character,
    // printable ASCII. (The framework decodes a name as UTF-8 and stops at a
    // character of code 0: a name that starts with a stray continuation byte
    // comes out empty, and it then reads the name's value as the next name.)
    bool name() {
        const unsigned char* first = at;
        for (; at != end && *at != 0; ++at)
            if (*at < 0x20 || *at > 0x7E)
                return false;
        if (at == end || at == first)
            return false;
        ++at;
        return true;
    }

    // A value inside a container at `depth`: its size (the kind's byte and
    // what follows it; 0 for no value), its kind, its contents.
    Verdict value(int depth) {
        long long size = 0;
        if (!compressed(size) || size < 0)
            return Verdict::unreadable;
        if (size == 0)
            return Verdict::tree;
        if (static_cast<unsigned long long>(size) > left())
            return Verdict::unreadable;
        const unsigned char kind = *at++;
        const auto contents = static_cast<std::size_t>(size - 1);
        switch (kind) {
        case kBoolTrue:
        case kBoolFalse: return contents == 0 ? Verdict::tree : Verdict::unreadable;
        case kInt: return skipExactly(contents, 4);
        case kDouble:
        case kInt64: return skipExactly(contents, 8);
        case kArray: {
            if (depth + 1 > kMaxWrapperPartDepth)
                return Verdict::outOfBounds;
            const unsigned char* contentsEnd = at + contents;
            long long n = 0;
            Verdict v = count(n);
            for (long long i = 0; v == Verdict::tree && i < n; ++i)
                v = value(depth + 1);
            // The framework reads the elements whatever the size says: it must
            // be theirs.
            return v == Verdict::tree && at != contentsEnd ? Verdict::unreadable : v;
        }
        case kString:
        case kBinary:
        default: at += contents; return Verdict::tree;
        }
    }

    // The framework reads a fixed number of bytes for such a kind, whatever
    // the size says.
    Verdict skipExactly(std::size_t contents, std::size_t fixed) {
        if (contents != fixed)
            return Verdict::unreadable;
        at += contents;
        return Verdict::tree;
    }

    const unsigned char* at;
    const unsigned char* const end;
};

std::uint64_t littleEndian64(const char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

} // namespace

WrapperStateParts splitWrapperState(const void* data, std::size_t size) {
    WrapperStateParts parts;
    parts.soundBytes = size;
    const auto* bytes = static_cast<const char*>(data);
    const std::size_t idBytes = std::strlen(kWrapperTrailerIdentifier);
    constexpr std::size_t fieldBytes = sizeof(std::uint64_t);
    if (bytes == nullptr || size < idBytes + fieldBytes ||
        std::memcmp(bytes + size - idBytes, kWrapperTrailerIdentifier, idBytes) != 0)
        return parts;

    const std::uint64_t partBytes = littleEndian64(bytes + size - idBytes - fieldBytes);
    const std::size_t trailerBytes = idBytes + 2 * fieldBytes;
    if (size >= trailerBytes && partBytes <= size - trailerBytes) {
        parts.partBytes = static_cast<std::size_t>(partBytes);
        parts.part = parts.partBytes > 0 ? bytes + size - idBytes - fieldBytes - parts.partBytes : nullptr;
        parts.soundBytes = size - trailerBytes - parts.partBytes;
    } else {
        parts.soundBytes = size - idBytes - fieldBytes;
    }
    return parts;
}

WrapperPartVerdict checkWrapperPart(const void* part, std::size_t size, std::size_t* treeBytes) {
    if (part == nullptr || size == 0)
        return Verdict::none;
    if (size > kMaxWrapperPartBytes)
        return Verdict::outOfBounds;
    Walk walk(static_cast<const unsigned char*>(part), size);
    const Verdict verdict = walk.tree(1);
    if (treeBytes != nullptr)
        *treeBytes = size - walk.left();
    return verdict;
}

} // namespace sv1
