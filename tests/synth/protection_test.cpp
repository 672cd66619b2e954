// Output protection primitives: limiter, finite clamps, click detector and
// the direct-form-I biquad.
#include "synth/biquad.h"
#include "synth/clickdetector.h"
#include "synth/dsp.h"
#include "synth/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Block {
    alignas(16) float l[16];
    alignas(16) float r[16];
    explicit Block(float left = 0.0f, float right = 0.0f) {
        for (int i = 0; i < 16; ++i) {
            l[i] = left;
            r[i] = right;
        }
    }
};

dsp::Limiter limiterAt(double rate) {
    dsp::Limiter lim;
    lim.setRate(rate);
    return lim;
}

} // namespace

TEST(Limiter, CoefficientsFollowTheEngineRate) {
    dsp::Limiter atDefault; // the engine rate is 44100 until a processor is prepared
    EXPECT_FLOAT_EQ(atDefault.attack, 0.2f);
    EXPECT_FLOAT_EQ(atDefault.release, 0.002f);
    EXPECT_FLOAT_EQ(atDefault.smoothing, 0.01f);
    EXPECT_EQ(atDefault.threshold, 0.85f);
    EXPECT_EQ(atDefault.gain, 1.0f);
    EXPECT_EQ(atDefault.envelope, 0.0f);

    dsp::Limiter lim = limiterAt(250000.0);
    EXPECT_FLOAT_EQ(lim.attack, 0.03528f);
    EXPECT_FLOAT_EQ(lim.release, 0.0003528f);
    EXPECT_FLOAT_EQ(lim.smoothing, 0.001764f);

    dsp::dsp_sample_rate.store(250000.0);
    dsp::Limiter built; // takes the rate in force at construction
    dsp::dsp_sample_rate.store(44100.0);
    EXPECT_FLOAT_EQ(built.attack, 0.03528f);

    // A rate that is not a positive number keeps the coefficients.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        lim.setRate(bad);
        EXPECT_FLOAT_EQ(lim.attack, 0.03528f) << bad;
    }
}

TEST(Limiter, SilencePassesUnchanged) {
    dsp::Limiter lim;
    Block b(0.0f, 0.0f);
    b.l[3] = 0.5f;
    b.r[9] = -0.8f;
    const Block before = b;
    for (int n = 0; n < 100; ++n)
        lim.calc16Stereo(b.l, b.r);
    EXPECT_EQ(lim.gain, 1.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b.l[i], before.l[i]);
        EXPECT_EQ(b.r[i], before.r[i]);
    }
}

TEST(Limiter, PeakRaisesEnvelopeAndGainMovesGradually) {
    dsp::Limiter lim; // 44100: attack 0.2, smoothing 0.01
    Block b(0.0f, 0.0f);
    b.r[0] = -1.7f; // the group's peak may come from either channel
    b.l[5] = 1.7f;
    b.r[10] = 1.7f;
    b.l[15] = -1.7f;
    lim.calc16Stereo(b.l, b.r);
    // Per group the envelope covers 0.2 of the distance to 1.7:
    // 0.34, 0.612, 0.8296, 1.00368. Only the last group exceeds 0.85.
    EXPECT_NEAR(lim.envelope, 1.00368f, 1e-5f);
    const float target = 0.85f / 1.00368f;
    EXPECT_NEAR(lim.gain, 1.0f + (target - 1.0f) * 0.01f, 1e-6f);
    EXPECT_EQ(b.r[0], -1.7f);
    EXPECT_EQ(b.l[5], 1.7f);
    EXPECT_EQ(b.r[10], 1.7f);
    EXPECT_FLOAT_EQ(b.l[15], -1.7f * lim.gain); // no look-ahead: the peak passes

    // Held long enough, the output settles at the threshold.
    for (int n = 0; n < 2000; ++n) {
        Block loud(1.7f, -1.7f);
        lim.calc16Stereo(loud.l, loud.r);
        if (n == 1999) {
            EXPECT_NEAR(loud.l[15], 0.85f, 1e-3f);
            EXPECT_NEAR(loud.r[15], -0.85f, 1e-3f);
        }
    }
    // Once the signal falls the gain recovers towards 1.
    const float limited = lim.gain;
    for (int n = 0; n < 2000; ++n) {
        Block quiet(0.1f, 0.1f);
        lim.calc16Stereo(quiet.l, quiet.r);
    }
    EXPECT_GT(lim.gain, limited);
}

