// Reading a whole file that comes from outside (a user preset, a controller
// map, a file to import): only a regular file, and at most a given size, so
// that no file a user or a listing names can hang the calling thread (a pipe
// waiting for a writer, a device) or exhaust its memory.
//
// Threading: no state; any thread but the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace sv1file {

enum class ReadStatus {
    ok,
    unreadable, // missing, a folder, a pipe or device, or a failed read
    tooLarge,   // more than the bytes allowed: told by the file's size before a byte is read
};

// Reads file whole into block (emptied first, and empty again unless ok).
ReadStatus readRegularFile(const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& block);

} // namespace sv1file
