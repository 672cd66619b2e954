// The ladder filter, its response curve, and the voice's filter targets.
#include "engine/timbre.h"
#include "synth/dsp.h"
#include "synth/filter.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace pid = tul::pid;

namespace {

// The filters read the global dsp_sample_rate. The fixture sets it to kEngineRate and restores the
// earlier value after each test, which also undoes the 44100 Hz that one test sets.
class EngineRate : public ::testing::Test {
protected:
    double saved = 0.0;
    void SetUp() override { saved = dsp::dsp_sample_rate.exchange(dsp::kEngineRate); }
    void TearDown() override { dsp::dsp_sample_rate = saved; }
};

using Ladder = EngineRate;
using ResponseCurve = EngineRate;

// 8.1758 Hz is pitch 0, doubling every 12 semitones: pitch 69 gives 8.1758 x 2^5.75, about 440 Hz.
double cutoffHz(float pitch) { return 8.1758 * std::pow(2.0, pitch / 12.0); }

// The ladder as written, with exact divisions: what the reciprocal
// estimates approximate.
struct ReferenceLadder {
    double ga, gb, Ga, Gb, K, k, drive, c;
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    explicit ReferenceLadder(const dsp::LadderChipFilter& l)
        : ga(l.ga), gb(l.gb), Ga(ga / (1 + ga)), Gb(gb / (1 + gb)), K(Ga * Gb), k(l.k), drive(l.drive), c(l.c) {}
    double tick(double x) {
        // S is the part of the loop output that comes from the stored states alone, which is what
        // makes the feedback solvable without delay.
        const double S = K * Gb * s1 / (1 + ga) + K * s2 / (1 + gb) + Gb * s3 / (1 + ga) + s4 / (1 + gb);
        // Solves u = x - k x y4 for the instantaneous path, whose gain through the four stages is
        // K^2, giving the denominator K^2 x k + 1.
        double u = (x - k * S) / (K * K * k + 1);
        const double d = 10 * drive;
        // The soft clip has slope d = 10 x drive near zero and approaches plus or minus 1 for
        // large inputs.
        u = u * d / (std::fabs(u) * d + 1);
        const double e1 = (u - s1) * Ga, y1 = s1 + e1;
        s1 = y1 + e1;
        const double e2 = (y1 - s2) * Gb, y2 = s2 + e2;
        s2 = y2 + e2;
        const double e3 = (y2 - s3) * Ga, y3 = s3 + e3;
        s3 = y3 + e3;
        const double e4 = (y3 - s4) * Gb, y4 = s4 + e4;
        s4 = y4 + e4;
        // The output is raised by 1 + k x c, which offsets the loss that feedback causes in the
        // pass band.
        return y4 * (1 + k * c);
    }
};

// Peak output level of calc16 for a sine of the given frequency and level,
// after the filter has settled.
float sineGain(dsp::SV1Filter& f, double hz, float level) {
    // init clears the states first so that each call measures from rest. Only the second half of
    // the 64000 samples is measured, after the transient has passed, and the filter writes in
    // place because the output pointer is null.
    f.init();
    float in[16];
    float peak = 0.0f;
    const int blocks = 4000;
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < 16; ++i)
            in[i] = level * static_cast<float>(std::sin(2.0 * M_PI * hz * (b * 16 + i) / dsp::kEngineRate));
        f.calc16(in, nullptr);
        if (b > blocks / 2)
            for (float v : in)
                peak = std::max(peak, std::fabs(v));
    }
    return peak / level;
}

} // namespace

