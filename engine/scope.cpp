#include "engine/scope.h"

#include "engine/debug.h"
#include "synth/dsp.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

namespace tul {

namespace {

// Whether samples [0, n) of both channels are all +0 (the bit pattern 0).
bool positiveZeros(const float* left, const float* right, int n) { return dsp::orOfBits(left, right, n) == 0; }

// What a run of 16 stereo samples makes of the running extremes, found in
// one pass four lanes at a time: all +0 (silence: as its first sample
// does), or the smallest and largest of each channel, which folding the
// samples one by one into a running minimum (x < m ? x : m) gives whatever
// the order, unless two samples are equal with different bits (+0 and -0,
// or NaNs): then sample by sample.
enum class Run16 { positiveZeros, extremes, sampleBySample };

Run16 classify16(const float* left, const float* right, float (&lo)[2], float (&hi)[2]) {
    const float* channels[2] = {left, right};
    const __m128 zero = _mm_setzero_ps();
    __m128 bits = zero;
    __m128 odd = zero;
    __m128 mn[2], mx[2];
    for (int c = 0; c < 2; ++c) {
        __m128 v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = _mm_loadu_ps(channels[c] + 4 * i);
            bits = _mm_or_ps(bits, v[i]);
            odd = _mm_or_ps(odd, _mm_or_ps(_mm_cmpeq_ps(v[i], zero), _mm_cmpunord_ps(v[i], v[i])));
        }
        mn[c] = _mm_min_ps(_mm_min_ps(v[0], v[1]), _mm_min_ps(v[2], v[3]));
        mx[c] = _mm_max_ps(_mm_max_ps(v[0], v[1]), _mm_max_ps(v[2], v[3]));
    }
    if (_mm_movemask_ps(_mm_cmpneq_ps(bits, zero)) == 0 && _mm_movemask_ps(bits) == 0)
        return Run16::positiveZeros;
    if (_mm_movemask_ps(odd) != 0)
        return Run16::sampleBySample;
    for (int c = 0; c < 2; ++c) {
        const __m128 a = _mm_min_ps(mn[c], _mm_movehl_ps(mn[c], mn[c]));
        const __m128 b = _mm_max_ps(mx[c], _mm_movehl_ps(mx[c], mx[c]));
        lo[c] = _mm_cvtss_f32(_mm_min_ss(a, _mm_shuffle_ps(a, a, 1)));
        hi[c] = _mm_cvtss_f32(_mm_max_ss(b, _mm_shuffle_ps(b, b, 1)));
    }
    return Run16::extremes;
}

bool bitsDiffer(float a, float b) {
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x != y;
}

} // namespace

static_assert(Scope::kFrameStoreBytes == 36864000, "frame store size");
static_assert(sizeof(std::atomic<float>) == sizeof(float) && std::atomic<float>::is_always_lock_free,
              "ring slots must be plain lock-free floats");

Scope::Scope(Pages pages, Keeps keeps) : ringsOnly_(keeps == Keeps::ringsOnly) {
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
    if (pages == Pages::resident)
        makeResident();
}

