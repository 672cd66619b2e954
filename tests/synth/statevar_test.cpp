#include "synth/dsp.h"
#include "synth/resample.h"
#include "synth/statevar.h"
#include "synth/statevarrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using dsp::StateVar_12_24_StereoFilter;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Steady-state level in dB of a sine at f Hz (engine rate) through the filter,
// measured over whole periods after the transient has died away.
double sineGainDb(StateVar_12_24_StereoFilter& filter, double f, int channel) {
    const int settle = 5000;
    const int span = 25000; // a whole number of periods for the frequencies used
    std::vector<float> l(settle + span), r(settle + span);
    for (int i = 0; i < settle + span; ++i) {
        l[i] = r[i] = static_cast<float>(std::sin(kTwoPi * f * i / 250000.0));
    }
    filter.calcStereo(l.data(), r.data(), settle + span);
    const std::vector<float>& y = channel == 0 ? l : r;
    double s = 0.0, c = 0.0;
    for (int i = settle; i < settle + span; ++i) {
        s += y[i] * std::sin(kTwoPi * f * i / 250000.0);
        c += y[i] * std::cos(kTwoPi * f * i / 250000.0);
    }
    const double amplitude = 2.0 * std::sqrt(s * s + c * c) / span;
    return 20.0 * std::log10(amplitude);
}

// Bit pattern of a float: +0 and -0 differ.
std::uint32_t floatBits(float x) {
    std::uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Frame i of channel c: silence with zeros of both signs, a rectangular
// pulse at frames 300 to 315 (at the host ratios its tail decays to exact
// zero), then a decaying tone whose first non-zero frame is `onset`.
float pulseThenTone(int c, int i, int onset) {
    if (i >= 300 && i < 316)
        return c == 0 ? 1.0f : -1.0f;
    if (i >= onset && i < onset + 600)
        return static_cast<float>(0.5 * std::exp(-(i - onset) / 150.0) * std::cos(0.2 * (i - onset) + c));
    return (i + c) % 3 == 0 ? -0.0f : 0.0f;
}

// The low-pass 24 for a host at this ratio to the engine rate, or (ratio 0)
// the type at a fixed cutoff and resonance.
void setUpFor(StateVar_12_24_StereoFilter& f, float hostRatio, int type) {
    if (hostRatio > 0.0f) {
        f.setHostRatio(hostRatio);
    } else {
        f.setMidiPitchAndNormReso(110.0f, 0.6f);
        f.setType(type);
    }
}

// Two copies of pulseThenTone's frames, for two filters to run.
void pulsesThenTones(std::vector<float> (&l)[2], std::vector<float> (&r)[2], int frames, int onset) {
    for (int k = 0; k < 2; ++k) {
        l[k].resize(frames);
        r[k].resize(frames);
        for (int i = 0; i < frames; ++i) {
            l[k][i] = pulseThenTone(0, i, onset);
            r[k][i] = pulseThenTone(1, i, onset);
        }
    }
}

} // namespace

TEST(AntiAliasFilter, SetUpForA48kHzHostPutsBothSectionsAtTheHostNyquist) {
    StateVar_12_24_StereoFilter filter;
    filter.setHostRatio(static_cast<float>(4e-6 * 48000.0));
    EXPECT_EQ(filter.type(), StateVar_12_24_StereoFilter::kLowPass24);
    EXPECT_FLOAT_EQ(filter.cutoff(), 0.096f);
    EXPECT_EQ(filter.resonance(), 0.5f);
    const float g = filter.sectionA().g[0];
    EXPECT_FLOAT_EQ(g, 0.096 * (3.1415927 + 0.096 * 0.096 * (10.108047 + 55.787388 * 0.096 * 0.096)));
    EXPECT_NEAR(g, std::tan(3.141592653589793 * 0.096), 1e-4); // T(wc) stands in for tan(pi wc)
    for (const auto* s : {&filter.sectionA(), &filter.sectionB()}) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(s->g[c], g);
            EXPECT_EQ(s->kg[c], g + 2.0f);
            EXPECT_EQ(s->h[c], 1.0f / (1.0f + g * (g + 2.0f)));
            EXPECT_EQ(s->k[c], 2.0f);
        }
    }

    // Two critically damped sections, each -6 dB at 24 kHz.
    EXPECT_NEAR(sineGainDb(filter, 24000.0, 0), -12.04, 0.02);
    filter.init();
    EXPECT_NEAR(sineGainDb(filter, 24000.0, 1), -12.04, 0.02);
    // Elsewhere each section is 1 / (1 + x^2), x the warped frequency ratio.
    for (double f : {1000.0, 10000.0, 60000.0}) {
        const double x = std::tan(3.141592653589793 * f / 250000.0) / g;
        filter.init();
        EXPECT_NEAR(sineGainDb(filter, f, 0), -40.0 * std::log10(1.0 + x * x), 0.005) << f;
    }
}

