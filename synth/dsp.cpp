#include "synth/dsp.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>

namespace dsp {

std::atomic<double> dsp_sample_rate{44100.0};

void dsp_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

namespace {
// Whether frames at to at + 7 of both channels are all zeros: any bit but
// the sign's makes a non-zero (or NaN) sample.
bool zeroEight(const float* left, const float* right, int at) {
    const auto load = [](const float* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i bits = _mm_or_si128(_mm_or_si128(load(left + at), load(left + at + 4)),
                                      _mm_or_si128(load(right + at), load(right + at + 4)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_slli_epi32(bits, 1), _mm_setzero_si128())) == 0xFFFF;
}
} // namespace

bool allZero(const float* left, const float* right, int n) {
    if (n < 8)
        return (orOfBits(left, right, n) << 1) == 0;
    // Eight frames at a time: sound shows in its first few, silence needs
    // them all; the last eight end the run (overlapping frames looked at
    // already).
    for (int i = 0; i + 8 < n; i += 8)
        if (!zeroEight(left, right, i))
            return false;
    return zeroEight(left, right, n - 8);
}

} // namespace dsp
