/*
 * Writes a 32-bit float WAV file as a stream. open writes a 58-byte header that claims an empty
 * data chunk, and each write turns a block of interleaved floats into little-endian bytes and
 * appends them. close then seeks back and rewrites the header with the final frame count. The
 * first error is kept in error_, and a failed or abandoned file is deleted only when it is a
 * regular file. Calls go open, any number of writes, then close or discard; the destructor
 * discards whatever is still open.
 */
#include "wavfile.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace sv1host {

namespace {

// 12 bytes of RIFF size and WAVE tag, 8 + 18 for fmt, 8 + 4 for fact, 8 for the data chunk header.
constexpr std::uint32_t kHeaderBytes = 58; // RIFF + fmt (18) + fact + data headers
constexpr std::uint16_t kFormatIeeeFloat = 3;

void put16(unsigned char*& p, std::uint16_t v) {
    *p++ = static_cast<unsigned char>(v);
    *p++ = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char*& p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<unsigned char>(v >> (8 * i));
}

void putTag(unsigned char*& p, const char* tag) {
    std::memcpy(p, tag, 4);
    p += 4;
}

void buildHeader(unsigned char (&h)[kHeaderBytes], int sampleRate, int channels, std::uint64_t frames) {
    // Truncated to 32 bits, which write keeps from overflowing through maxFrames; e.g. 100 stereo
    // frames give 800 data bytes and a RIFF size of 850.
    const auto dataBytes = static_cast<std::uint32_t>(frames * 4u * static_cast<unsigned>(channels));
    unsigned char* p = h;
    putTag(p, "RIFF");
    put32(p, kHeaderBytes - 8 + dataBytes);
    putTag(p, "WAVE");
    putTag(p, "fmt ");
    put32(p, 18);
    put16(p, kFormatIeeeFloat);
    put16(p, static_cast<std::uint16_t>(channels));
    put32(p, static_cast<std::uint32_t>(sampleRate));
    put32(p, static_cast<std::uint32_t>(sampleRate) * 4u * static_cast<unsigned>(channels));
    put16(p, static_cast<std::uint16_t>(4 * channels));
    put16(p, 32);
    put16(p, 0); // no extension bytes
    putTag(p, "fact");
    put32(p, 4);
    put32(p, static_cast<std::uint32_t>(frames));
    putTag(p, "data");
    put32(p, dataBytes);
}

} // namespace

WavWriter::~WavWriter() { discard(); }

std::uint64_t WavWriter::maxFrames(int channels) {
    if (channels <= 0)
        return 0;
    // The header must fit beside the data under the 32-bit limit; for 2 channels (4294967295 - 58)
    // / 8 rounds down to 536870904 frames.
    return (0xffffffffull - kHeaderBytes) / (4ull * static_cast<unsigned>(channels));
}

// errno is read here, so this must run straight after the failing call; a later failure never
// overwrites the first message.
bool WavWriter::fail(const std::string& what) {
    if (error_.empty())
        error_ = what + ": " + path_ + ": " + std::strerror(errno);
    return false;
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels) {
    discard();
    path_ = path;
    error_.clear();
    channels_ = channels;
    sampleRate_ = sampleRate;
    frames_ = 0;
    if (channels <= 0 || channels > 64 || sampleRate <= 0) {
        error_ = "unsupported WAV format";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr)
        return fail("cannot create");
    struct stat info {};
    // A device or pipe opened here is never removed by close or discard; only a regular file is.
    regularFile_ = fstat(fileno(file_), &info) == 0 && S_ISREG(info.st_mode);
    unsigned char header[kHeaderBytes];
    buildHeader(header, sampleRate, channels, 0);
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header)
        return fail("cannot write");
    return true;
}

bool WavWriter::write(const float* interleaved, std::uint64_t frames) {
    if (file_ == nullptr)
        return false;
    // maxFrames minus the frames already written cannot wrap, since frames_ never exceeds
    // maxFrames, so no sum is formed that could overflow.
    if (frames > maxFrames(channels_) - frames_) {
        error_ = "too many frames for a WAV file: " + path_;
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
    bytes_.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t bits;
        // Copying the float's bits and emitting them through put32 gives little-endian bytes
        // whatever the host's byte order.
        std::memcpy(&bits, &interleaved[i], 4);
        unsigned char* p = &bytes_[i * 4];
        put32(p, bits);
    }
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size())
        return fail("cannot write");
    frames_ += frames;
    return true;
}

bool WavWriter::close() {
    if (file_ == nullptr)
        return false;
    bool ok = error_.empty();
    unsigned char header[kHeaderBytes];
    buildHeader(header, sampleRate_, channels_, frames_);
    // After an earlier error the header is not rewritten, because the file is about to be deleted
    // anyway.
    if (ok && (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header))
        ok = fail("cannot write");
    if (std::fclose(file_) != 0 && ok)
        ok = fail("cannot write");
    file_ = nullptr;
    // file_ is already null here, so the destructor's discard will not close or remove it a second
    // time.
    if (!ok && regularFile_)
        std::remove(path_.c_str());
    return ok;
}

void WavWriter::discard() {
    if (file_ == nullptr)
        return;
    std::fclose(file_);
    file_ = nullptr;
    if (regularFile_)
        std::remove(path_.c_str());
}

} // namespace sv1host