TEST(AntiAliasFilter, RatioAtOrAboveOneLeavesTheCoefficientsAlone) {
    StateVar_12_24_StereoFilter fresh;
    fresh.setType(4);
    fresh.setHostRatio(1.0f);
    EXPECT_EQ(fresh.type(), StateVar_12_24_StereoFilter::kLowPass24);
    EXPECT_EQ(fresh.sectionA().g[0], 0.0f);
    EXPECT_EQ(fresh.cutoff(), 0.0f);

    StateVar_12_24_StereoFilter set;
    set.setHostRatio(0.192f);
    const float g = set.sectionB().g[1];
    for (float ratio : {1.0f, 1.536f, 0.0f, -0.5f, NAN}) {
        set.setHostRatio(ratio);
        EXPECT_EQ(set.sectionB().g[1], g) << ratio;
        EXPECT_EQ(set.cutoff(), 0.096f) << ratio;
    }
}

TEST(AntiAliasFilter, HostRateAtEngineRateOrAboveBypassesTheFilter) {
    // Same source through the output stage and through a bare resampler: at
    // 250,000 Hz and above both must give the same floats.
    struct Ramp {
        long frame = 0;
        static void pull(float* l, float* r, int n, void* self) {
            auto* ramp = static_cast<Ramp*>(self);
            for (int i = 0; i < n; ++i, ++ramp->frame) {
                l[i] = static_cast<float>(std::sin(0.3 * ramp->frame));
                r[i] = static_cast<float>(std::cos(0.7 * ramp->frame));
            }
        }
    };
    for (double rate : {250000.0, 384000.0}) {
        Ramp a, b;
        auto stage = std::make_unique<dsp::HostRateOutput>();
        auto bare = std::make_unique<StreamResample>();
        stage->prepare(rate, &Ramp::pull, &a);
        bare->setup(rate, &Ramp::pull, &b);
        EXPECT_EQ(stage->antiAlias().sectionA().g[0], 0.0f);
        std::vector<float> l1(200), r1(200), l2(200), r2(200);
        stage->process(l1.data(), r1.data(), 200);
        for (int s = 0; s < 200; s += 8) {
            bare->resample(l2.data() + s, r2.data() + s, 8);
        }
        EXPECT_EQ(l1, l2) << rate;
        EXPECT_EQ(r1, r2) << rate;
    }
}

TEST(AntiAliasFilter, BlockAndSingleSamplePathsGiveTheSameOutput) {
    dsp::dsp_sample_rate = 250000.0;
    // 37 samples: two runs of the 16-sample path, then five one by one.
    for (int type : {0, 1, 2, 3, 4, 5, 6, -1}) {
        StateVar_12_24_StereoFilter block, single;
        for (auto* f : {&block, &single}) {
            f->setType(type);
            f->setMidiPitchAndNormReso(110.0f, 0.6f);
        }
        float inL[37], inR[37];
        for (int i = 0; i < 37; ++i) {
            inL[i] = static_cast<float>(std::sin(0.9 * i) + (i == 0 ? 1.0 : 0.0));
            inR[i] = static_cast<float>(std::cos(0.4 * i) * 0.5);
        }
        float bl[37], br[37], sl[37], sr[37];
        std::copy(inL, inL + 37, bl);
        std::copy(inR, inR + 37, br);
        std::copy(inL, inL + 37, sl);
        std::copy(inR, inR + 37, sr);
        // Twice, so that the second round starts from carried-over states.
        for (int round = 0; round < 2; ++round) {
            block.calcStereo(bl, br, 37);
            for (int i = 0; i < 37; ++i)
                single.calcStereo(sl + i, sr + i);
        }
        for (int i = 0; i < 37; ++i) {
            EXPECT_EQ(bl[i], sl[i]) << "type " << type << " sample " << i;
            EXPECT_EQ(br[i], sr[i]) << "type " << type << " sample " << i;
        }
        const bool passes = type < 0 || type > 5;
        EXPECT_EQ(std::equal(bl, bl + 37, inL), passes) << "type " << type;
    }
}

