// Writing a whole file the user cares about (a preset, an imported bank's
// presets, a controller map, the settings) so that a full disk, a quota or
// an I/O error never destroys it and never passes for success: the bytes go
// to a new file beside the target, every write, the flush to the device and
// the close are checked, and only then is the new file renamed over the old
// one. On any failure the new file is removed and the target is exactly as
// it was (or still missing). A target that is a symbolic link stays one:
// the write goes through the chain of links to the file at its end, the new
// file beside that one.
//
// Threading: no state of its own (the test fault below is process-wide and
// set only by tests); any thread but the audio thread.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace sv1file {

// Replaces file's content with the size bytes at data (a missing file is
// created; its folder must exist). Fails, with the system's reason, when
// any step fails or file is a folder, and when file is a link whose chain
// runs past 40 links (a loop).
juce::Result replaceFile(const juce::File& file, const void* data, std::size_t size);

// The text as UTF-8 bytes, without a terminating zero.
juce::Result replaceFileWithText(const juce::File& file, const juce::String& text);

// A disk that fails on demand, for tests: while a ScopedWriteFault lives,
// every replaceFile after the first sparedFiles ones fails at the given step
// as a failing disk would (a write after `bytes` bytes have reached the
// file, as a disk that fills up; the flush; the close; the rename).
struct WriteFault {
    enum class Step { write, flush, close, rename };
    Step step = Step::write;
    std::size_t bytes = 0; // Step::write: bytes written before the failure
    int sparedFiles = 0;   // files written normally before the fault begins
};

class ScopedWriteFault {
public:
    explicit ScopedWriteFault(const WriteFault& fault);
    ~ScopedWriteFault();
    // Calls of replaceFile while this fault lived, spared ones included.
    int attempts() const;

    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

    struct State; // the fault and its count, shared with the writer

private:
    std::unique_ptr<State> state;
};

} // namespace sv1file