TEST(Limiter, VectorAndArrayFormsAgree) {
    dsp::Limiter a, b;
    for (int n = 0; n < 50; ++n) {
        Block x, y;
        for (int i = 0; i < 16; ++i) {
            x.l[i] = y.l[i] = std::sin(0.3f * (16 * n + i)) * 2.0f;
            x.r[i] = y.r[i] = std::cos(0.2f * (16 * n + i)) * 1.5f;
        }
        a.calc16Stereo(x.l, x.r);
        b.calc16Stereo(reinterpret_cast<dsp::F32vec4*>(y.l), reinterpret_cast<dsp::F32vec4*>(y.r));
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(x.l[i], y.l[i]);
            ASSERT_EQ(x.r[i], y.r[i]);
        }
    }
}

TEST(Limiter, NonFiniteSamplesCarryNoLevel) {
    for (float bad : {kNaN, kInf, -kInf}) {
        dsp::Limiter lim, clean;
        Block b(1.2f, 0.2f), c(1.2f, 0.2f);
        b.r[2] = bad;
        c.r[2] = 0.0f;
        lim.calc16Stereo(b.l, b.r);
        clean.calc16Stereo(c.l, c.r);
        EXPECT_EQ(lim.envelope, clean.envelope) << bad;
        EXPECT_EQ(lim.gain, clean.gain) << bad;
        // The limiter goes on working afterwards.
        for (int n = 0; n < 3000; ++n) {
            Block loud(1.7f, 1.7f);
            lim.calc16Stereo(loud.l, loud.r);
            if (n == 2999) {
                EXPECT_NEAR(loud.l[0], 0.85f, 1e-2f) << bad;
            }
        }
    }
}

TEST(Clamp, FiniteClampAndStatistics) {
    // Each test runs in its own process: the statistics start at 0.
    alignas(16) float b[16] = {1.5f, -3.0f, kNaN, 0.25f, 1.0f, -1.0f, 0.0f, -0.0f,
                               0.5f, 0.5f,  0.5f, 0.5f,  0.5f, 0.5f,  0.5f, 0.5f};
    dsp::b16::clip_finite(b);
    EXPECT_EQ(b[0], 1.0f);
    EXPECT_EQ(b[1], -1.0f);
    EXPECT_TRUE(std::isnan(b[2]));
    EXPECT_EQ(b[3], 0.25f);
    EXPECT_EQ(b[4], 1.0f);
    EXPECT_EQ(b[5], -1.0f);
    EXPECT_EQ(dsp::clip_count.load(), 2);
    EXPECT_EQ(dsp::clip_max.load(), 1.5f);
    EXPECT_EQ(dsp::clip_min.load(), -3.0f);

    // Less extreme values leave the extremes; every clamp is counted.
    alignas(16) float c[16] = {-2.0f, 1.2f, kInf, -kInf};
    dsp::b16::clip_finite(reinterpret_cast<dsp::F32vec4*>(c));
    EXPECT_EQ(c[0], -1.0f);
    EXPECT_EQ(c[1], 1.0f);
    EXPECT_EQ(c[2], 1.0f);
    EXPECT_EQ(c[3], -1.0f);
    EXPECT_EQ(dsp::clip_count.load(), 6);
    EXPECT_EQ(dsp::clip_max.load(), kInf);
    EXPECT_EQ(dsp::clip_min.load(), -kInf);
}

TEST(Clamp, WideClampLimits) {
    struct Case {
        float in, out;
        bool counted;
    };
    const Case cases[] = {
        {99.0f, 99.0f, false},    {250.0f, 100.0f, true}, {-100.0f, -100.0f, false},
        {-100.5f, -100.0f, true}, {1.5f, 1.5f, false},    {-kInf, -100.0f, true},
    };
    alignas(16) float b[16] = {};
    int expected = 0;
    for (int i = 0; i < 6; ++i) {
        b[i] = cases[i].in;
        expected += cases[i].counted;
    }
    dsp::b16::clipX_finite(b);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b[i], cases[i].out) << cases[i].in;
    EXPECT_EQ(dsp::clip_count.load(), expected);
    EXPECT_EQ(dsp::clip_max.load(), 250.0f);
    EXPECT_EQ(dsp::clip_min.load(), -kInf);
}