TEST_F(Ladder, CutoffFollowsThePitchInSemitones) {
    dsp::SV1Filter f;
    for (float pitch : {-100.0f, -12.0f, -0.5f, 0.0f, 0.5f, 60.0f, 69.0f, 120.0f, 135.0f, 200.0f}) {
        f.setMidiPitchAndNormReso(pitch, 0.0f);
        // wc is the cutoff as a fraction of the sample rate, checked from -100 to 200 to a
        // relative error of 1e-5.
        EXPECT_NEAR(f.wc * dsp::kEngineRate / cutoffHz(pitch), 1.0, 1e-5) << pitch;
    }
    f.setMidiPitchAndNormReso(69.0f, 0.0f);
    EXPECT_NEAR(f.wc * dsp::kEngineRate, 440.0, 0.01);

    // Outside -100..200 the pitch is limited; not-a-number counts as the bottom.
    const auto wcAt = [&](float p) {
        f.setMidiPitchAndNormReso(p, 0.0f);
        return f.wc;
    };
    EXPECT_EQ(wcAt(-150.0f), wcAt(-100.0f));
    EXPECT_EQ(wcAt(250.0f), wcAt(200.0f));
    EXPECT_EQ(wcAt(std::nanf("")), wcAt(-100.0f));
}

TEST_F(Ladder, CoefficientsFromCutoffSpreadAndResonance) {
    dsp::SV1Filter f;
    f.setMidiPitchAndNormReso(100.0f, 0.4f);
    const dsp::LadderChipFilter& l = f.ladder;
    // With reso 0.4 the assertions give ga and gb 13.5% below and above g, and feedback k = 2,
    // mirrored in feedbackCopy.
    const double g = M_PI * f.wc; // the prewarp is pi x wc at these cutoffs
    EXPECT_NEAR(l.ga, g * (1 - 0.135), g * 1e-6);
    EXPECT_NEAR(l.gb, g * (1 + 0.135), g * 1e-6);
    EXPECT_NEAR(l.Ga, l.ga / (1 + l.ga), 1e-6 * l.Ga);
    EXPECT_NEAR(l.Gb, l.gb / (1 + l.gb), 1e-6 * l.Gb);
    EXPECT_EQ(l.K, l.Ga * l.Gb);
    EXPECT_EQ(l.k, 2.0f);
    EXPECT_EQ(f.feedbackCopy, 2.0f);
}

TEST_F(Ladder, MatchesTheExactLadderWithinTheEstimateError) {
    for (int rev = 0; rev < 2; ++rev) {
        dsp::SV1Filter f;
        // 0.69 and 0.24 are the output-compensation values that the voice sets for revisions 0 and
        // 1.
        f.ladder.c = rev == 0 ? 0.69f : 0.24f;
        f.setMidiPitchAndNormReso(95.0f, 0.45f);
        ReferenceLadder ref(f.ladder);
        float block[16];
        double maxDiff = 0.0, peak = 0.0;
        for (int b = 0; b < 400; ++b) {
            // The sawtooth has a period of 300 samples from -1 to just under 1, which drives the
            // clip stage hard.
            for (int i = 0; i < 16; ++i) // a loud sawtooth: the input clips
                block[i] = static_cast<float>(((b * 16 + i) % 300) / 150.0 - 1.0);
            float out[16];
            f.calc16(block, out);
            for (int i = 0; i < 16; ++i) {
                const double r = ref.tick(block[i]);
                maxDiff = std::max(maxDiff, std::fabs(out[i] - r));
                peak = std::max(peak, std::fabs(r));
            }
        }
        EXPECT_GT(peak, 0.1);
        // The filter's reciprocal estimates may differ from the exact divisions by no more than
        // 1e-4 of the peak output.
        EXPECT_LT(maxDiff, peak * 1e-4) << rev;
    }
}

TEST_F(Ladder, PassBandStopBandAndResonancePeak) {
    dsp::SV1Filter f;
    const float pitch = 71.0f; // about 494 Hz
    f.setMidiPitchAndNormReso(pitch, 0.0f);
    // Small signals see the input stage's gain of 10 x drive.
    const float low = sineGain(f, 20.0, 0.001f);
    EXPECT_NEAR(low, 2.3f, 0.02f);                 // less the clip curve and the poles at 1/25 of the cutoff
    const float far = sineGain(f, 8000.0, 0.001f); // four octaves up
    // Four poles fall about 24 dB per octave, so four octaves give roughly 96 dB, well past the
    // -80 dB bound.
    EXPECT_LT(far / low, 1e-4f);
    const float flat = sineGain(f, cutoffHz(pitch), 0.001f);

    f.setMidiPitchAndNormReso(pitch, 0.454f); // revision A's highest mapped resonance
    const float peaked = sineGain(f, cutoffHz(pitch), 0.001f);
    EXPECT_GT(peaked, 2.0f * flat);
}

