#include "engine/meter.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tul {

void VU::scanInput() {
    if (!input)
        return;
#if defined(__SSE2__)
    // Four lanes at a time. max(a, m) keeps m when a is NaN, as the scalar
    // comparison below does, so both give the same peak.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 lanes = _mm_setzero_ps();
    for (int i = 0; i < 16; i += 4)
        lanes = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(input + i), absMask), lanes);
    lanes = _mm_max_ps(lanes, _mm_movehl_ps(lanes, lanes));
    lanes = _mm_max_ss(lanes, _mm_shuffle_ps(lanes, lanes, 1));
    const float m = _mm_cvtss_f32(lanes);
#else
    float m = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float a = std::fabs(input[i]);
        if (a > m)
            m = a;
    }
#endif
    // Raise only: a reader that cleared the peak meanwhile gets the new one.
    float cur = peak.load(std::memory_order_relaxed);
    while (m > cur && !peak.compare_exchange_weak(cur, m, std::memory_order_relaxed)) {
    }
}

float VU::read() {
    const float p = peak.exchange(0.0f, std::memory_order_relaxed);
    if (p > level)
        level = p;
    else
        level = level + (p - level) * decay;
    if (p > hold)
        hold = p;
    const float d = displayOf(level);
    display = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
    return display;
}

float VU::displayOf(float magnitude) { return magnitude > 0.000001f ? 1.0f + std::log10(magnitude) / 4.0f : 0.0f; }

} // namespace tul