TEST(AntiAliasFilter, PitchAndResonanceSetting) {
    dsp::dsp_sample_rate = 250000.0;
    StateVar_12_24_StereoFilter f;
    struct Case {
        float pitch;
        double hz;
    };
    // 8.1758 Hz x 2^(pitch / 12); pitches outside -100..200 are limited.
    for (const Case& c :
         {Case{-24.0f, 2.04395}, Case{0.0f, 8.17580}, Case{69.0f, 440.0}, Case{127.0f, 12543.85},
          Case{-300.0f, 8.1758 * std::pow(2.0, -100.0 / 12)}, Case{NAN, 8.1758 * std::pow(2.0, -100.0 / 12)},
          Case{250.0f, 8.1758 * std::pow(2.0, 200.0 / 12)}}) {
        f.setMidiPitchAndNormReso(c.pitch, 0.0f);
        EXPECT_NEAR(f.cutoff() * 250000.0 / c.hz, 1.0, 2e-3) << c.pitch;
    }
    f.setMidiPitchAndNormReso(69.0f, 0.0f);
    EXPECT_FLOAT_EQ(f.resonance(), 0.5f);
    EXPECT_EQ(f.sectionB().k[0], 2.0f);
    f.setMidiPitchAndNormReso(69.0f, 1.0f);
    EXPECT_NEAR(f.resonance(), 1580.9, 0.5);
    EXPECT_FLOAT_EQ(f.sectionB().k[1], 1.0f / f.resonance());
    EXPECT_EQ(f.sectionA().k[1], 2.0f);
    EXPECT_EQ(f.sectionA().g[0], f.sectionB().g[0]);
    EXPECT_EQ(f.sectionA().kg[0], f.sectionA().g[0] + 2.0f);
}

TEST(AntiAliasFilter, ResponseCurveOfTheAnaloguePrototype) {
    dsp::dsp_sample_rate = 250000.0;
    StateVar_12_24_StereoFilter f;
    f.setHostRatio(0.192f); // cutoff 24 kHz, both sections k = 2
    struct Case {
        int type;
        float atCutoff;
        float at100Hz;
    };
    // At the cutoff every critically damped section gives 1/2.
    for (const Case& c : {Case{0, -6.0206f, 0.0f}, Case{1, -12.0412f, 0.0f}, Case{2, -6.0206f, -47.6f},
                          Case{3, -12.0412f, -95.2f}, Case{4, -6.0206f, -95.2f}, Case{5, -12.0412f, -190.4f}}) {
        f.setType(c.type);
        float out[3] = {99.0f, 99.0f, 99.0f};
        f.getLogResponseCurve(out, 3, 100.0f, 24000.0f);
        EXPECT_NEAR(out[2], c.atCutoff, 1e-3) << c.type;
        EXPECT_NEAR(out[0], c.at100Hz, 0.1) << c.type;
        EXPECT_LT(out[1], 0.0f);
    }
    for (int type : {6, -1}) {
        f.setType(type);
        float out[4] = {99.0f, 99.0f, 99.0f, 99.0f};
        f.getLogResponseCurve(out, 4, 100.0f, 24000.0f);
        EXPECT_EQ(out[0], 99.0f);
    }
    f.setType(1);
    float out[1] = {99.0f};
    f.getLogResponseCurve(out, 0, 100.0f, 24000.0f);
    EXPECT_EQ(out[0], 99.0f);
    f.getLogResponseCurve(out, 1, 24000.0f, 1.0f);
    EXPECT_NEAR(out[0], -12.0412f, 1e-3);
}

TEST(AntiAliasFilter, SilenceShortcutGivesTheFloatsOfTheFullRecurrence) {
    dsp::dsp_sample_rate = 250000.0;
    struct Case {
        const char* name;
        float hostRatio; // 0: the type below at pitch 110, resonance 0.6
        int type;
        bool shortcut; // zero input to zero states gives +0 out and +0 states
    };
    // clang-format off
    const Case cases[] = {
        {"44.1 kHz host", 0.1764f, 1, true}, {"48 kHz host", 0.192f, 1, true},
        {"low-pass 12", 0.0f, 0, true},      {"low-pass 24", 0.0f, 1, true},
        {"band-pass 12", 0.0f, 2, true},     {"band-pass 24", 0.0f, 3, true},
        // -0 in gives -0 out: no shortcut
        {"high-pass 12", 0.0f, 4, false},    {"high-pass 24", 0.0f, 5, false},
        {"pass-through", 0.0f, 6, false},    {"pass-through", 0.0f, -1, false},
    };
    // clang-format on
    // Request sizes as the resampler pulls them, and odd ones.
    const int sizes[] = {45, 46, 37, 16, 1, 64};
    constexpr int kFrames = 2000;
    for (const Case& c : cases) {
        for (int onset = 1200; onset < 1216; ++onset) {
            StateVar_12_24_StereoFilter fast, full;
            full.setSkipSilence(false);
            for (auto* f : {&fast, &full})
                setUpFor(*f, c.hostRatio, c.type);
            std::vector<float> l[2], r[2];
            pulsesThenTones(l, r, kFrames, onset);
            // Up to the pulse's end, up to the onset, then the rest.
            long long skippedAt[2] = {};
            int done = 0;
            int request = 0;
            for (const int end : {316, onset, kFrames}) {
                while (done < end) {
                    const int n = std::min(sizes[request++ % 6], end - done);
                    fast.calcStereo(l[0].data() + done, r[0].data() + done, n);
                    full.calcStereo(l[1].data() + done, r[1].data() + done, n);
                    done += n;
                }
                if (end == 316)
                    skippedAt[0] = fast.skippedFrames();
                else if (end == onset)
                    skippedAt[1] = fast.skippedFrames();
            }
            for (int i = 0; i < kFrames; ++i) {
                ASSERT_EQ(floatBits(l[0][i]), floatBits(l[1][i])) << c.name << " onset " << onset << " frame " << i;
                ASSERT_EQ(floatBits(r[0][i]), floatBits(r[1][i])) << c.name << " onset " << onset << " frame " << i;
            }
            for (int i = onset; i < onset + 8; ++i)
                ASSERT_NE(l[0][i], 0.0f) << c.name << " onset " << onset << " frame " << i;
            EXPECT_EQ(full.skippedFrames(), 0) << c.name;
            EXPECT_EQ(fast.skippedFrames() > 0, c.shortcut) << c.name;
            // At the host ratios the pulse's tail reaches exact zero and the
            // shortcut takes over again before the tone.
            if (c.hostRatio > 0.0f) {
                EXPECT_GT(skippedAt[1], skippedAt[0]) << c.name << " onset " << onset;
            }
        }
    }
}

