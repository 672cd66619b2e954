#include "plugin/FileRead.h"

#include "engine/file.h"

#include <algorithm>
#include <climits>
#include <sys/stat.h>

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
    struct stat st;
    if (fstat(f.descriptor, &st) != 0)
        return ReadStatus::unreadable;
    const std::size_t announced = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    if (announced > maxBytes)
        return ReadStatus::tooLarge; // refused unread
    // One block of the file's size and a byte more, so that the end shows
    // without another allocation; a file that grows meanwhile is read on
    // in a larger block, up to the bound.
    std::size_t room = announced + 1;
    block.setSize(room);
    std::size_t used = 0;
    for (;;) {
        if (used == room) {
            if (used > maxBytes) {
                block.reset();
                return ReadStatus::tooLarge;
            }
            room = std::min(std::max(2 * room, std::size_t{1} << 16), maxBytes + 1);
            block.setSize(room);
        }
        const int n = f.read(static_cast<char*>(block.getData()) + used,
                             static_cast<int>(std::min<std::size_t>(room - used, INT_MAX)));
        if (n < 0) {
            block.reset();
            return ReadStatus::unreadable;
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes) {
        block.reset();
        return ReadStatus::tooLarge;
    }
    block.setSize(used);
    return ReadStatus::ok;
}

} // namespace sv1file
