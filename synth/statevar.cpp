#include "synth/statevar.h"
#include "synth/statevarrun.h"

#include "synth/dsp.h"

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace dsp {

namespace {

constexpr float kPi = 3.1415927f;

using svf::kBand;
using svf::kHigh;
using svf::Kind;
using svf::kLow;

// One sample of one section on one channel. Every path (single sample and
// 16-sample block) goes through this, so both give the same floats.
template <Kind K>
inline float sectionStep(float x, float g, float kg, float h, float& s1, float& s2) {
    if constexpr (K == kLow) {
        const float b1 = (g * (x - s2) + s1) * h;
        s1 = 2.0f * b1 - s1;
        const float l2 = s2 + g * b1;
        s2 = l2 + g * b1;
        return l2;
    } else {
        const float hp = (x - (kg * s1 + s2)) * h;
        const float b1 = s1 + g * hp;
        s1 = b1 + g * hp;
        s2 = s2 + 2.0f * g * b1;
        return K == kBand ? b1 : hp;
    }
}

// Coefficients and states of one section, held in locals for a run.
struct Local {
    float g[2], kg[2], h[2], s1[2], s2[2];
    explicit Local(const StateVar_12_24_StereoFilter::Section& s) {
        for (int c = 0; c < 2; ++c) {
            g[c] = s.g[c];
            kg[c] = s.kg[c];
            h[c] = s.h[c];
            s1[c] = s.s1[c];
            s2[c] = s.s2[c];
        }
    }
    void store(StateVar_12_24_StereoFilter::Section& s) const {
        for (int c = 0; c < 2; ++c) {
            s.s1[c] = s1[c];
            s.s2[c] = s2[c];
        }
    }
    template <Kind K>
    inline void step(float (&x)[2]) {
        for (int c = 0; c < 2; ++c)
            x[c] = sectionStep<K>(x[c], g[c], kg[c], h[c], s1[c], s2[c]);
    }
};

// Both sections of both channels in one register (svf::TwoSectionRun).
template <Kind K>
inline void runTwoSections(StateVar_12_24_StereoFilter::Section& a, StateVar_12_24_StereoFilter::Section& b,
                           float* left, float* right, int count) {
    if (count <= 0)
        return;
    svf::TwoSectionRun<K> run(a, b, left, right, count);
    run.first();
#pragma GCC unroll 4
    for (int i = 1; i < count; ++i)
        run.step(i);
    run.finish();
}

// Samples in place: section B alone, or section A feeding section B. A
// non-zero N fixes the count at compile time (the unrolled block path);
// otherwise n samples are run.
template <Kind K, bool TwoSections, int N>
inline void run(StateVar_12_24_StereoFilter::Section& a, StateVar_12_24_StereoFilter::Section& b, float* left,
                float* right, int n) {
    const int count = N > 0 ? N : n;
    if constexpr (TwoSections) {
        runTwoSections<K>(a, b, left, right, count);
    } else {
        Local lb(b);
#pragma GCC unroll 16
        for (int i = 0; i < count; ++i) {
            float x[2] = {left[i], right[i]};
            lb.step<K>(x);
            left[i] = x[0];
            right[i] = x[1];
        }
        lb.store(b);
    }
}

template <int N>
inline void runType(int type, StateVar_12_24_StereoFilter::Section& a, StateVar_12_24_StereoFilter::Section& b,
                    float* left, float* right, int n) {
    switch (type) {
    case StateVar_12_24_StereoFilter::kLowPass12: run<kLow, false, N>(a, b, left, right, n); break;
    case StateVar_12_24_StereoFilter::kLowPass24: run<kLow, true, N>(a, b, left, right, n); break;
    case StateVar_12_24_StereoFilter::kBandPass12: run<kBand, false, N>(a, b, left, right, n); break;
    case StateVar_12_24_StereoFilter::kBandPass24: run<kBand, true, N>(a, b, left, right, n); break;
    case StateVar_12_24_StereoFilter::kHighPass12: run<kHigh, false, N>(a, b, left, right, n); break;
    case StateVar_12_24_StereoFilter::kHighPass24: run<kHigh, true, N>(a, b, left, right, n); break;
    default: break; // unknown types pass the signal unchanged
    }
}

std::uint32_t bitsOf(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Both states of both channels hold +0 (the bit pattern 0).
bool atPositiveZero(const StateVar_12_24_StereoFilter::Section& s) {
    std::uint32_t any = 0;
    for (int c = 0; c < 2; ++c)
        any |= bitsOf(s.s1[c]) | bitsOf(s.s2[c]);
    return any == 0;
}

// Frames from the start of left and right that are zero (either sign) on
// both channels: mostly all of them, tested at once; else one by one up to
// the first sound.
int leadingZeroFrames(const float* left, const float* right, int n) {
    if (allZero(left, right, n))
        return n;
    int i = 0;
    while (left[i] == 0.0f && right[i] == 0.0f)
        ++i;
    return i;
}

// |numerator|^2 / |D|^2 of one analogue section D(k) = wc^2 - x^2 + j x wc k,
// both scaled by the power of two of D's larger part so that neither the
// squares overflow nor underflow.
float sectionPower(int kind, float wc, float x, float k) {
    float dRe = wc * wc - x * x;
    float dIm = x * wc * k;
    float nRe = 0.0f;
    float nIm = 0.0f;
    switch (kind) {
    case kLow: nRe = wc * wc; break;
    case kBand: nIm = x * wc; break;
    default: nRe = -(x * x); break;
    }
    int eRe = 0;
    int eIm = 0;
    std::frexp(dRe, &eRe);
    std::frexp(dIm, &eIm);
    const int e = eRe > eIm ? eRe : eIm;
    dRe = std::ldexp(dRe, -e);
    dIm = std::ldexp(dIm, -e);
    nRe = std::ldexp(nRe, -e);
    nIm = std::ldexp(nIm, -e);
    const float den = dRe * dRe + dIm * dIm;
    const float num = nRe * nRe + nIm * nIm;
    if (den == 0.0f)
        return num == 0.0f ? 1.0f : std::numeric_limits<float>::infinity();
    return num / den;
}

} // namespace

float StateVar_12_24_StereoFilter::prewarp(float wc) {
    return wc * (kPi + wc * wc * (10.108047f + 55.787388f * wc * wc));
}

void StateVar_12_24_StereoFilter::setSection(Section& s, float g, float k) {
    const float kg = k + g;
    const float h = 1.0f / (1.0f + g * kg);
    for (int c = 0; c < 2; ++c) {
        s.g[c] = g;
        s.kg[c] = kg;
        s.h[c] = h;
        s.k[c] = k;
    }
}

bool StateVar_12_24_StereoFilter::zeroStaysZero() const {
    // +0 on one channel and -0 on the other, then the other way round: every
    // sign of zero input on both channels. Once a step maps zero states and
    // zero input to +0 out and +0 states, every later step of zero input
    // does the same.
    for (const float first : {0.0f, -0.0f}) {
        Section a = a_;
        Section b = b_;
        for (Section* s : {&a, &b})
            for (int c = 0; c < 2; ++c)
                s->s1[c] = s->s2[c] = 0.0f;
        float left = first;
        float right = -first;
        runType<0>(type_, a, b, &left, &right, 1);
        if ((bitsOf(left) | bitsOf(right)) != 0 || !atPositiveZero(a) || !atPositiveZero(b))
            return false;
    }
    return true;
}

bool StateVar_12_24_StereoFilter::restsAtZero() const { return atPositiveZero(a_) && atPositiveZero(b_); }

void StateVar_12_24_StereoFilter::settleAfterSilence() {
    for (Section* s : {&a_, &b_})
        for (int c = 0; c < 2; ++c)
            if (!(std::fabs(s->s1[c]) < kRestLevel && std::fabs(s->s2[c]) < kRestLevel))
                return;
    for (Section* s : {&a_, &b_})
        for (int c = 0; c < 2; ++c) {
            s->s1[c] = 0.0f;
            s->s2[c] = 0.0f;
        }
}

void StateVar_12_24_StereoFilter::setType(int type) {
    type_ = type;
    zeroStaysZero_ = zeroStaysZero();
}

void StateVar_12_24_StereoFilter::init() {
    for (int c = 0; c < 2; ++c) {
        a_.s1[c] = 0.0f;
        a_.s2[c] = 0.0f;
        b_.s1[c] = 0.0f;
        b_.s2[c] = 0.0f;
    }
}

void StateVar_12_24_StereoFilter::setMidiPitchAndNormReso(float pitch, float reso) {
    const PitchOctave po = pitchOctave(pitch);
    const float fs = static_cast<float>(dsp_sample_rate.load(std::memory_order_relaxed));
    wc_ = po.octave * 44100.0f / (po.q * fs);

    if (reso != reso)
        reso = 0.0f;
    const float r2 = reso * reso;
    const float r4 = r2 * r2;
    const float r8 = r4 * r4;
    R_ = std::exp2(r8 * 10.626748f) - 0.5f;

    const float g = prewarp(wc_);
    setSection(a_, g, 2.0f);
    setSection(b_, g, 1.0f / R_);
    zeroStaysZero_ = zeroStaysZero();
}

void StateVar_12_24_StereoFilter::setHostRatio(float ratio) {
    type_ = kLowPass24;
    if (ratio > 0.0f && ratio < 1.0f) {
        wc_ = 0.5f * ratio;
        R_ = 0.5f;
        const float g = prewarp(wc_);
        setSection(a_, g, 2.0f);
        setSection(b_, g, 2.0f);
    }
    zeroStaysZero_ = zeroStaysZero();
}

void StateVar_12_24_StereoFilter::calcStereo(float* left, float* right) { runType<0>(type_, a_, b_, left, right, 1); }

void StateVar_12_24_StereoFilter::calc16Stereo(float* left, float* right) {
    runType<16>(type_, a_, b_, left, right, 16);
}

inline int StateVar_12_24_StereoFilter::passLeadingSilence(float* left, float* right, int n) {
    // Silence into a filter at rest: the leading zero frames come out as +0
    // and the states stay +0, exactly as the recurrence would leave them.
    if (!(skipSilence_ && zeroStaysZero_ && n > 0 && restsAtZero()))
        return 0;
    const int i = leadingZeroFrames(left, right, n);
    std::memset(left, 0, sizeof(float) * static_cast<size_t>(i));
    std::memset(right, 0, sizeof(float) * static_cast<size_t>(i));
    skipped_ += i;
    return i;
}

void StateVar_12_24_StereoFilter::calcStereo(float* left, float* right, int n) {
    const int i = passLeadingSilence(left, right, n);
    // The rest in one run: the two sections overlap best over a long one.
    if (i < n)
        runType<0>(type_, a_, b_, left + i, right + i, n - i);
}

svf::TwoSectionRun<svf::kLow> StereoFilterFeed::take(int most) {
    const int n = ready_ - filtered_ < most ? ready_ - filtered_ : most;
    if (n <= 0)
        return {};
    float* left = left_ + filtered_;
    float* right = right_ + filtered_;
    if (silent_)
        silent_ = allZero(left, right, n);
    filtered_ += n;
    if (filter_->type_ != StateVar_12_24_StereoFilter::kLowPass24) {
        filter_->calcStereo(left, right, n);
        return {};
    }
    // A sounding filter (the usual case here) takes the shortcut nowhere.
    const int i = filter_->restsAtZero() ? filter_->passLeadingSilence(left, right, n) : 0;
    if (i == n)
        return {};
    return svf::TwoSectionRun<svf::kLow>(filter_->a_, filter_->b_, left + i, right + i, n - i);
}

bool StereoFilterFeed::finish() {
    const int n = ready_ - filtered_;
    if (n > 0) {
        if (silent_)
            silent_ = allZero(left_ + filtered_, right_ + filtered_, n);
        filter_->calcStereo(left_ + filtered_, right_ + filtered_, n);
        filtered_ = ready_;
    }
    return silent_;
}

void StateVar_12_24_StereoFilter::getLogResponseCurve(float* out, int n, float f0, float f1) {
    if (n <= 0 || type_ < kLowPass12 || type_ > kHighPass24)
        return;
    const Kind kind = type_ <= kLowPass24 ? kLow : type_ <= kBandPass24 ? kBand : kHigh;
    const bool twoSections = (type_ & 1) != 0;
    const float ratio = n > 1 ? std::pow(f1 / f0, 1.0f / static_cast<float>(n - 1)) : 1.0f;
    const float fs = static_cast<float>(dsp_sample_rate.load(std::memory_order_relaxed));
    const float kB = R_ > 0.0f ? 1.0f / R_ : 0.0f; // R is 0 only before any set-up
    float x = f0 / fs;
    for (int i = 0; i < n; ++i) {
        float power = sectionPower(kind, wc_, x, kB);
        if (twoSections)
            power *= sectionPower(kind, wc_, x, 2.0f);
        out[i] = 10.0f * std::log10(power);
        x *= ratio;
    }
}

} // namespace dsp