TEST_F(Ladder, BlockOperationsAndReset) {
    dsp::SV1Filter f;
    f.setMidiPitchAndNormReso(80.0f, 0.3f);
    float a[16], b[16], out[16];
    for (int i = 0; i < 16; ++i)
        a[i] = b[i] = 0.1f * static_cast<float>(i % 5);
    // The copy is taken before either block runs, so both start from the same state; in-place and
    // separate-output processing must agree exactly.
    dsp::SV1Filter g = f;
    f.calc16(a, out);
    g.calc16(b, nullptr); // in place
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out[i], b[i]);
    f.calc16(nullptr, out); // ignored

    // The voice's sample: input x 0.1, output y4 x (6 + 6 k c).
    dsp::SV1Filter v = f, w = f;
    for (int i = 0; i < 16; ++i) {
        const float voice = v.calcVoice(a[i]);
        // Only the first element is used: calcVoice scales its input by 0.1 before the ladder and
        // scales y4 by 6 + 6 k c afterwards.
        float in[16] = {a[i] * 0.1f};
        const float y4 = w.ladder.tick(in[0]);
        EXPECT_EQ(voice, y4 * (6.0f + 6.0f * w.ladder.k * w.ladder.c));
    }

    // init zeroes the states and restores feedbackScale to 5, whatever value was set before.
    f.ladder.feedbackScale = 2.0f;
    f.init();
    EXPECT_EQ(f.ladder.s1, 0.0f);
    EXPECT_EQ(f.ladder.s4, 0.0f);
    EXPECT_EQ(f.ladder.feedbackScale, 5.0f);
    f.setType(3);
    EXPECT_EQ(f.type, 3);
}

TEST_F(ResponseCurve, AnalogueFourPoleAroundTheCutoff) {
    dsp::SV1Filter f;
    const float pitch = 80.0f;
    const float fc = static_cast<float>(cutoffHz(pitch));
    float v = 0.0f;
    // Resonance 0: |(1 + j)^4| = 4 at the cutoff, -12 dB.
    f.setMidiPitchAndNormReso(pitch, 0.0f);
    f.getLogResponseCurve(&v, 1, fc, fc);
    EXPECT_NEAR(v, -12.0412f, 0.001f);
    // Resonance 0.5: D = -4 + 2, -6 dB.
    f.setMidiPitchAndNormReso(pitch, 0.5f);
    f.getLogResponseCurve(&v, 1, fc, fc);
    EXPECT_NEAR(v, -6.0206f, 0.001f);

    std::vector<float> curve(2048);
    f.setMidiPitchAndNormReso(pitch, 0.0f);
    // The 2048 points run from 10 Hz to 60 kHz. Without resonance the curve starts at 0 dB, never
    // rises beyond float slack and ends below -100 dB.
    f.getLogResponseCurve(curve.data(), 2048, 10.0f, 60000.0f);
    EXPECT_NEAR(curve[0], 0.0f, 0.01f);
    EXPECT_LT(curve[2047], -100.0f);
    for (int i = 1; i < 2048; ++i)
        EXPECT_LE(curve[i], curve[i - 1] + 1e-4f) << i;

    // Resonance 1: feedback 4 rings at the cutoff.
    f.setMidiPitchAndNormReso(pitch, 1.0f);
    // Feedback of 4 cancels the -4 of (1 + j)^4 at the cutoff, so the peak is bounded only by how
    // near a point falls. On a logarithmic span from fc/2 to 2fc, the cutoff lies midway, at index
    // 1023.5.
    f.getLogResponseCurve(curve.data(), 2048, fc / 2, fc * 2);
    const auto top = std::max_element(curve.begin(), curve.end());
    EXPECT_GT(*top, 40.0f);
    EXPECT_LE(*top, 300.0f);
    EXPECT_NEAR(top - curve.begin(), 1023.5, 2.0);
}

