#include "plugin/FileRead.h"

#include "engine/file.h"

namespace sv1file {

ReadStatus readRegularFile(const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& block) {
    block.reset();
    if (!file.existsAsFile())
        return ReadStatus::unreadable; // missing (or a folder): nothing to open
    // The engine's file opens without waiting for a writer and refuses
    // anything that is not a regular file.
    CosFile f;
    f.open(file.getFullPathName().toRawUTF8());
    if (!f.isOpen())
        return ReadStatus::unreadable;
    constexpr int kChunk = 1 << 16;
    char chunk[kChunk];
    for (;;) {
        const int n = f.read(chunk, kChunk);
        if (n < 0) {
            block.reset();
            return ReadStatus::unreadable;
        }
        if (n == 0)
            return ReadStatus::ok;
        if (block.getSize() + static_cast<std::size_t>(n) > maxBytes) {
            block.reset();
            return ReadStatus::tooLarge;
        }
        block.append(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace sv1file
