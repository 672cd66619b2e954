// Scope capture: a stereo signal into two rings of the newest samples and
// into decimated min/max frames.
//
// The frame store is large (36,864,000 bytes) and most scopes are never
// switched on, so all storage comes from one anonymous page mapping: pages
// nobody writes cost no resident memory.
#pragma once

#include <atomic>
#include <cstddef>

namespace tul {

class Scope {
public:
    static constexpr int kPointsPerFrame = 768000;
    static constexpr int kChannels = 3; // left, right and a third nothing feeds
    static constexpr int kFrames = 2;
    static constexpr int kRingSize = 65536;
    static constexpr int kModeTriggered = 1;
    static constexpr int kModeFree = 2;

    // Storage: lazily mapped pages (a scope that may never run), or pages
    // made resident at construction, for a scope that runs on the audio
    // thread: the first write to a fresh page costs a page fault (some
    // microseconds, and a wait on the process's memory map), and a running
    // capture reaches a fresh page of its frame store every 1,024 points
    // (2^18 samples at the default decimation).
    enum class Pages { lazy, resident };

    // What a capture keeps: the rings and the min/max frames, or the rings
    // alone (for a reader of readRings only: the frames, the phase and the
    // trigger then stay as constructed, and no page of the frame store is
    // ever touched).
    enum class Keeps { framesAndRings, ringsOnly };

    explicit Scope(Pages pages = Pages::lazy, Keeps keeps = Keeps::framesAndRings);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Feeds 16 stereo samples when switched on and channel equals the
    // channel selector. The pitch (semitones) sets the trigger rate in the
    // triggered mode; the third channel is not read.
    void run16(const float* left, const float* right, float pitch, int channel, const float* = nullptr) {
        // Inline: most calls are for another channel or a scope switched off.
        if (switchedOn && channel == this->channel && memory_) {
            if (ringsOnly_)
                writeRings16(left, right);
            else
                capture16(left, right, pitch);
        }
    }

    // Starts a triggered capture afresh: write point, phase and sample
    // counter to 0, capturing on.
    void restart();

    // Reader (any thread): copies the newest count samples of both rings
    // (at most kRingSize), oldest first, ending at the write position rounded
    // down to a block of 16. Returns the number copied (0 without storage).
    int readRings(float* left, float* right, int count) const;

    // False only when the storage could not be mapped; such a scope does
    // nothing.
    bool hasStorage() const { return memory_ != nullptr; }

    const int pointsPerFrame = kPointsPerFrame;
    int writePoint = 0;
    // Two frames of kPointsPerFrame points per channel, 16-byte aligned.
    float* minimum[kChannels] = {};
    float* maximum[kChannels] = {};
    int currentFrame = 0;
    float runningMin[kChannels];
    float runningMax[kChannels];
    int decimation = 256; // samples per point
    int sampleCount = 0;  // samples within the current point
    int mode = kModeFree;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    int capturing = 1;
    bool switchedOn = true;
    bool frameReady = false;
    int channel = 2; // run16 acts only for this channel argument
    // Written by the audio thread, read by the editor without a lock.
    std::atomic<float>* ringLeft = nullptr;
    std::atomic<float>* ringRight = nullptr;
    std::atomic<int> ringWrite{0}; // next slot to write

    // Bytes mapped per scope: the frame store followed by the two rings.
    static constexpr std::size_t kFrameStoreBytes =
        std::size_t(kChannels) * 2 * kFrames * kPointsPerFrame * sizeof(float);
    static constexpr std::size_t kStorageBytes = kFrameStoreBytes + 2 * std::size_t(kRingSize) * sizeof(float);

private:
    void makeResident();
    void capture16(const float* left, const float* right, float pitch);
    void writeRings16(const float* left, const float* right);
    void resetRunning();

    void* memory_ = nullptr;
    bool ringsOnly_ = false;
};

} // namespace tul
