/*
 * Reads and writes the stored-state container and the text form of its byte blocks. write lets the
 * framework lay out the container. parse checks the header against the given size and hands the
 * text to the checked-text parser within kTextLimits. decodeBlock reads a block's text itself,
 * through a compile-time table built from the alphabet, checking the count and length before any
 * byte is decoded.
 */
#include "plugin/StateBlob.h"

#include "plugin/CheckedText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace sv1state {

namespace {

constexpr char kMagic[4] = {'V', 'C', '2', '!'};

// The block alphabet: character k stands for the six bits of value k.
constexpr char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
static_assert(sizeof kAlphabet == 65, "64 characters");

// Built at compile time: every code starts at -1, then character k of the alphabet gets k, so '.'
// gives 0 and '+' gives 63.
struct SixBitTable {
    signed char value[128];
    constexpr SixBitTable() : value() {
        for (int c = 0; c < 128; ++c)
            value[c] = -1;
        for (int k = 0; k < 64; ++k)
            value[static_cast<unsigned char>(kAlphabet[k])] = static_cast<signed char>(k);
    }
};
constexpr SixBitTable kSixBits;

// The six bits a character stands for, or -1 for a character outside the
// alphabet.
int sixBits(juce::juce_wchar c) { return c >= 0 && c < 128 ? kSixBits.value[c] : -1; }

} // namespace

// dest is reset first so that it ends up holding only this container.
void write(const juce::XmlElement& root, juce::MemoryBlock& dest) {
    dest.reset();
    juce::AudioProcessor::copyXmlToBinary(root, dest);
}

std::unique_ptr<juce::XmlElement> parse(const void* data, std::size_t size) {
    // More than the header is required, so at least one byte of text follows it.
    if (data == nullptr || size <= kHeaderBytes)
        return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return nullptr;
    const std::uint32_t length = juce::ByteOrder::littleEndianInt(bytes + 4);
    if (length == 0)
        return nullptr;
    // The stated length is never trusted beyond the given bytes: a length of 100 in a 50-byte
    // block parses only 42 bytes.
    const std::size_t n = std::min<std::size_t>(length, size - kHeaderBytes);
    return sv1text::parseXml(reinterpret_cast<const char*>(bytes + kHeaderBytes), n, kTextLimits);
}

const juce::XmlElement* firstChildElement(const juce::XmlElement& e) {
    for (const juce::XmlElement* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (!child->isTextElement())
            return child;
    return nullptr;
}

const juce::XmlElement* findChild(const juce::XmlElement& e, const juce::String& name) {
    for (const juce::XmlElement* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (!child->isTextElement() && child->getTagName().equalsIgnoreCase(name))
            return child;
    return nullptr;
}

juce::String encodeBlock(const void* data, std::size_t size) {
    return juce::MemoryBlock(data, size).toBase64Encoding();
}

bool decodeBlock(const juce::String& text, std::uint8_t* dest, std::size_t size) {
    if (dest == nullptr)
        return false;
    const int dot = text.indexOfChar('.');
    // The count needs one to ten digits, so it cannot overflow size_t and a leading "." is
    // refused.
    if (dot <= 0 || dot > 10)
        return false;
    std::size_t count = 0;
    for (int i = 0; i < dot; ++i) {
        const juce::juce_wchar c = text[i];
        if (c < '0' || c > '9')
            return false;
        count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    if (count != size)
        return false;
    // One character per six bits, rounded up: 4 bytes are 32 bits, which take (32+5)/6 = 6
    // characters.
    const std::size_t numChars = (size * 8 + 5) / 6;
    if (static_cast<std::size_t>(text.length() - dot - 1) != numChars)
        return false;

    // Decoded into a scratch block first, so that a bad character late in the
    // text leaves dest as it was.
    juce::HeapBlock<std::uint8_t> out(size, true);
    std::size_t bit = 0;
    auto p = text.getCharPointer() + (dot + 1);
    for (std::size_t i = 0; i < numChars; ++i) {
        const int v = sixBits(p.getAndAdvance());
        if (v < 0)
            return false;
        // The last character may carry padding bits: for 4 bytes, 6 characters carry 36 bits, and
        // the 4 beyond bit 32 are ignored.
        for (int b = 0; b < 6; ++b, ++bit)
            if (bit < size * 8 && ((v >> b) & 1) != 0)
                out[bit >> 3] = static_cast<std::uint8_t>(out[bit >> 3] | (1u << (bit & 7)));
    }
    std::memcpy(dest, out.get(), size);
    return true;
}

} // namespace sv1state
