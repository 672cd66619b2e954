#include "synth/resample.h"

#include "engine/debug.h"
#include "synth/dsp.h"

#include <emmintrin.h>
#include <sys/mman.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>

namespace dsp {

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kTaps = StreamResampleSinc::kTaps;
constexpr int kPhases = StreamResampleSinc::kPhases;

// Modified Bessel function of order 0 by its power series, each term built
// from the previous one, until a term no longer matters to the sum.
float besselI0(float z) {
    const float half = 0.5f * z;
    float sum = 1.0f;
    float term = 1.0f;
    for (int m = 1; m < 500; ++m) {
        const float q = half / static_cast<float>(m);
        term *= q * q;
        sum += term;
        if (term < 1e-31f * sum)
            break;
    }
    return sum;
}

// The sinc at offset x from the kernel's centre: its cutoff at 0.7 of the
// engine's Nyquist frequency.
float sincAt(float x) {
    const float px = kPi * x;
    return px == 0.0f ? 0.7f : std::sin(0.7f * kPi * x) / px;
}

// Entries of the Kaiser-windowed (beta 9, half width 10) sinc at the offsets
// x[0..kBatch-1]. Each lane does exactly the operations of the series above,
// in the same order, on its own (a lane whose series has ended keeps its
// sum): the same floats, four lanes to a register and four registers whose
// series run side by side.
constexpr int kVectors = 4;
constexpr int kBatch = 4 * kVectors;

void sincEntries(const float* x, float normaliser, float* out) {
    __m128 inside[kVectors], half[kVectors], sum[kVectors], term[kVectors], running[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        const __m128 h = _mm_div_ps(_mm_loadu_ps(x + 4 * v), _mm_set1_ps(10.0f));
        inside[v] = _mm_cmple_ps(h, _mm_set1_ps(1.0f));
        const __m128 u = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(h, h));
        const __m128 z = _mm_mul_ps(_mm_set1_ps(9.0f), _mm_sqrt_ps(_mm_max_ps(u, _mm_setzero_ps())));
        half[v] = _mm_mul_ps(_mm_set1_ps(0.5f), z);
        sum[v] = _mm_set1_ps(1.0f);
        term[v] = _mm_set1_ps(1.0f);
        running[v] = _mm_castsi128_ps(_mm_set1_epi32(-1));
    }
    for (int m = 1; m < 500; ++m) {
        const __m128 vm = _mm_set1_ps(static_cast<float>(m));
        int any = 0;
        for (int v = 0; v < kVectors; ++v) {
            const __m128 q = _mm_div_ps(half[v], vm);
            // Ended lanes carry a zero term: no denormal arithmetic meanwhile.
            term[v] = _mm_and_ps(_mm_mul_ps(term[v], _mm_mul_ps(q, q)), running[v]);
            sum[v] = _mm_add_ps(sum[v], term[v]);
            running[v] = _mm_andnot_ps(_mm_cmplt_ps(term[v], _mm_mul_ps(_mm_set1_ps(1e-31f), sum[v])), running[v]);
            any |= _mm_movemask_ps(running[v]);
        }
        if (any == 0)
            break;
    }
    for (int v = 0; v < kVectors; ++v) {
        float window[4];
        _mm_storeu_ps(window, _mm_mul_ps(sum[v], _mm_set1_ps(normaliser)));
        const int in = _mm_movemask_ps(inside[v]);
        for (int i = 0; i < 4; ++i)
            out[4 * v + i] = (in >> i & 1) != 0 ? window[i] * sincAt(x[4 * v + i]) : 0.0f;
    }
}

// Static storage (zero pages until built): no allocation, no failure path.
float sRows[kPhases * kTaps];

// Threads that build the table together, at most.
constexpr int kMaxBuildThreads = 4;

