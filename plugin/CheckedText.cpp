#include "plugin/CheckedText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace sv1text {

namespace {

using Byte = unsigned char;

bool isValidUtf8(const Byte* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        // Eight ASCII bytes at a time: most of any document.
        if (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const Byte c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        Byte low = 0x80, high = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // over-long below
            else if (c == 0xED)
                high = 0x9F; // surrogates above
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90; // over-long below
            else if (c == 0xF4)
                high = 0x8F; // past U+10FFFF above
        } else {
            return false; // a continuation byte, an over-long lead, or no lead at all
        }
        if (n - i < length || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

bool startsWith(const Byte* s, std::size_t n, std::size_t i, const char* prefix) {
    const std::size_t k = std::strlen(prefix);
    return n - i >= k && std::memcmp(s + i, prefix, k) == 0;
}

// Position just past the first `terminator` at or after `from`, or 0.
std::size_t pastTerminator(const Byte* s, std::size_t n, std::size_t from, const char* terminator) {
    const std::size_t k = std::strlen(terminator);
    for (std::size_t i = from; i + k <= n; ++i) {
        const void* hit = std::memchr(s + i, terminator[0], n - k + 1 - i);
        if (hit == nullptr)
            return 0;
        i = static_cast<std::size_t>(static_cast<const Byte*>(hit) - s);
        if (std::memcmp(s + i, terminator, k) == 0)
            return i + k;
    }
    return 0;
}

bool isHex(Byte c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

bool equalsIgnoringCase(const Byte* s, const char* ascii, std::size_t k) {
    for (std::size_t j = 0; j < k; ++j)
        if ((s[j] >= 'A' && s[j] <= 'Z' ? s[j] + ('a' - 'A') : s[j]) != static_cast<Byte>(ascii[j]))
            return false;
    return true;
}

int hexValue(Byte c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The length of the entity reference at s[i] (an "&"), or 0 unless it is
// one the parser reads to its ";" and no further: a predefined entity (in
// any case, as the parser compares them), or a character reference to a
// Unicode scalar value other than zero. Anything else would make the
// parser look for a ";" anywhere further on, or take a name from a
// declaration.
std::size_t entityLength(const Byte* s, std::size_t n, std::size_t i) {
    static constexpr const char* kNamed[] = {"&amp;", "&quot;", "&apos;", "&lt;", "&gt;"};
    for (const char* name : kNamed) {
        const std::size_t k = std::strlen(name);
        if (n - i >= k && equalsIgnoringCase(s + i, name, k))
            return k;
    }
    if (n - i < 4 || s[i + 1] != '#')
        return 0;
    const bool hex = s[i + 2] == 'x' || s[i + 2] == 'X';
    const std::size_t first = i + (hex ? 3 : 2);
    const std::size_t maxDigits = hex ? 8 : 12;
    std::uint64_t value = 0;
    std::size_t j = first;
    for (; j < n && j - first < maxDigits; ++j) {
        const Byte c = s[j];
        if (hex ? !isHex(c) : (c < '0' || c > '9'))
            break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(hex ? hexValue(c) : c - '0');
    }
    if (j == first || j >= n || s[j] != ';')
        return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return j + 1 - i;
}

// The bytes the parser takes into a name (ASCII letters, digits and
// "_-:."), and every byte of a multi-byte character: a run of them inside a
// tag is at least every name the parser makes there.
struct NameBytes {
    bool table[256];
    constexpr NameBytes() : table() {
        for (int c = 0; c < 256; ++c)
            table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == ':' || c == '.' || c >= 0x80;
    }
};
constexpr NameBytes kNameBytes;

// The distinct names met so far, compared byte for byte as the framework's
// string pool compares them, in order: each name met costs a binary search
// (some ten comparisons at the largest bound), whatever the names are.
class NameSet {
public:
    explicit NameSet(int bound) : bound(bound) {}

    // False once the name would be one more than the bound.
    bool add(const Byte* name, std::size_t length) {
        const std::string_view key(reinterpret_cast<const char*>(name), length);
        const auto at = std::lower_bound(names.begin(), names.end(), key);
        if (at != names.end() && *at == key)
            return true;
        if (static_cast<int>(names.size()) >= bound)
            return false;
        names.insert(at, key);
        return true;
    }

private:
    std::vector<std::string_view> names;
    const int bound;
};

// Whether markup other than a comment or an instruction comes next from i,
// past blanks, comments and instructions (or nothing more comes).
bool markupFollows(const Byte* s, std::size_t n, std::size_t i) {
    while (i < n) {
        const Byte c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
        } else if (startsWith(s, n, i, "<!--")) {
            i = pastTerminator(s, n, i + 4, "-->");
        } else if (startsWith(s, n, i, "<?")) {
            i = pastTerminator(s, n, i + 2, "?>");
        } else {
            return c == '<';
        }
        if (i == 0)
            return true; // never ends: refused as such
    }
    return true;
}

Verdict checkMarkup(const Byte* s, std::size_t n, std::size_t start, const Limits& limits) {
    if (start >= n || s[start] != '<')
        return Verdict::malformed;
    NameSet names(limits.maxNames);
    int elements = 0;
    int depth = 0;
    bool sawElement = false;
    std::size_t i = start;
    while (i < n) {
        const Byte c = s[i];
        if (c == '&') {
            const std::size_t k = entityLength(s, n, i);
            if (k == 0)
                return Verdict::malformed;
            i += k;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        if (startsWith(s, n, i, "<!--")) {
            i = pastTerminator(s, n, i + 4, "-->");
        } else if (startsWith(s, n, i, "<![CDATA[")) {
            // The parser makes each section an element of text.
            if (++elements > limits.maxElements)
                return Verdict::tooManyElements;
            i = pastTerminator(s, n, i + 9, "]]>");
        } else if (startsWith(s, n, i, "<!")) {
            return Verdict::declaration;
        } else if (startsWith(s, n, i, "<?")) {
            i = pastTerminator(s, n, i + 2, "?>");
            // Inside an element the framework's parser takes an instruction
            // only before markup: with text after it, it reads the same
            // place for ever.
            if (depth > 0 && i != 0 && !markupFollows(s, n, i))
                return Verdict::malformed;
        } else {
            // A tag, to its ">": quotes only inside it, no "<" anywhere in it.
            // In a start tag, the first name outside quotes is the
            // element's, every further one an attribute's.
            const bool closing = i + 1 < n && s[i + 1] == '/';
            if (!closing && ++elements > limits.maxElements)
                return Verdict::tooManyElements;
            Byte quote = 0;
            bool slashLast = false;
            int namesInTag = 0;
            std::size_t j = i + (closing ? 2 : 1);
            for (; j < n; ++j) {
                const Byte t = s[j];
                if (t == '<')
                    return Verdict::malformed;
                if (quote == 0 && kNameBytes.table[t]) {
                    std::size_t k = j + 1;
                    while (k < n && kNameBytes.table[s[k]])
                        ++k;
                    if (!closing) {
                        if (namesInTag++ > limits.maxAttributes)
                            return Verdict::tooManyAttributes;
                        if (!names.add(s + j, k - j))
                            return Verdict::tooManyNames;
                    }
                    j = k - 1;
                    slashLast = false;
                    continue;
                }
                if (t == '&') {
                    const std::size_t k = entityLength(s, n, j);
                    if (k == 0)
                        return Verdict::malformed;
                    j += k - 1;
                    slashLast = false;
                    continue;
                }
                if (quote != 0) {
                    if (t == quote)
                        quote = 0;
                    continue;
                }
                if (t == '"' || t == '\'') {
                    if (closing)
                        return Verdict::malformed;
                    quote = t;
                    slashLast = false;
                    continue;
                }
                if (t == '>')
                    break;
                slashLast = t == '/';
            }
            if (j >= n)
                return Verdict::malformed; // the tag never ends
            if (closing) {
                if (depth == 0)
                    return Verdict::malformed;
                --depth;
            } else {
                sawElement = true;
                if (!slashLast && ++depth > limits.maxDepth)
                    return Verdict::tooDeep;
            }
            i = j + 1;
            continue;
        }
        if (i == 0)
            return Verdict::malformed; // a comment, section or instruction that never ends
    }
    return sawElement && depth == 0 ? Verdict::ok : Verdict::malformed;
}

// Where the document starts: past a byte order mark and ASCII blanks.
std::size_t documentStart(const Byte* s, std::size_t n) {
    std::size_t i = n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    return i;
}

std::size_t textLength(const char* text, std::size_t n) {
    const void* zero = std::memchr(text, 0, n);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : n;
}

// The check, with where the document starts and where the text ends (both
// set only for text that passes).
Verdict checkDocument(const char* text, std::size_t n, const Limits& limits, std::size_t& start, std::size_t& end) {
    if (text == nullptr)
        return Verdict::empty;
    n = textLength(text, n);
    if (n == 0)
        return Verdict::empty;
    if (n > limits.maxBytes)
        return Verdict::tooLarge;
    const auto* s = reinterpret_cast<const Byte*>(text);
    if (!isValidUtf8(s, n))
        return Verdict::notUtf8;
    const std::size_t first = documentStart(s, n);
    const Verdict v = checkMarkup(s, n, first, limits);
    if (v == Verdict::ok) {
        start = first;
        end = n;
    }
    return v;
}

} // namespace

Verdict check(const char* text, std::size_t n, const Limits& limits) {
    std::size_t start = 0, end = 0;
    return checkDocument(text, n, limits, start, end);
}

std::unique_ptr<juce::XmlElement> parseXml(const char* text, std::size_t n, const Limits& limits, Verdict* verdict) {
    std::size_t start = 0, end = 0;
    const Verdict v = checkDocument(text, n, limits, start, end);
    if (verdict != nullptr)
        *verdict = v;
    if (v != Verdict::ok)
        return nullptr;
    // The framework's string owns a zero-terminated copy: the parser can
    // read nothing beyond it.
    const juce::String xml = juce::String::fromUTF8(text + start, static_cast<int>(end - start));
    return juce::parseXML(xml);
}

} // namespace sv1text
