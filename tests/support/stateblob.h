// A stored state's container around any text, well-formed or not, as a
// damaged or hostile state would arrive: "VC2!", the text's length (32-bit
// little-endian), the text and a zero byte (plugin/StateBlob.h).
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace sv1test {

inline juce::MemoryBlock blobOfText(const std::string& text) {
    juce::MemoryBlock block;
    block.append("VC2!", 4);
    const auto n = static_cast<juce::uint32>(text.size());
    const juce::uint8 length[4] = {static_cast<juce::uint8>(n), static_cast<juce::uint8>(n >> 8),
                                   static_cast<juce::uint8>(n >> 16), static_cast<juce::uint8>(n >> 24)};
    block.append(length, 4);
    block.append(text.data(), text.size());
    block.append("", 1);
    return block;
}

} // namespace sv1test
