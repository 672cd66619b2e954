// The voice filter: a four-pole ladder of one-pole stages solved without a
// delay in the feedback path, with a soft-clipping input, stage cutoffs
// spread around the nominal cutoff and resonance gain compensation; plus the
// voice's control smoothers and cutoff ramp.
#pragma once

#include "synth/dsp.h"
#include "synth/paramfilter.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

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

    int mode = 4;    // kept for the chip's register layout; the ladder does not read it
    float ga = 0.0f; // prewarped stage gains: g x (1 -/+ spread/2)
    float gb = 0.0f;
    float Ga = 0.0f; // stage coefficients g/(1 + g)
    float Gb = 0.0f;
    float K = 0.0f; // Ga x Gb
    float k = 0.0f; // feedback, 5 x resonance
    float drive = 0.23f;
    float c = 0.69f; // resonance gain compensation (revision A)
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
    // reso: mapped resonance 0 to 1. The settings depend on these, the
    // spread and the engine rate only: the same four again (bit for bit)
    // leave them as they are, and settings made ahead for them are taken.
    void setMidiPitchAndNormReso(float pitch, float reso) override;
    // Makes the settings for pitch and reso ahead, to be taken by a later
    // setMidiPitchAndNormReso with the same four (nothing changes now).
    void prepareMidiPitchAndNormReso(float pitch, float reso);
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

private:
    // Pitch, resonance, spread and engine rate, compared bit for bit.
    // (Inline, as keyFor: a voice asks for its settings every block.)
    struct SettingsKey {
        float values[4];
        bool operator==(const SettingsKey& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }
    };
    struct Settings {
        SettingsKey key;
        float wc, ga, gb, ra, rb, Ga, Gb, K, k, rDen;
    };
    SettingsKey keyFor(float pitch, float reso) const {
        return {{pitch, reso, ladder.spread, static_cast<float>(dsp_sample_rate.load(std::memory_order_relaxed))}};
    }
    static Settings settingsFor(const SettingsKey& key);

    std::optional<Settings> made;  // the settings in force
    std::optional<Settings> ahead; // settings made ahead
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

    struct States {
        double x1, x2, y1, y2;
    };

    double step() {
        const double y = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = input;
        y2 = y1;
        y1 = y;
        return y;
    }
    // steps steps with the input held. The first three terms of a step
    // depend on the input states only, which hold the input from the third
    // step on: those terms are formed three times, not once per step, from
    // the same operands in the same order.
    void run(int steps) {
        if (steps <= 0 || atRest())
            return;
        const StepTerms t = inputTerms();
        double ya = y1, yb = y2;
        for (int i = 0; i < steps; ++i) {
            const double y = t.at(i) - a1 * ya - a2 * yb;
            yb = ya;
            ya = y;
        }
        x2 = steps >= 2 ? input : x1;
        x1 = input;
        y1 = ya;
        y2 = yb;
    }

    // run(steps) of two smoothers side by side in the two lanes of an SSE2
    // register: the same arithmetic on each. Smoothers at rest (a step
    // would leave every state as it is) stay as they are; a run made ahead
    // (runPairAhead) from the very states they hold is taken as made.
    static void runPair(SV1Smoother& p, SV1Smoother& q, int steps) {
        if (steps <= 0 || (p.atRest() && q.atRest()))
            return;
        States sp, sq;
        if (p.ahead.from(p, steps) && q.ahead.from(q, steps)) {
            sp = p.ahead.result;
            sq = q.ahead.result;
        } else {
            runPairFrom(p, q, steps, sp, sq);
        }
        p.ahead.steps = 0;
        q.ahead.steps = 0;
        p.set(sp);
        q.set(sq);
    }

    // Makes runPair(p, q, steps) ahead, leaving the states as they are: a
    // long chain of dependent steps, which can then overlap other work.
    // Returns the outputs (y1) the run will leave.
    static std::pair<double, double> runPairAhead(SV1Smoother& p, SV1Smoother& q, int steps) {
        if (steps <= 0 || (p.atRest() && q.atRest()))
            return {p.y1, q.y1};
        runPairFrom(p, q, steps, p.ahead.result, q.ahead.result);
        p.ahead.made(p, steps);
        q.ahead.made(q, steps);
        return {p.ahead.result.y1, q.ahead.result.y1};
    }

    // Whether a step (with the input held) leaves every state as it is, bit
    // for bit: then so does every further one.
    bool atRest() const {
        const auto same = [](double a, double b) {
            std::uint64_t x, y;
            std::memcpy(&x, &a, sizeof x);
            std::memcpy(&y, &b, sizeof y);
            return x == y;
        };
        return same(x1, input) && same(x2, input) && same(y1, y2) && same(inputTerms().later - a1 * y1 - a2 * y2, y1);
    }

    // b0 x input + b1 x1 + b2 x2 for the steps from now on with the input
    // held: the first step, the second, and every later one.
    struct StepTerms {
        double first, second, later;
        double at(int i) const { return i == 0 ? first : (i == 1 ? second : later); }
    };
    StepTerms inputTerms() const {
        return {b0 * input + b1 * x1 + b2 * x2, b0 * input + b1 * input + b2 * x1,
                b0 * input + b1 * input + b2 * input};
    }
    // Settles the filter at v (states only; the input stays).
    void seed(double v) { x1 = x2 = y1 = y2 = v; }
    void clear() { x1 = x2 = y1 = y2 = input = 0.0; }