TEST(AntiAliasFilter, FramesTakenInRunsGiveTheFloatsOfOneRequest) {
    // A request's frames offered as they are made, runs of them stepped a
    // frame at a time by whoever takes them (as a voice's loop does), the
    // rest run at the end: each frame filtered once, in order, silence
    // shortcut and the settling after a silent request included, to the bit
    // of the filter run once per request.
    struct Case {
        const char* name;
        float hostRatio; // 0: the type below at a fixed cutoff
        int type;
    };
    const Case cases[] = {
        {"48 kHz", static_cast<float>(4e-6 * 48000.0), 1},
        {"44.1 kHz", static_cast<float>(4e-6 * 44100.0), 1},
        {"band-pass 24, run at once", 0.0f, 3},
    };
    // Request sizes, and how much of a request each offer makes final and
    // each taker takes.
    const int sizes[] = {45, 46, 37, 16, 1, 64, 200};
    const int offers[] = {0, 9, 16, 3};
    const int takes[] = {16, 5, 1, 0, 40};
    constexpr int kFrames = 4000;
    for (const Case& c : cases) {
        for (int onset = 1200; onset < 1204; ++onset) {
            StateVar_12_24_StereoFilter taken, whole;
            for (auto* f : {&taken, &whole})
                setUpFor(*f, c.hostRatio, c.type);
            std::vector<float> l[2], r[2];
            pulsesThenTones(l, r, kFrames, onset);
            dsp::StereoFilterFeed feed;
            int settled[2] = {};
            int step = 0;
            for (int done = 0, request = 0; done < kFrames; ++request) {
                const int n = std::min(sizes[request % 7], kFrames - done);
                float* tl = l[0].data() + done;
                float* tr = r[0].data() + done;
                feed.begin(taken, tl, tr);
                for (int offered = 0; offered < n; ++step) {
                    offered = std::min(n, offered + offers[step % 4]);
                    feed.offer(offered);
                    auto run = feed.take(takes[step % 5]);
                    if (run.count() > 0) {
                        run.first();
                        for (int i = 1; i < run.count(); ++i)
                            run.step(i);
                        run.finish();
                    }
                }
                if (feed.finish()) {
                    taken.settleAfterSilence();
                    ++settled[0];
                }
                float* wl = l[1].data() + done;
                float* wr = r[1].data() + done;
                const bool silent = dsp::allZero(wl, wr, n);
                whole.calcStereo(wl, wr, n);
                if (silent) {
                    whole.settleAfterSilence();
                    ++settled[1];
                }
                done += n;
            }
            EXPECT_EQ(settled[0], settled[1]) << c.name;
            EXPECT_GT(settled[1], 0) << c.name;
            for (int i = 0; i < kFrames; ++i) {
                ASSERT_EQ(floatBits(l[0][i]), floatBits(l[1][i])) << c.name << " onset " << onset << " frame " << i;
                ASSERT_EQ(floatBits(r[0][i]), floatBits(r[1][i])) << c.name << " onset " << onset << " frame " << i;
            }
            for (int i = onset; i < onset + 8; ++i)
                ASSERT_NE(l[0][i], 0.0f) << c.name << " onset " << onset << " frame " << i;
        }
    }
}