TEST(ClickDetector, JumpCountsAClickAndRestartsBothWindows) {
    dsp::StereoDetector det;
    Block b(0.3f, 0.2f);
    for (int i = 8; i < 16; ++i)
        b.l[i] = 0.4f; // a jump of 0.1 between samples 7 and 8
    b.r[15] = 0.25f;   // 0.05 on the right
    const Block before = b;
    det.feed16(b.l, b.r);
    const auto& L = det.channels[0];
    const auto& R = det.channels[1];
    EXPECT_EQ(L.clickCount, 1);
    EXPECT_EQ(R.clickCount, 0);
    EXPECT_NEAR(L.worstStep, 0.1f, 1e-6f);
    EXPECT_EQ(R.worstStep, 0.0f);
    for (const auto* c : {&L, &R}) {
        EXPECT_EQ(c->windowPosition, 0);
        EXPECT_EQ(c->largestStep, 0.0f);
        EXPECT_EQ(c->previous, 0.0f);
        EXPECT_EQ(c->energy, 0.0f);
        EXPECT_EQ(c->maximum, 0.0f);
        EXPECT_EQ(c->stepPosition, 0);
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b.l[i], before.l[i]); // analysis only

    // The first sample of a fresh window is compared with nothing, even
    // though it is far from the zeroed previous sample.
    Block high(0.9f, -0.9f);
    det.feed16(high.l, high.r);
    EXPECT_EQ(L.clickCount, 1);
    EXPECT_EQ(R.clickCount, 0);
    EXPECT_EQ(L.windowPosition, 16);
    EXPECT_EQ(L.largestStep, 0.0f);
    EXPECT_NEAR(L.energy, 16 * 0.81f, 1e-5f);
    EXPECT_EQ(R.minimum, -0.9f);
}

TEST(ClickDetector, SmallStepsKeepTheWindowAcrossBlocks) {
    dsp::StereoDetector det;
    Block a(0.0f, 0.0f);
    for (int i = 0; i < 16; ++i)
        a.l[i] = (i % 2) ? 0.0f : 0.05f;
    det.feed16(a.l, a.r);
    const auto& L = det.channels[0];
    EXPECT_EQ(L.clickCount, 0);
    EXPECT_EQ(L.windowPosition, 16);
    EXPECT_FLOAT_EQ(L.largestStep, 0.05f);
    EXPECT_EQ(L.stepPosition, 1);
    EXPECT_FLOAT_EQ(L.lastStep, -0.05f);
    EXPECT_EQ(L.maximum, 0.05f);

    // The window spans blocks: the step from the last sample of the previous
    // block (0) to the first of this one counts, and 0.08 is enough.
    Block b(0.08f, 0.0f);
    det.feed16(b.l, b.r);
    EXPECT_EQ(L.clickCount, 1);
    EXPECT_EQ(L.worstStep, 0.08f);
    EXPECT_EQ(L.windowPosition, 0);
}

TEST(Biquad, DirectForm1Recursion) {
    dsp::SecondOrderDirect1Stereo f;
    // Pass-through until the owner writes coefficients.
    Block id(0.0f, 0.0f);
    id.l[0] = 0.7f;
    id.r[1] = -0.3f;
    f.calc16Stereo(id.l, id.r);
    EXPECT_EQ(id.l[0], 0.7f);
    EXPECT_EQ(id.r[1], -0.3f);

    f.reset();
    f.setCoefficients(0.5f, -0.25f, 0.3f, 0.2f, 0.1f);
    // Impulse on the left, silence on the right: the right state stays 0.
    Block b1(0.0f, 0.0f), b2(0.0f, 0.0f);
    b1.l[0] = 1.0f;
    f.calc16Stereo(b1.l, b1.r);
    f.calc16Stereo(b2.l, b2.r);
    EXPECT_NEAR(b1.l[0], 0.3f, 1e-7f);
    EXPECT_NEAR(b1.l[1], 0.35f, 1e-7f); // 0.5 x 0.3 + 0.2
    EXPECT_NEAR(b1.l[2], 0.2f, 1e-7f);  // 0.5 x 0.35 - 0.25 x 0.3 + 0.1
    EXPECT_NEAR(b1.l[3], 0.0125f, 1e-7f);
    // The recursion runs on across blocks.
    double y1 = b1.l[15], y2 = b1.l[14];
    for (int i = 0; i < 16; ++i) {
        const double y = 0.5 * y1 - 0.25 * y2;
        EXPECT_NEAR(b2.l[i], y, 1e-7);
        y2 = y1;
        y1 = y;
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b1.r[i], 0.0f);
        EXPECT_EQ(b2.r[i], 0.0f);
    }

    // The right channel has its own state: the same impulse gives the same
    // response there.
    Block b3(0.0f, 0.0f);
    b3.r[0] = 1.0f;
    f.calc16Stereo(b3.l, b3.r);
    EXPECT_EQ(b3.r[0], b1.l[0]);
    EXPECT_EQ(b3.r[1], b1.l[1]);

    // reset clears both states and keeps the coefficients.
    f.reset();
    Block b4(0.0f, 0.0f);
    b4.l[0] = 1.0f;
    f.calc16Stereo(b4.l, b4.r);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b4.l[i], b1.l[i]);
        EXPECT_EQ(b4.r[i], 0.0f);
    }
}
