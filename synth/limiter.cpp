/*
 * Implements the part's output protection: a peak limiter and two hard clamps, both working in
 * place on 16 samples per channel. The limiter tracks the finite peak of each group of four stereo
 * samples and eases one shared gain towards threshold over envelope. The clamps find out-of-range
 * samples with vector masks, clamp them, and fold their count and extreme into the shared atomic
 * statistics.
 */
#include "synth/limiter.h"

#include "synth/dsp.h"

#include <cfloat>
#include <cmath>

namespace dsp {

std::atomic<int> clip_count{0};
std::atomic<float> clip_min{0.0f};
std::atomic<float> clip_max{0.0f};

Limiter::Limiter() { setRate(dsp_sample_rate.load(std::memory_order_relaxed)); }

void Limiter::setRate(double engineRate) {
    if (!(engineRate > 0.0) || !std::isfinite(engineRate))
        return;
    // Coefficients are per-group fractions set for 44100 Hz and scaled by 44100 / engineRate; at
    // 250000, attack becomes 0.2 × 44100 / 250000 = 0.03528.
    attack = static_cast<float>(0.2 * 44100.0 / engineRate);
    release = static_cast<float>(0.002 * 44100.0 / engineRate);
    smoothing = static_cast<float>(0.01 * 44100.0 / engineRate);
}

void Limiter::calc16Stereo(F32vec4* left, F32vec4* right) {
    calc16Stereo(reinterpret_cast<float*>(left), reinterpret_cast<float*>(right));
}

void Limiter::calc16Stereo(float* left, float* right) {
    // Non-finite samples carry no level: a NaN or an infinity would leave the
    // envelope non-finite (the limiter passive for good) or huge (the output
    // muted for seconds while it decays).
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    for (int g = 0; g < 16; g += 4) {
        F32vec4 l = _mm_loadu_ps(left + g);
        F32vec4 r = _mm_loadu_ps(right + g);
        const __m128 al = abs(l);
        const __m128 ar = abs(r);
        // The mask is false for infinity and NaN, so those lanes contribute zero to the peak.
        const __m128 fl = _mm_and_ps(al, _mm_cmple_ps(al, largest));
        const __m128 fr = _mm_and_ps(ar, _mm_cmple_ps(ar, largest));
        const float peak = hmax(_mm_max_ps(fl, fr));

        const float d = peak - envelope;
        envelope += d * (d >= 0.0f ? attack : release);
        // Example: envelope 1.7 with threshold 0.85 gives target 0.5; at or below the threshold
        // the target is 1.
        const float target = envelope > threshold ? threshold / envelope : 1.0f;
        gain += (target - gain) * smoothing;

        const F32vec4 k(gain);
        _mm_storeu_ps(left + g, l * k);
        _mm_storeu_ps(right + g, r * k);
    }
}

namespace b16 {

namespace {

void recordLow(int count, float lowest) {
    clip_count.fetch_add(count, std::memory_order_relaxed);
    float cur = clip_min.load(std::memory_order_relaxed);
    // A failed exchange reloads cur, so the loop ends once the stored minimum is at or below
    // lowest.
    while (lowest < cur && !clip_min.compare_exchange_weak(cur, lowest, std::memory_order_relaxed)) {
    }
}

void recordHigh(int count, float highest) {
    clip_count.fetch_add(count, std::memory_order_relaxed);
    float cur = clip_max.load(std::memory_order_relaxed);
    while (highest > cur && !clip_max.compare_exchange_weak(cur, highest, std::memory_order_relaxed)) {
    }
}

void clamp16(float* x, float limit) {
    const F32vec4 lo(-limit);
    const F32vec4 hi(limit);
    int below = 0;
    int above = 0;
    for (int k = 0; k < 4; ++k) {
        const F32vec4 v = _mm_loadu_ps(x + 4 * k);
        // Each group's lane bits land in their own four bits, giving one bit per sample.
        below |= lessMask(v, lo) << (4 * k);
        above |= greaterMask(v, hi) << (4 * k);
    }
    if ((below | above) == 0)
        return;

    int lowCount = 0;
    int highCount = 0;
    float lowest = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 16; ++i) {
        if (below >> i & 1) {
            // The first clamped sample seeds the extreme, since the initial 0 is not a sample.
            if (lowCount++ == 0 || x[i] < lowest)
                lowest = x[i];
            x[i] = -limit;
        } else if (above >> i & 1) {
            if (highCount++ == 0 || x[i] > highest)
                highest = x[i];
            x[i] = limit;
        }
    }
    if (lowCount)
        recordLow(lowCount, lowest);
    if (highCount)
        recordHigh(highCount, highest);
}

} // namespace

void clip_finite(F32vec4* block) { clamp16(reinterpret_cast<float*>(block), 1.0f); }
void clip_finite(float* block) { clamp16(block, 1.0f); }
void clipX_finite(F32vec4* block) { clamp16(reinterpret_cast<float*>(block), 100.0f); }
void clipX_finite(float* block) { clamp16(block, 100.0f); }

} // namespace b16

} // namespace dsp
