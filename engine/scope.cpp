#include "engine/scope.h"

#include "engine/debug.h"
#include "synth/dsp.h"

#include <cmath>
#include <new>
#include <sys/mman.h>

namespace tul {

static_assert(Scope::kFrameStoreBytes == 36864000, "frame store size");
static_assert(sizeof(std::atomic<float>) == sizeof(float) && std::atomic<float>::is_always_lock_free,
              "ring slots must be plain lock-free floats");

Scope::Scope() {
    resetRunning();
    // Anonymous pages read as zero and take no memory until written.
    void* p = mmap(nullptr, kStorageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        Debug::log(2, "Scope: no memory for the capture\n");
        return;
    }
    memory_ = p;
    float* f = static_cast<float*>(p);
    const std::size_t perArray = std::size_t(kFrames) * kPointsPerFrame;
    for (int c = 0; c < kChannels; ++c) {
        minimum[c] = f + (2 * c) * perArray;
        maximum[c] = f + (2 * c + 1) * perArray;
    }
    auto* rings = reinterpret_cast<std::atomic<float>*>(static_cast<char*>(p) + kFrameStoreBytes);
    // Default-initialised atomics: the objects begin their lifetime without a
    // write, so the zero pages stay untouched.
    for (int i = 0; i < 2 * kRingSize; ++i)
        new (&rings[i]) std::atomic<float>;
    ringLeft = rings;
    ringRight = rings + kRingSize;
}

Scope::~Scope() {
    if (memory_)
        munmap(memory_, kStorageBytes);
}

void Scope::resetRunning() {
    for (int c = 0; c < kChannels; ++c) {
        runningMin[c] = 1000000.0f;
        runningMax[c] = -1000000.0f;
    }
}

void Scope::restart() {
    writePoint = 0;
    phase = 0.0f;
    sampleCount = 0;
    capturing = 1;
}

void Scope::run16(const float* left, const float* right, float pitch, int ch, const float*) {
    if (!switchedOn || ch != channel || !memory_)
        return;

    if (mode == kModeTriggered) {
        // NaN counts as the lowest pitch.
        float p = !(pitch >= -100.0f) ? -100.0f : (pitch > 200.0f ? 200.0f : pitch);
        const float o = p / 12.0f;
        int i = static_cast<int>(o);
        if (o < 0.0f)
            i -= 1;
        const float f = o - static_cast<float>(i);
        const float q = (((9443.351f * f - 73532.84f) * f + 330690.84f) * f - 957029.4f) * f + 1380856.0f;
        // Entry i + 9 of the octave table is 2^(i + 8).
        const float octave = std::ldexp(1.0f, i + 8);
        phaseIncrement = static_cast<float>(octave * 44100.0 /
                                            (q * dsp::dsp_sample_rate.load(std::memory_order_relaxed)));
    }

    const int step = decimation > 1 ? decimation : 1;
    int w = ringWrite.load(std::memory_order_relaxed);
    for (int n = 0; n < 16; ++n) {
        const float l = left[n];
        const float r = right[n];
        const float sum = phase + phaseIncrement;
        const bool wrapped = sum >= 1.0f;
        phase = wrapped ? sum - 1.0f : sum;
        if (!capturing && mode == kModeTriggered && wrapped)
            capturing = 1;
        if (capturing) {
            if (step == 1) {
                runningMin[0] = runningMax[0] = l;
                runningMin[1] = runningMax[1] = r;
            } else {
                runningMin[0] = l < runningMin[0] ? l : runningMin[0];
                runningMax[0] = l > runningMax[0] ? l : runningMax[0];
                runningMin[1] = r < runningMin[1] ? r : runningMin[1];
                runningMax[1] = r > runningMax[1] ? r : runningMax[1];
            }
            if (++sampleCount >= step) {
                sampleCount = 0;
                if (writePoint < 0 || writePoint >= kPointsPerFrame)
                    writePoint = 0;
                currentFrame &= 1;
                const std::size_t at = std::size_t(currentFrame) * kPointsPerFrame + std::size_t(writePoint);
                minimum[0][at] = runningMin[0];
                minimum[1][at] = runningMin[1];
                maximum[0][at] = runningMax[0];
                maximum[1][at] = runningMax[1];
                resetRunning();
                if (++writePoint >= kPointsPerFrame) {
                    writePoint = 0;
                    frameReady = true;
                    if (mode != kModeFree)
                        capturing = 0;
                    currentFrame ^= 1;
                }
            }
        }
        ringLeft[w].store(l, std::memory_order_relaxed);
        ringRight[w].store(r, std::memory_order_relaxed);
        w = (w + 1) & (kRingSize - 1);
    }
    // Publish the block after its samples.
    ringWrite.store(w, std::memory_order_release);
}

int Scope::readRings(float* left, float* right, int count) const {
    if (!memory_ || count <= 0)
        return 0;
    if (count > kRingSize)
        count = kRingSize;
    const int end = ringWrite.load(std::memory_order_acquire) & ~15;
    int at = (end - count) & (kRingSize - 1);
    for (int i = 0; i < count; ++i) {
        left[i] = ringLeft[at].load(std::memory_order_relaxed);
        right[i] = ringRight[at].load(std::memory_order_relaxed);
        at = (at + 1) & (kRingSize - 1);
    }
    return count;
}

} // namespace tul
