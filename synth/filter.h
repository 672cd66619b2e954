// The voice filter: a four-pole ladder of one-pole stages solved without a
// delay in the feedback path, with a soft-clipping input, stage cutoffs
// spread around the nominal cutoff and resonance gain compensation; plus the
// voice's control smoothers and cutoff ramp.
#pragma once

#include "synth/paramfilter.h"

#include <xmmintrin.h>

#include <cstdint>

namespace dsp {

// Reciprocal from the SSE estimate refined by one Newton step. The raw
// estimate differs between CPU makers, so results are close, not bit-exact,
// across machines.
inline float rcpNewton(float d) {
    const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(d)));
    return r * (2.0f - d * r);
}

class LadderChipFilter {
public:
    virtual ~LadderChipFilter() = default;
    virtual void init() {
        s1 = s2 = s3 = s4 = 0.0f;
        feedbackScale = 5.0f;
    }

    int mode = 4;          // kept for the chip's register layout; the ladder does not read it
    float ga = 0.0f;       // prewarped stage gains: g x (1 -/+ spread/2)
    float gb = 0.0f;
    float Ga = 0.0f;       // stage coefficients g/(1 + g)
    float Gb = 0.0f;
    float K = 0.0f;        // Ga x Gb
    float k = 0.0f;        // feedback, 5 x resonance
    float drive = 0.23f;
    float c = 0.69f;       // resonance gain compensation (revision A)
    float spread = 0.27f;
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    float feedbackScale = 5.0f;
    // Reciprocals fixed with the coefficients: 1/(1 + ga), 1/(1 + gb),
    // 1/(K^2 k + 1).
    float ra = 1.0f, rb = 1.0f, rDen = 1.0f;

    // One sample; returns the fourth stage's output y4.
    float tick(float x) {
        const float S = K * Gb * s1 * ra + K * s2 * rb + Gb * s3 * ra + s4 * rb;
        float u = (x - k * S) * rDen;
        const float d = 10.0f * drive;
        const float au = u < 0.0f ? -u : u;
        u = u * d * rcpNewton(au * d + 1.0f);
        const float e1 = (u - s1) * Ga;
        const float y1 = s1 + e1;
        s1 = y1 + e1;
        const float e2 = (y1 - s2) * Gb;
        const float y2 = s2 + e2;
        s2 = y2 + e2;
        const float e3 = (y2 - s3) * Ga;
        const float y3 = s3 + e3;
        s3 = y3 + e3;
        const float e4 = (y3 - s4) * Gb;
        const float y4 = s4 + e4;
        s4 = y4 + e4;
        return y4;
    }
};

class SV1Filter : public ParamFilter<float> {
public:
    LadderChipFilter ladder;
    float wc = 0.0f;           // cutoff frequency / engine rate
    float feedbackCopy = 0.0f; // 5 x resonance, for the response curve
    int type = 0;              // stored by setType; not read

    void init() override { ladder.init(); }
    void setType(int t) override { type = t; }
    // pitch: cutoff in semitones (69 = 440 Hz), limited to -100..200;
    // reso: mapped resonance 0 to 1.
    void setMidiPitchAndNormReso(float pitch, float reso) override;
    // 16 samples; out null filters in place. Output y4 x (1 + k c).
    void calc16(float* in, float* out) override;
    // n magnitudes in dB at frequencies spaced logarithmically from f0 to f1
    // Hz: the analogue four-pole with feedback 4 x resonance.
    void getLogResponseCurve(float* out, int n, float f0, float f1) override;

    // The voice's sample: input = converter output plus dither, scaled by
    // 0.1; output y4 x (6 + 6 k c).
    float calcVoice(float x) {
        const float y4 = ladder.tick(x * 0.1f);
        return y4 * (6.0f + 6.0f * ladder.k * ladder.c);
    }
};

// Second-order low-pass in double precision that smooths a voice's control
// values (cutoff, resonance, amplitude, pan): unity gain at DC, -3 dB near
// 104 Hz at 250,000 Hz.
class SV1Smoother {
public:
    static constexpr double b0 = 3.9842809335404675e-6;
    static constexpr double b1 = 7.968561867080935e-6;
    static constexpr double b2 = 3.9842809335404675e-6;
    static constexpr double a1 = -1.9921271858456306;
    static constexpr double a2 = 0.9921431229693649;

    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double input = 0.0;

    double step() {
        const double y = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = input;
        y2 = y1;
        y1 = y;
        return y;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i)
            step();
    }
    // Settles the filter at v (states only; the input stays).
    void seed(double v) { x1 = x2 = y1 = y2 = v; }
    void clear() { x1 = x2 = y1 = y2 = input = 0.0; }
};

// Linear ramp of the cutoff parameter over 500 samples (2 ms).
class CutoffRamp {
public:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 500;

    void rampTo(float t) {
        target = t;
        step = (target - current) / static_cast<float>(length);
        remaining = length;
    }
    void jumpTo(float v) {
        current = target = v;
        remaining = 0;
    }
    void advance() {
        if (remaining > 0) {
            if (--remaining == 0)
                current = target;
            else
                current += step;
        }
    }
};

// The filter pitch in semitones (69 = 440 Hz) of a cutoff setting 0 to 1,
// for both hardware revisions: 22.2 (about 29.5 Hz) to 144.9.
inline float filterPitchOfCutoff(float cutoff) { return cutoff * 122.7f + 22.2f; }

// A resonance setting 0 to 1 as the filter of a hardware revision takes it:
// revision 0 ("A") in two pieces meeting at 0.45; revision 1 ("B") limited
// to 95/127 first, then in two pieces meeting at 0.3. Any other revision
// takes the setting as it is.
inline float mappedResonance(float resonance, int revision) {
    if (revision == 0)
        return resonance < 0.45f ? 0.74f * resonance : 0.22f * resonance + 0.234f;
    if (revision == 1) {
        if (resonance > 0.748031497f)
            resonance = 0.748031497f;
        return resonance < 0.3f ? 0.46f * resonance : 0.71f * resonance - 0.075f;
    }
    return resonance;
}

} // namespace dsp