private:
    // A run made ahead: its result and what it was made from.
    struct Ahead {
        double fromStates[5] = {}; // x1, x2, y1, y2, input
        int steps = 0;             // 0: nothing made
        States result = {};
        void made(const SV1Smoother& m, int n) {
            const double now[5] = {m.x1, m.x2, m.y1, m.y2, m.input};
            std::memcpy(fromStates, now, sizeof now);
            steps = n;
        }
        bool from(const SV1Smoother& m, int n) const {
            const double now[5] = {m.x1, m.x2, m.y1, m.y2, m.input};
            return steps == n && std::memcmp(fromStates, now, sizeof now) == 0;
        }
    };
    Ahead ahead;

    void set(const States& s) {
        x1 = s.x1;
        x2 = s.x2;
        y1 = s.y1;
        y2 = s.y2;
    }

    // The states after `steps` steps of each of the two, both in one
    // register's lanes.
    static void runPairFrom(const SV1Smoother& p, const SV1Smoother& q, int steps, States& outP, States& outQ) {
        const StepTerms tp = p.inputTerms();
        const StepTerms tq = q.inputTerms();
        const __m128d A1 = _mm_set1_pd(a1), A2 = _mm_set1_pd(a2);
        __m128d ya = _mm_setr_pd(p.y1, q.y1), yb = _mm_setr_pd(p.y2, q.y2);
        const auto stepWith = [&](__m128d t) {
            const __m128d y = _mm_sub_pd(_mm_sub_pd(t, _mm_mul_pd(A1, ya)), _mm_mul_pd(A2, yb));
            yb = ya;
            ya = y;
        };
        stepWith(_mm_setr_pd(tp.first, tq.first));
        if (steps >= 2)
            stepWith(_mm_setr_pd(tp.second, tq.second));
        const __m128d later = _mm_setr_pd(tp.later, tq.later);
        for (int i = 2; i < steps; ++i)
            stepWith(later);
        outP.x2 = steps >= 2 ? p.input : p.x1;
        outP.x1 = p.input;
        outQ.x2 = steps >= 2 ? q.input : q.x1;
        outQ.x1 = q.input;
        _mm_storel_pd(&outP.y1, ya);
        _mm_storeh_pd(&outQ.y1, ya);
        _mm_storel_pd(&outP.y2, yb);
        _mm_storeh_pd(&outQ.y2, yb);
    }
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