// Rows [first, last) of phases 0 to 2^16, taken as one run of entries, and
// the rows of the other half that mirror them. The kernel is even and every
// offset (j - 9) - p / 2^17 is exact in a float, so tap j of phase p holds
// the same float as tap 19 - j of phase 2^17 - p; tap 20 of those phases
// lies beyond the window. Mirroring halves the build time.
void buildRows(float* rows, int first, int last, float normaliser) {
    const long end = static_cast<long>(last) * kTaps;
    float x[kBatch] = {};
    float entries[kBatch];
    for (long k = static_cast<long>(first) * kTaps; k < end; k += kBatch) {
        const int count = static_cast<int>(std::min<long>(kBatch, end - k));
        for (int i = 0; i < kBatch; ++i) {
            const long e = k + (i < count ? i : 0);
            const int p = static_cast<int>(e / kTaps);
            const int j = static_cast<int>(e % kTaps);
            const float frac = static_cast<float>(p) / static_cast<float>(kPhases);
            x[i] = static_cast<float>(j - 9) - frac;
        }
        sincEntries(x, normaliser, entries);
        std::copy(entries, entries + count, rows + k);
    }
    for (int p = std::max(first, 1); p < last && p < kPhases / 2; ++p) {
        const float* source = rows + static_cast<long>(p) * kTaps;
        float* row = rows + static_cast<long>(kPhases - p) * kTaps;
        for (int j = 0; j < kTaps - 1; ++j)
            row[j] = source[kTaps - 2 - j];
        row[kTaps - 1] = 0.0f;
    }
}

} // namespace

void buildStreamResampleSincRows(float* rows) {
    const float normaliser = 1.0f / besselI0(9.0f);
    // Each row is computed on its own, so the rows split into parts that
    // threads of their own compute side by side: the same floats. A part
    // whose thread cannot be started is computed here.
    constexpr int kFirstHalf = kPhases / 2 + 1;
    const unsigned cores = std::thread::hardware_concurrency();
    const int parts = static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMaxBuildThreads)));
    const int share = (kFirstHalf + parts - 1) / parts;
    std::thread helpers[kMaxBuildThreads];
    for (int t = 1; t < parts; ++t) {
        const int first = std::min(kFirstHalf, share * t);
        const int last = std::min(kFirstHalf, share * (t + 1));
        try {
            helpers[t] = std::thread(buildRows, rows, first, last, normaliser);
        } catch (...) {
            buildRows(rows, first, last, normaliser);
        }
    }
    buildRows(rows, 0, std::min(kFirstHalf, share), normaliser);
    for (std::thread& helper : helpers)
        if (helper.joinable())
            helper.join();
}

