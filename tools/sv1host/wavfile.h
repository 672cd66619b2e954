// Streaming writer for 32-bit float WAV files (IEEE float format tag, with the
// fact chunk that non-PCM files carry). Sizes are patched in when the file is
// closed, so a render of any length needs no more memory than one block.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sv1host {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Largest number of frames a file of this channel count can hold (the
    // RIFF sizes are 32-bit).
    static std::uint64_t maxFrames(int channels);

    // Creates the file and writes a header for an empty data chunk.
    bool open(const std::string& path, int sampleRate, int channels);
    // Appends interleaved frames.
    bool write(const float* interleaved, std::uint64_t frames);
    // Patches the sizes and closes the file; false if anything failed since open.
    bool close();
    // Closes an unfinished file and deletes it if it is a plain file.
    void discard();

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::uint64_t frames_ = 0;
    bool regularFile_ = false; // only plain files are deleted on failure, never devices
    std::vector<unsigned char> bytes_;
};

} // namespace sv1host
