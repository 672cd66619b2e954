// libFuzzer target: arbitrary bytes handed over as a host's saved state, as
// a damaged project or a hostile preset file would hand them, taken as the
// VST3 wrapper takes them: split into the processor's bytes and the
// wrapper's own part (plugin/WrapperStatePart.h), the part walked with its
// bounds, the processor's state reader given its bytes unless the part broke
// a bound. A part the walk calls a whole tree is then read by the
// framework's value-tree reader, which must read exactly the bytes walked.
// One processor takes every input in turn, so states also meet each other.
//
// SV1_FUZZ_WRITE_SEED=FILE writes a full saved state to FILE at start-up,
// with the wrapper's part after it, a seed for the corpus (scripts/fuzz.sh
// uses it).
#include "fuzz/fuzz_home.h"

#include "plugin/WrapperStatePart.h"

#include <cstdlib>

namespace {

// What the wrapper appends to the processor's state: its tree (the bypass)
// in the framework's binary form, framed as the wrapper frames it.
void appendWrapperPart(juce::MemoryBlock& state) {
    juce::MemoryOutputStream out(state, true);
    out.writeInt64(0);
    juce::ValueTree tree(sv1::kWrapperTrailerIdentifier);
    tree.setProperty("Bypass", false, nullptr);
    juce::MemoryOutputStream part;
    tree.writeToStream(part);
    out << part.getMemoryBlock();
    out.writeInt64(static_cast<juce::int64>(part.getDataSize()));
    out << sv1::kWrapperTrailerIdentifier;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sv1fuzz::startInScratchHome();
    sv1fuzz::processor(); // made here, not inside the first input's time limit
    if (const juce::File seed = sv1fuzz::seedFile(); seed != juce::File()) {
        juce::MemoryBlock state;
        sv1fuzz::processor().getStateInformation(state);
        appendWrapperPart(state);
        seed.replaceWithData(state.getData(), state.getSize());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX))
        return 0;
    const sv1::WrapperStateParts parts = sv1::splitWrapperState(data, size);
    std::size_t walked = 0;
    const sv1::WrapperPartVerdict verdict = sv1::checkWrapperPart(parts.part, parts.partBytes, &walked);
    if (verdict == sv1::WrapperPartVerdict::outOfBounds)
        return 0;
    if (parts.soundBytes > 0)
        sv1fuzz::processor().restoreStateChecked(data, static_cast<int>(parts.soundBytes));
    if (verdict == sv1::WrapperPartVerdict::tree) {
        juce::MemoryInputStream in(parts.part, parts.partBytes, false);
        const juce::ValueTree tree = juce::ValueTree::readFromStream(in);
        static_cast<void>(static_cast<bool>(tree.getProperty("Bypass", false)));
        if (!tree.isValid() || static_cast<std::size_t>(in.getPosition()) != walked)
            std::abort(); // the framework read other bytes than the walk proved
    }
    return 0;
}