void Scope::makeResident() {
    // The pages capture writes: both rings, and (unless it keeps the rings
    // only) the minimum and maximum arrays of the two channels it feeds (the
    // third channel's stay untouched). The kernel fills them in one call
    // where it can; otherwise a write of the zero each page already holds
    // brings it in.
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    const std::size_t arrayBytes = std::size_t(kFrames) * kPointsPerFrame * sizeof(float);
    const std::size_t ringBytes = std::size_t(kRingSize) * sizeof(float);
    const struct {
        void* start;
        std::size_t bytes;
        bool frames;
    } ranges[] = {{minimum[0], arrayBytes, true}, {minimum[1], arrayBytes, true}, {maximum[0], arrayBytes, true},
                  {maximum[1], arrayBytes, true}, {ringLeft, ringBytes, false},   {ringRight, ringBytes, false}};
    for (const auto& r : ranges) {
        if (ringsOnly_ && r.frames)
            continue;
        char* const begin = static_cast<char*>(r.start);
#ifdef MADV_POPULATE_WRITE
        // madvise wants a page-aligned start; the arrays start on page
        // boundaries (the mapping does, and each array is a whole number of
        // pages).
        if (reinterpret_cast<std::uintptr_t>(begin) % static_cast<std::uintptr_t>(page) == 0 &&
            madvise(begin, r.bytes, MADV_POPULATE_WRITE) == 0)
            continue;
#endif
        for (std::size_t at = 0; at < r.bytes; at += static_cast<std::size_t>(page))
            std::memset(begin + at, 0, 1);
    }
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

void Scope::capture16(const float* left, const float* right, float pitch) {
    if (mode == kModeTriggered) {
        const dsp::PitchOctave po = dsp::pitchOctave(pitch);
        phaseIncrement =
            static_cast<float>(po.octave * 44100.0 / (po.q * dsp::dsp_sample_rate.load(std::memory_order_relaxed)));
    }

    const int step = decimation > 1 ? decimation : 1;
    const bool triggered = mode == kModeTriggered;
    const bool freeRunning = mode == kModeFree;
    // The loop works on locals: the frame store is float memory the
    // compiler cannot tell apart from these fields, so it would reload and
    // store each of them for every sample.
    float ph = phase;
    const float increment = phaseIncrement;
    int cap = capturing;
    int count = sampleCount;
    int point = writePoint;
    int frame = currentFrame;
    bool ready = frameReady;
    float minL = runningMin[0], minR = runningMin[1];
    float maxL = runningMax[0], maxR = runningMax[1];
    float* const minimumL = minimum[0];
    float* const minimumR = minimum[1];
    float* const maximumL = maximum[0];
    float* const maximumR = maximum[1];

    // One sample into the running point.
    const auto accumulate = [&](float l, float r) {
        if (step == 1) {
            minL = maxL = l;
            minR = maxR = r;
        } else {
            minL = l < minL ? l : minL;
            maxL = l > maxL ? l : maxL;
            minR = r < minR ? r : minR;
            maxR = r > maxR ? r : maxR;
        }
    };
    // The running point is complete: store it and start the next.
    const auto completePoint = [&] {
        count = 0;
        if (point < 0 || point >= kPointsPerFrame)
            point = 0;
        frame &= 1;
        const std::size_t at = std::size_t(frame) * kPointsPerFrame + std::size_t(point);
        minimumL[at] = minL;
        minimumR[at] = minR;
        maximumL[at] = maxL;
        maximumR[at] = maxR;
        minL = minR = 1000000.0f;
        maxL = maxR = -1000000.0f;
        runningMin[2] = 1000000.0f; // the third channel, as resetRunning() leaves it
        runningMax[2] = -1000000.0f;
        if (++point >= kPointsPerFrame) {
            point = 0;
            ready = true;
            if (!freeRunning)
                cap = 0;
            frame ^= 1;
        }
    };

    if (freeRunning) {
        // The phase starts and stops nothing here, so the block runs as
        // plain loops: the phase, the points a run of samples at a time, the
        // rings.
        // A phase that one step leaves as it is (the increment of the free
        // mode is 0) stays for all 16.
        const float once = ph + increment;
        if (!(once < 1.0f) || bitsDiffer(once, ph)) {
            for (int n = 0; n < 16; ++n) {
                const float sum = ph + increment;
                ph = sum >= 1.0f ? sum - 1.0f : sum;
            }
        }
        if (cap) {
            for (int n = 0; n < 16;) {
                // The samples up to the point's end (at least one, as a
                // count already at or past the step ends it after one).
                int run = step - count;
                run = run < 1 ? 1 : (run > 16 - n ? 16 - n : run);
                // A run of +0 (silence) moves the running extremes as its
                // first sample does: the others compare equal to it.
                float lo[2], hi[2];
                const Run16 whole = step > 1 && run == 16 ? classify16(left, right, lo, hi) : Run16::sampleBySample;
                if (whole == Run16::positiveZeros ||
                    (step > 1 && run < 16 && positiveZeros(left + n, right + n, run))) {
                    accumulate(0.0f, 0.0f);
                } else if (whole == Run16::extremes) {
                    // (No sample equals a running extreme without being the
                    // same float: none is zero.)
                    accumulate(lo[0], lo[1]);
                    accumulate(hi[0], hi[1]);
                } else {
                    for (int k = n; k < n + run; ++k)
                        accumulate(left[k], right[k]);
                }
                n += run;
                count += run;
                if (count >= step)
                    completePoint();
            }
        }
    } else {
        for (int n = 0; n < 16; ++n) {
            const float l = left[n];
            const float r = right[n];
            const float sum = ph + increment;
            const bool wrapped = sum >= 1.0f;
            ph = wrapped ? sum - 1.0f : sum;
            if (!cap && triggered && wrapped)
                cap = 1;
            if (cap) {
                accumulate(l, r);
                if (++count >= step)
                    completePoint();
            }
        }
    }
    phase = ph;
    capturing = cap;
    sampleCount = count;
    writePoint = point;
    currentFrame = frame;
    frameReady = ready;
    runningMin[0] = minL;
    runningMin[1] = minR;
    runningMax[0] = maxL;
    runningMax[1] = maxR;
    writeRings16(left, right);
}

void Scope::writeRings16(const float* left, const float* right) {
    std::atomic<float>* const ringL = ringLeft;
    std::atomic<float>* const ringR = ringRight;
    int w = ringWrite.load(std::memory_order_relaxed);
    if ((w & 15) == 0) {
        // Blocks of 16 from 0 on: this one ends before the ring wraps.
        for (int n = 0; n < 16; ++n) {
            ringL[w + n].store(left[n], std::memory_order_relaxed);
            ringR[w + n].store(right[n], std::memory_order_relaxed);
        }
        w = (w + 16) & (kRingSize - 1);
    } else {
        for (int n = 0; n < 16; ++n) {
            ringL[w].store(left[n], std::memory_order_relaxed);
            ringR[w].store(right[n], std::memory_order_relaxed);
            w = (w + 1) & (kRingSize - 1);
        }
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
