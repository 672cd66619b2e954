// Stereo state-variable filter, solved without a delay in its loop. The
// processor runs it at the engine rate as the anti-alias low-pass in front of
// the resampler whenever the host runs below 250,000 Hz.
#pragma once

#include "synth/paramfilter.h"

namespace dsp {

class StereoFilterFeed;

class StateVar_12_24_StereoFilter : public ParamFilter<float> {
public:
    enum Type {
        kLowPass12 = 0,
        kLowPass24 = 1,
        kBandPass12 = 2,
        kBandPass24 = 3,
        kHighPass12 = 4,
        kHighPass24 = 5,
        // any other value passes the signal unchanged
    };

    // One two-pole section; every field is a (left, right) pair.
    struct Section {
        float g[2];
        float kg[2]; // k + g
        float h[2];  // 1 / (1 + g (k + g))
        float k[2];  // damping
        float s1[2];
        float s2[2];
    };

    // Clears the states of both sections.
    void init() override;
    void setType(int type) override;
    // Cutoff from a pitch in semitones (MIDI note numbers) at the engine rate;
    // reso 0 gives R = 0.5, reso 1 about 1580. Section A stays critically
    // damped, section B takes k = 1/R.
    void setMidiPitchAndNormReso(float pitch, float reso) override;
    // Mono operations do nothing: the filter is stereo only.
    void calc16(float*, float*) override {}
    void calc16Stereo(float* left, float* right) override;
    // dB values of the analogue prototype at n frequencies spaced
    // logarithmically from f0 to f1 Hz.
    void getLogResponseCurve(float* out, int n, float f0, float f1) override;

    virtual void calc(float*, float*) {}
    virtual void calcStereo(float* left, float* right);
    // n samples in place, with the same recurrence as calc16Stereo.
    virtual void calcStereo(float* left, float* right, int n);

    // While both sections rest at zero, a run of zero input (either sign)
    // leaves them there and comes out as +0, so calcStereo(left, right, n)
    // writes the leading zero frames of a request without running the
    // sections. Whether that holds for the type and coefficients in force is
    // tried once, by one step of the recurrence, whenever they change. Off,
    // every frame runs the full recurrence (for comparing the two).
    void setSkipSilence(bool on) { skipSilence_ = on; }
    // Frames written by that shortcut since construction.
    long long skippedFrames() const { return skipped_; }

    // After a request of silence, states left below kRestLevel are set to +0.
    // The recurrence alone stops on tiny non-zero values (its increments
    // round to zero before the states do), which would keep the filter and
    // the resampler after it from ever resting after a note; the change is
    // some 600 dB below full scale.
    static constexpr float kRestLevel = 1e-30f;
    void settleAfterSilence();

    // Set-up for a host running at ratio x 250,000 Hz: the 24 dB low-pass with
    // both sections critically damped at the host's Nyquist frequency. With
    // the ratio at 1 or above (or not a positive number) only the type is set
    // and the coefficients stay as they were: the filter is not run then.
    void setHostRatio(float ratio);

    int type() const { return type_; }
    float cutoff() const { return wc_; } // normalised: Hz / engine rate
    float resonance() const { return R_; }
    const Section& sectionA() const { return a_; }
    const Section& sectionB() const { return b_; }

    // T(wc): the rational approximation of tan(pi wc) used for the gains.
    static float prewarp(float wc);

private:
    friend class StereoFilterFeed; // steps the sections of the low-pass 24
    static void setSection(Section& s, float g, float k);
    // The shortcut as a run of n frames starts: the leading zero frames it
    // writes, if it may (0 when it may not).
    inline int passLeadingSilence(float* left, float* right, int n);
    // One step of zero input from zero states gives +0 out and +0 states.
    bool zeroStaysZero() const;
    bool restsAtZero() const;

    Section a_{}; // fixed damping k = 2
    Section b_{}; // k = 1/R
    float wc_ = 0.0f;
    float R_ = 0.0f;
    int type_ = 0;
    bool skipSilence_ = true;
    bool zeroStaysZero_ = false; // set by every change of type or coefficients
    long long skipped_ = 0;
};

// The two-channel StateVarFilter<f2> that carries the same section
// coefficients is not provided: nothing in the system ever runs it.

} // namespace dsp