TEST_F(ResponseCurve, DependsOnlyOnFrequencyOverCutoff) {
    // The editor's own instance may draw before any preparation (44100 Hz).
    dsp::SV1Filter f;
    std::vector<float> a(256), b(256);
    f.setMidiPitchAndNormReso(90.0f, 0.7f);
    f.getLogResponseCurve(a.data(), 256, 10.0f, 60000.0f);
    dsp::dsp_sample_rate = 44100.0;
    dsp::SV1Filter g;
    g.setMidiPitchAndNormReso(90.0f, 0.7f);
    g.getLogResponseCurve(b.data(), 256, 10.0f, 60000.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(a[i], b[i], 0.01f) << i;
}

TEST_F(ResponseCurve, BadRequestsWriteNothingOrAFlatLine) {
    dsp::SV1Filter f;
    f.setMidiPitchAndNormReso(60.0f, 0.2f);
    float out[4] = {7, 7, 7, 7};
    // A count of zero or less, or a null output, writes nothing; a zero or NaN frequency bound
    // fills the requested points with 0 dB.
    f.getLogResponseCurve(out, 0, 10.0f, 1000.0f);
    f.getLogResponseCurve(out, -3, 10.0f, 1000.0f);
    f.getLogResponseCurve(nullptr, 4, 10.0f, 1000.0f);
    EXPECT_EQ(out[0], 7.0f);
    f.getLogResponseCurve(out, 4, 0.0f, 1000.0f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    f.getLogResponseCurve(out, 4, 10.0f, std::nanf(""));
    EXPECT_EQ(out[2], 0.0f);
}

// ---------------------------------------------------------------------------
// The voice's filter targets

namespace {

// The voice and its pool point to the same Timbre, which points to the SynthTimbre. Calibration
// values of 0.5 add no offset, and an envelope amount and velocity amount of 0.5 each add no
// depth.
class VoiceFilter : public ::testing::Test {
protected:
    std::unique_ptr<tul::Timbre> timbre = std::make_unique<tul::Timbre>();
    std::unique_ptr<tul::SynthTimbre> st = std::make_unique<tul::SynthTimbre>();
    std::unique_ptr<tul::SynthVoice> voice = std::make_unique<tul::SynthVoice>();

    void SetUp() override {
        timbre->synthTimbre = st.get();
        voice->timbre = timbre.get();
        voice->pool.timbre = timbre.get();
        for (int i = 0; i < 8; ++i) {
            set(pid::CutoffCalib1 + i, 0.5f);
            set(pid::ResoCalib1 + i, 0.5f);
        }
        set(pid::FilterEnvAmnt, 0.5f);
        set(pid::FilterEnvVelAmnt, 0.5f);
        set(pid::FilterKeytrkAmnt, 0.5f);
        freq(0.5f);
    }
    void set(int p, float v) { timbre->setParam(p, v); }
    void freq(float v) {
        set(pid::FilterFreq, v);
        // updateFilter reads the cutoff from the ramp rather than the parameter, so the ramp is
        // jumped as well to make the value take effect at once.
        voice->cutoffRamp.jumpTo(v);
    }
    // Pitch and mapped resonance handed to the smoothers.
    std::pair<double, double> update() {
        // Only the smoother inputs are returned; updateFilter does not step the smoothers.
        voice->updateFilter();
        return {voice->cutoffSmoother.input, voice->resoSmoother.input};
    }
};

} // namespace

TEST_F(VoiceFilter, RevisionMaps) {
    struct Case {
        float revision, reso;
        double mapped;
        float c;
    };
    // Revision 0: resonance below 0.45 maps to 0.74 x reso, and from 0.45 up to 0.22 x reso +
    // 0.234; both give 0.333 at 0.45, and 1.0 gives 0.454. Revision 1 maps to 0.71 x reso - 0.075
    // but gives 0.092 at reso 0.2. The cutoff maps to 122.7 x value + 22.2, so 0.5 gives 83.55.
    const Case cases[] = {
        {0, 0.2f, 0.74 * 0.2, 0.69f},
        {0, 0.4499f, 0.74 * 0.4499, 0.69f},
        {0, 0.45f, 0.333, 0.69f},
        {0, 0.8f, 0.22 * 0.8 + 0.234, 0.69f},
        {0, 1.0f, 0.454, 0.69f},
        {1, 0.2f, 0.092, 0.24f},
        {1, 0.5f, 0.71 * 0.5 - 0.075, 0.24f},
        {1, 1.0f, 0.71 * 95.0 / 127.0 - 0.075, 0.24f}, // limited to 95/127 first: 0.456
        {0.99995f, 0.2f, 0.092, 0.24f},                // integer part of value + 0.0001
    };
    for (const Case& k : cases) {
        set(pid::SV1Revision, k.revision);
        set(pid::FilterReso, k.reso);
        const auto r = update();
        EXPECT_NEAR(r.second, k.mapped, 2e-6) << k.revision << " " << k.reso;
        EXPECT_NEAR(r.first, 0.5 * 122.7 + 22.2, 1e-4);
        EXPECT_EQ(voice->filter.ladder.c, k.c);
        EXPECT_EQ(voice->filter.ladder.drive, 0.23f);
        EXPECT_EQ(voice->filter.ladder.spread, 0.27f);
        // The readouts are the mapped values times 16384, truncated to int.
        EXPECT_EQ(voice->filterResoReadout.load(), static_cast<int>(static_cast<float>(r.second) * 16384.0f));
        EXPECT_EQ(voice->filterPitchReadout.load(), static_cast<int>(static_cast<float>(r.first) * 16384.0f));
    }
    // Other revisions pass cutoff and resonance through unmapped.
    set(pid::SV1Revision, 2.0f);
    set(pid::FilterReso, 0.3f);
    voice->filter.ladder.c = 0.5f;
    const auto r = update();
    EXPECT_NEAR(r.first, 0.5, 1e-6);
    EXPECT_NEAR(r.second, 0.3, 1e-6);
    EXPECT_EQ(voice->filter.ladder.c, 0.5f);
}

TEST_F(VoiceFilter, CalibrationSlotPerVoiceAndPart) {
    for (int i = 0; i < 8; ++i) {
        set(pid::CutoffCalib1 + i, i / 10.0f); // adds i x 0.02 - 0.1
        set(pid::ResoCalib1 + i, 0.5f + i / 10.0f);
    }
    set(pid::SV1Revision, 0.0f);
    set(pid::FilterReso, 0.0f);
    for (int part : {0, 5, 8}) {
        st->partNumber = part;
        for (int v = 0; v < 8; ++v) {
            voice->pool.voiceIndex = v;
            // The calibration pair is chosen by (voice index + part number) mod 8, so part 8
            // reuses part 0's slots. Cutoff calibration adds value x 0.2 - 0.1; resonance
            // calibration adds (value - 0.5) x 0.2.
            const int slot = (v + part) % 8;
            const auto r = update();
            EXPECT_NEAR(r.first, (0.5 + slot * 0.02 - 0.1) * 122.7 + 22.2, 1e-4) << part << "/" << v;
            EXPECT_NEAR(r.second, 0.74 * (slot * 0.02), 1e-6) << part << "/" << v;
        }
    }
    // Voice 3 of part 5 uses the first pair: (3 + 5) mod 8 = 0.
    st->partNumber = 5;
    voice->pool.voiceIndex = 3;
    set(pid::CutoffCalib1, 1.0f);
    // Calibration 1.0 adds 1.0 x 0.2 - 0.1 = 0.1 to the cutoff.
    EXPECT_NEAR(update().first, (0.5 + 0.1) * 122.7 + 22.2, 1e-4);
}

TEST_F(VoiceFilter, KeyTrackEnvelopeAndModulationAddUp) {
    set(pid::SV1Revision, 0.0f);
    freq(0.3f);
    set(pid::FilterKeytrkAmnt, 1.0f);
    voice->pool.sources[tul::kSrcKeyTrack] = (72 - 60) / 128.0f;
    set(pid::FilterEnvAmnt, 0.75f);
    set(pid::FilterEnvVelAmnt, 1.0f);
    voice->velocitySquared = 0.25f; // depth 2 x (0.25 + 0.5 x 0.25) = 0.75
    voice->pool.filterEnv.value = 0.4f;
    voice->pool.slots[tul::kSlotCutoff1].value = 0.05f;
    voice->pool.slots[tul::kSlotCutoff2].value = -0.02f;
    voice->pool.slots[tul::kSlotResonance].value = 0.2f;
    const auto r = update();
    // 0.3 + key track 12/128 = 0.09375 + envelope 0.75 x 0.4 = 0.3 + slots 0.05 - 0.02 gives
    // 0.72375, about 111.0 after mapping. The resonance slot's 0.2 maps to 0.148.
    EXPECT_NEAR(r.first, (0.3 + 0.09375 + 0.05 - 0.02 + 0.3) * 122.7 + 22.2, 1e-4);
    EXPECT_NEAR(r.second, 0.74 * 0.2, 1e-6);

    // The depth is limited to -1..1 and the cutoff to 0..1.
    set(pid::FilterEnvAmnt, 0.0f);
    set(pid::FilterEnvVelAmnt, 0.0f);
    voice->pool.filterEnv.value = 1.0f;
    // Both amounts at 0 give a depth of 2 x (-0.5 - 0.5 x 0.25) = -1.25, limited to -1; the sum
    // falls below 0 and clamps to 22.2. An envelope amount of 1 gives 0.75, and the sum clamps at
    // 1.
    EXPECT_NEAR(update().first, 22.2, 1e-5);
    set(pid::FilterEnvAmnt, 1.0f);
    EXPECT_NEAR(update().first, 122.7 + 22.2, 1e-4);
}

TEST_F(VoiceFilter, SmoothersAreSeededOnlyOnTheFirstBlock) {
    set(pid::SV1Revision, 0.0f);
    // On the first block the smoother states are set straight to the target, so a note does not
    // glide up from the previous value.
    voice->firstBlock = 1;
    const auto r = update();
    EXPECT_EQ(voice->cutoffSmoother.y1, r.first);
    EXPECT_EQ(voice->cutoffSmoother.x2, r.first);
    EXPECT_EQ(voice->resoSmoother.y2, r.second);

    voice->firstBlock = 0;
    set(pid::FilterFreq, 1.0f); // reaches the ladder through the ramp and the smoother
    const auto moved = update();
    EXPECT_EQ(moved.first, r.first); // the ramp has not moved yet
    EXPECT_EQ(voice->cutoffRamp.target, 1.0f);
    // A parameter change starts a 500-step ramp; after 499 advances it is still short, and the
    // 500th lands exactly on the target.
    EXPECT_EQ(voice->cutoffRamp.remaining, 500);
    for (int i = 0; i < 499; ++i)
        voice->cutoffRamp.advance();
    EXPECT_LT(voice->cutoffRamp.current, 1.0f);
    voice->cutoffRamp.advance();
    EXPECT_EQ(voice->cutoffRamp.current, 1.0f);
    const auto after = update();
    EXPECT_NEAR(after.first, 122.7 + 22.2, 1e-4);
    // update only sets the smoother's input; reaching the ramp's target depends on running the
    // smoother separately.
    EXPECT_EQ(voice->cutoffSmoother.y1, r.first); // states untouched
    voice->cutoffSmoother.run(12500);             // the smoother's lag is a few ms
    EXPECT_NEAR(voice->cutoffSmoother.y1, after.first, 1e-3);
}

TEST_F(VoiceFilter, BypassFlagAndBadValues) {
    set(pid::FilterBypass, 0.2f);
    update();
    EXPECT_TRUE(voice->filterBypass);
    set(pid::FilterBypass, 0.1f);
    update();
    EXPECT_FALSE(voice->filterBypass);

    // NaN revision, resonance and cutoff map to cutoff 0 (pitch 22.2) and resonance 0, not to NaN.
    const float nan = std::nanf("");
    set(pid::SV1Revision, nan);
    set(pid::FilterReso, nan);
    freq(nan);
    const auto r = update();
    EXPECT_NEAR(r.first, 22.2, 1e-5);
    EXPECT_EQ(r.second, 0.0);
}

// The smoother has unity gain at DC and is about 3 dB down at 104 Hz at the engine rate; clear()
// zeroes the input and the states.
TEST(Smoother, UnityAtDcAndAboutHundredHertzCorner) {
    dsp::SV1Smoother s;
    s.input = 1.0;
    s.run(250000);
    EXPECT_NEAR(s.y1, 1.0, 1e-9);
    s.clear();
    EXPECT_EQ(s.input, 0.0);
    EXPECT_EQ(s.y1, 0.0);

    // A 104 Hz sine comes out about 3 dB down.
    double peak = 0.0;
    for (int i = 0; i < 50000; ++i) {
        s.input = std::sin(2.0 * M_PI * 104.0 * i / dsp::kEngineRate);
        const double y = s.step();
        if (i > 25000)
            peak = std::max(peak, std::fabs(y));
    }
    EXPECT_NEAR(20.0 * std::log10(peak), -3.0, 0.2);
}

// Runs and filter settings made ahead are taken only for the very states and
// values they were made from: whatever happens in between, the result is
// that of stepping (and computing) there and then.
TEST(Smoother, RunsAndSettingsMadeAheadMatchMakingThemThen) {
    // The smoother is taken by value so that stepping leaves the caller's copy untouched.
    const auto stepped = [](dsp::SV1Smoother s, int n) {
        for (int i = 0; i < n; ++i)
            s.step();
        return s;
    };
    const auto same = [](const dsp::SV1Smoother& a, const dsp::SV1Smoother& b) {
        return a.x1 == b.x1 && a.x2 == b.x2 && a.y1 == b.y1 && a.y2 == b.y2;
    };
    struct Case {
        const char* what;
        int changes; // 0 none, 1 input, 2 a state, 3 cleared, 4 other step count
    } cases[] = {{"untouched", 0}, {"input moved", 1}, {"state moved", 2}, {"cleared", 3}, {"other run", 4}};
    for (const Case& c : cases) {
        dsp::SV1Smoother p, q;
        p.input = 0.7;
        q.input = 0.2;
        p.run(40);
        q.run(9);
        // A run of 16 steps is made ahead for p and q; runPair must then match plain stepping
        // whether the input, a state or the step count has changed since.
        dsp::SV1Smoother::runPairAhead(p, q, 16);
        switch (c.changes) {
        case 1: p.input = 0.71; break;
        case 2: q.y2 += 1e-12; break;
        case 3: p.clear(); break;
        default: break;
        }
        const int n = c.changes == 4 ? 15 : 16;
        const dsp::SV1Smoother wantP = stepped(p, n), wantQ = stepped(q, n);
        dsp::SV1Smoother::runPair(p, q, n);
        EXPECT_TRUE(same(p, wantP)) << c.what;
        EXPECT_TRUE(same(q, wantQ)) << c.what;
    }

    dsp::dsp_sample_rate = dsp::kEngineRate;
    dsp::SV1Filter made, plain;
    // Settings made ahead for pitch 70 must not leak into a request for 71, and must give
    // identical coefficients when 70 is requested.
    made.prepareMidiPitchAndNormReso(70.0f, 0.5f);
    made.setMidiPitchAndNormReso(71.0f, 0.5f); // not what was made ahead
    plain.setMidiPitchAndNormReso(71.0f, 0.5f);
    EXPECT_EQ(made.ladder.Ga, plain.ladder.Ga);
    EXPECT_EQ(made.ladder.rDen, plain.ladder.rDen);
    made.setMidiPitchAndNormReso(70.0f, 0.5f); // what was made ahead
    plain.setMidiPitchAndNormReso(70.0f, 0.5f);
    EXPECT_EQ(made.ladder.Gb, plain.ladder.Gb);
    EXPECT_EQ(made.ladder.K, plain.ladder.K);
    EXPECT_EQ(made.wc, plain.wc);
}