namespace {

// Asks for the table's storage in huge pages where the system gives them on
// request: some six page faults when it is first written instead of some
// 2,700 (the whole aligned part; the ends stay in ordinary pages). Nothing
// depends on the answer.
void preferHugePages(float* table, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(table);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

const float* StreamResampleSinc::rows() const {
    // Built by the first caller; concurrent first callers wait for it.
    static const bool built = (preferHugePages(sRows, sizeof sRows), buildStreamResampleSincRows(sRows), true);
    (void)built;
    return sRows;
}

const StreamResampleSinc sStreamResampleSinc;

} // namespace dsp

namespace {

constexpr int kTaps = dsp::StreamResampleSinc::kTaps;
constexpr int kPhases = dsp::StreamResampleSinc::kPhases;

} // namespace

void StreamResample::setup(double hostSampleRate, StreamResampleCallback callback, void* user) {
    sinc_ = dsp::sStreamResampleSinc.rows();
    callback_ = callback;
    user_ = user;
    halfLength_ = dsp::sStreamResampleSinc.taps / 2;
    for (int i = 0; i < halfLength_; ++i) {
        inLeft_[i] = 0.0f;
        inRight_[i] = 0.0f;
    }
    inBufferFramesFilled_ = halfLength_;
    bufferStart_ = -halfLength_;
    position_ = 0.0;
    // A rate whose ratio does not fit a float gives ratio 0, which resample()
    // refuses (converting it would be undefined).
    const double r = 4e-6 * hostSampleRate;
    ratio_ = std::fabs(r) <= static_cast<double>(FLT_MAX) ? static_cast<float>(r) : 0.0f;
}

void StreamResample::fail(const char* message, float* outLeft, float* outRight, int n) {
    ++failures_;
    tul::Debug::log(2, "%s", message);
    // The slice that could not be filled is silent, whatever it held.
    std::memset(outLeft, 0, sizeof(float) * static_cast<size_t>(n));
    std::memset(outRight, 0, sizeof(float) * static_cast<size_t>(n));
}

void StreamResample::resample(float* outLeft, float* outRight, int n) {
    // Nothing to write (an empty request does not move the stream either).
    if (n <= 0 || outLeft == nullptr || outRight == nullptr)
        return;
    if (!std::isnormal(ratio_) || ratio_ < 0.0f || sinc_ == nullptr) {
        std::memset(outLeft, 0, sizeof(float) * static_cast<size_t>(n));
        std::memset(outRight, 0, sizeof(float) * static_cast<size_t>(n));
        return;
    }

    // Engine frames this request reads: half a kernel around each output
    // position. Kept in double until each figure is known to be in range.
    const double base = std::floor(position_);
    const double minInPos = base - halfLength_;
    const double maxInPos = std::ceil(position_ + n / static_cast<double>(ratio_)) + halfLength_;

    const double toSkip = minInPos - static_cast<double>(bufferStart_);
    if (!(toSkip >= 0.0))
        return fail("StreamResample::resample: inPos > minInPos\n", outLeft, outRight, n);
    if (toSkip > 0.0) {
        if (toSkip > inBufferFramesFilled_)
            return fail("StreamResample::resample: toSkip > inBufferFramesFilled\n", outLeft, outRight, n);
        const int skip = static_cast<int>(toSkip);
        const int keep = inBufferFramesFilled_ - skip;
        std::memmove(inLeft_, inLeft_ + skip, sizeof(float) * static_cast<size_t>(keep));
        std::memmove(inRight_, inRight_ + skip, sizeof(float) * static_cast<size_t>(keep));
        inBufferFramesFilled_ = keep;
        bufferStart_ += skip;
    }

    const double needed = maxInPos - minInPos + 1.0;
    if (needed - inBufferFramesFilled_ < 0.0)
        return fail("StreamResample::resample: inToLoad < 0\n", outLeft, outRight, n);
    if (!(needed <= inBufferMaxFrames))
        return fail("StreamResample::resample: inToLoad + inBufferFramesFilled > inBufferMaxFrames\n", outLeft,
                    outRight, n);
    const int inToLoad = static_cast<int>(needed) - inBufferFramesFilled_;
    float* loadLeft = inLeft_ + inBufferFramesFilled_;
    float* loadRight = inRight_ + inBufferFramesFilled_;
    if (callback_ != nullptr) {
        callback_(loadLeft, loadRight, inToLoad, user_);
    } else {
        std::memset(loadLeft, 0, sizeof(float) * static_cast<size_t>(inToLoad));
        std::memset(loadRight, 0, sizeof(float) * static_cast<size_t>(inToLoad));
    }
    inBufferFramesFilled_ += inToLoad;

    double frac = position_ - base;
    // 0 once the buffer starts at minInPos; checked all the same.
    double offD = base - halfLength_ - static_cast<double>(bufferStart_);
    if (!(offD >= 0.0 && offD < inBufferMaxFrames)) {
        ++failures_;
        tul::Debug::log(2, "%s", "StreamResample::resample: off < 0 || off >= inBufferMaxFrames\n");
        offD = offD >= inBufferMaxFrames ? inBufferMaxFrames - 1 : 0.0;
    }
    const int off = static_cast<int>(offD);
    // No read may leave the frames loaded for this request.
    const int lastStart = inBufferFramesFilled_ - kTaps;

    const double step = 1.0 / static_cast<double>(ratio_);
    const double nudge = static_cast<double>(1e-5f);
    // The table is far larger than the caches and successive frames read
    // unrelated rows, so each row would cost a memory round trip: the rows
    // of a run of frames are found and fetched first, then summed.
    constexpr int kRun = 8;
    // Every read starts at off or later, or at lastStart when clamped, and
    // ends before the last loaded frame.
    const int firstRead = off < lastStart ? off : lastStart;
    // (The newest frame first: while sound plays it decides at once.)
    const int newest = inBufferFramesFilled_ - 1;
    const bool silent = skipSilence_ && (newest < firstRead || (inLeft_[newest] == 0.0f && inRight_[newest] == 0.0f)) &&
                        dsp::allZero(inLeft_ + firstRead, inRight_ + firstRead, inBufferFramesFilled_ - firstRead);
    if (silent) {
        // The table's entries are finite, so each product is a zero and the
        // sum from +0 stays +0. The position steps as below.
        std::memset(outLeft, 0, sizeof(float) * static_cast<size_t>(n));
        std::memset(outRight, 0, sizeof(float) * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            frac += step;
        skipped_ += n;
    } else {
        const float* rows[kRun];
        int starts[kRun];
        for (int i0 = 0; i0 < n; i0 += kRun) {
            const int count = n - i0 < kRun ? n - i0 : kRun;
            for (int r = 0; r < count; ++r) {
                // A position just below an integer reads the next frame at phase 0.
                const int k = static_cast<int>(frac + nudge);
                int phase = static_cast<int>((frac - k) * kPhases);
                phase = phase < 0 ? 0 : phase >= kPhases ? kPhases - 1 : phase;
                int start = off + k;
                starts[r] = start < 0 ? 0 : start > lastStart ? lastStart : start;
                rows[r] = sinc_ + static_cast<long>(phase) * kTaps;
                __builtin_prefetch(rows[r]);
                __builtin_prefetch(rows[r] + kTaps - 1);
                frac += step;
            }
            int r = 0;
            for (; r + 4 <= count; r += 4)
                convolveFour(rows + r, starts + r, outLeft + i0 + r, outRight + i0 + r);
            for (; r < count; ++r) {
                const float* row = rows[r];
                const float* inL = inLeft_ + starts[r];
                const float* inR = inRight_ + starts[r];
                float sumL = 0.0f;
                float sumR = 0.0f;
                for (int j = 0; j < kTaps; ++j) {
                    sumL += row[j] * inL[j];
                    sumR += row[j] * inR[j];
                }
                outLeft[i0 + r] = sumL;
                outRight[i0 + r] = sumR;
            }
        }
    }
    position_ = base + frac;

    // The rows the next request will read, fetched while the engine renders
    // its input. Not in silence: the next request most likely needs none,
    // and each fetch from the large table costs a page walk.
    if (silent)
        return;
    double next = position_ - std::floor(position_);
    for (int r = 0; r < kRun; ++r) {
        const int k = static_cast<int>(next + nudge);
        int phase = static_cast<int>((next - k) * kPhases);
        phase = phase < 0 ? 0 : phase >= kPhases ? kPhases - 1 : phase;
        const float* row = sinc_ + static_cast<long>(phase) * kTaps;
        __builtin_prefetch(row);
        __builtin_prefetch(row + kTaps - 1);
        next += step;
    }
}

// Four output frames side by side, one to a lane: each lane sums its frame's
// taps in order from +0, as the frame-by-frame loop does, so the floats are
// the same. Four taps of the four rows (and of the four input runs) are
// loaded at a time and transposed into one register per tap.
void StreamResample::convolveFour(const float* const* rows, const int* starts, float* outLeft, float* outRight) const {
    static_assert(kTaps == 21, "five runs of four taps and one more");
    __m128 sumL = _mm_setzero_ps();
    __m128 sumR = _mm_setzero_ps();
    const float* inL[4];
    const float* inR[4];
    for (int f = 0; f < 4; ++f) {
        inL[f] = inLeft_ + starts[f];
        inR[f] = inRight_ + starts[f];
    }
    for (int j = 0; j < 20; j += 4) {
        __m128 t0 = _mm_loadu_ps(rows[0] + j), t1 = _mm_loadu_ps(rows[1] + j);
        __m128 t2 = _mm_loadu_ps(rows[2] + j), t3 = _mm_loadu_ps(rows[3] + j);
        _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
        __m128 l0 = _mm_loadu_ps(inL[0] + j), l1 = _mm_loadu_ps(inL[1] + j);
        __m128 l2 = _mm_loadu_ps(inL[2] + j), l3 = _mm_loadu_ps(inL[3] + j);
        _MM_TRANSPOSE4_PS(l0, l1, l2, l3);
        __m128 r0 = _mm_loadu_ps(inR[0] + j), r1 = _mm_loadu_ps(inR[1] + j);
        __m128 r2 = _mm_loadu_ps(inR[2] + j), r3 = _mm_loadu_ps(inR[3] + j);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        sumL = _mm_add_ps(sumL, _mm_mul_ps(t0, l0));
        sumR = _mm_add_ps(sumR, _mm_mul_ps(t0, r0));
        sumL = _mm_add_ps(sumL, _mm_mul_ps(t1, l1));
        sumR = _mm_add_ps(sumR, _mm_mul_ps(t1, r1));
        sumL = _mm_add_ps(sumL, _mm_mul_ps(t2, l2));
        sumR = _mm_add_ps(sumR, _mm_mul_ps(t2, r2));
        sumL = _mm_add_ps(sumL, _mm_mul_ps(t3, l3));
        sumR = _mm_add_ps(sumR, _mm_mul_ps(t3, r3));
    }
    const __m128 t = _mm_setr_ps(rows[0][20], rows[1][20], rows[2][20], rows[3][20]);
    sumL = _mm_add_ps(sumL, _mm_mul_ps(t, _mm_setr_ps(inL[0][20], inL[1][20], inL[2][20], inL[3][20])));
    sumR = _mm_add_ps(sumR, _mm_mul_ps(t, _mm_setr_ps(inR[0][20], inR[1][20], inR[2][20], inR[3][20])));
    _mm_storeu_ps(outLeft, sumL);
    _mm_storeu_ps(outRight, sumR);
}

namespace dsp {

void HostRateOutput::prepare(double hostSampleRate, StreamResampleCallback source, void* user) {
    source_ = source;
    user_ = user;
    resampler_.setup(hostSampleRate, &HostRateOutput::pull, this);
    antiAlias_.setHostRatio(resampler_.ratio());
}

void HostRateOutput::process(float* left, float* right, int n) {
    for (int s = 0; s < n; s += kMaxSliceFrames) {
        const int m = n - s < kMaxSliceFrames ? n - s : kMaxSliceFrames;
        resampler_.resample(left + s, right + s, m);
    }
}

void HostRateOutput::pull(float* left, float* right, int frames, void* self) {
    auto* out = static_cast<HostRateOutput*>(self);
    // Each engine frame is filtered exactly once, in order, by the end of
    // the request (the source may run it on the frames it has finished
    // while it makes the rest); after silence the filter is let come to
    // rest.
    const bool filtered = out->resampler_.ratio() < 1.0f;
    if (filtered)
        out->feed_.begin(out->antiAlias_, left, right);
    out->feeding_ = filtered && out->feedSource_;
    if (out->source_ != nullptr) {
        out->source_(left, right, frames, out->user_);
    } else {
        std::memset(left, 0, sizeof(float) * static_cast<size_t>(frames));
        std::memset(right, 0, sizeof(float) * static_cast<size_t>(frames));
    }
    out->feeding_ = false;
    if (filtered) {
        out->feed_.offer(frames);
        if (out->feed_.finish())
            out->antiAlias_.settleAfterSilence();
    }
}

} // namespace dsp
