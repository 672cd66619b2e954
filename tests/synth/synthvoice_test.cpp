// The product voice step: one voice from onset through its release in
// 16-sample blocks, the early release, the cancel fade, the pitch of the
// rendered note, and what a control update makes of pan, volume, solo and
// glide settings.
#include "engine/voice.h"
#include "support/voicerig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using sv1test::VoiceRig;
namespace pid = tul::pid;

namespace {

constexpr double kRate = 250000.0;

bool blockIsZero(const tul::Voice& v) {
    for (int k = 0; k < 16; ++k)
        if (v.out[2][k] != 0.0f || v.out[3][k] != 0.0f)
            return false;
    return true;
}

bool blockIsFinite(const tul::Voice& v) {
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 16; ++k)
            if (!std::isfinite(v.out[b][k]))
                return false;
    return true;
}

// Frequency of pitch register value P with the default master tune (0.5:
// 4 x 63 units), by the oscillator's pitch rules: offset 2106, exponential
// table with integer interpolation, 2^21 phase units per cycle.
double expectedFrequency(int P) {
    const auto e = [](int k) { return static_cast<int>(std::floor(31834.5 * std::pow(2.0, (k - 255) / 24.0))); };
    const int H = P + 4 * 63 + 2106;
    const int k = H >> 7;
    const int inc = e(k) + (((e(k + 1) - e(k)) * (H & 127)) >> 7);
    return inc * kRate / 2097152.0;
}

// Power of x at frequency f (Goertzel).
double powerAt(const std::vector<double>& x, double f) {
    const double c = 2.0 * std::cos(2.0 * M_PI * f / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x) {
        const double s = v + c * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency within 3 % of f0, to 0.01 Hz, in the Hann-windowed
// signal.
double peakNear(const std::vector<float>& signal, double f0) {
    const size_t n = signal.size();
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = signal[i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n - 1)));
    double best = f0, bestPower = -1.0;
    for (double f = f0 * 0.97; f <= f0 * 1.03; f += 0.25) {
        const double p = powerAt(x, f);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    const double centre = best;
    for (double f = centre - 0.25; f <= centre + 0.25; f += 0.01) {
        const double p = powerAt(x, f);
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

} // namespace

TEST(SynthVoice, OneNoteFromOnsetThroughRelease) {
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    tul::Voice& v = rig->voice(0);
    tul::SynthVoice& p = rig->sv[0];

    rig->alloc().doOnsetVoice(69, -1, 1.0f, rig->now(), 0);

    // Another voice's turn, then a block without any: the note waits, silent.
    rig->turn(3);
    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceActive);
    EXPECT_EQ(p.onsetTrigger, 1);
    EXPECT_TRUE(blockIsZero(v));
    rig->block();
    EXPECT_EQ(p.onsetTrigger, 1);
    EXPECT_TRUE(blockIsZero(v));
    EXPECT_EQ(p.pool.ampEnv.stepCounter.load(), 0);

    // Its turn at rotation index 15: the note starts and its first control
    // update runs at sample 0: the early step's countdown of 95 was set there
    // and counted down by samples 1 to 15.
    rig->turn(0, 15);
    rig->block();
    EXPECT_EQ(p.onsetTrigger, 0);
    EXPECT_EQ(p.firstBlock, 1);
    EXPECT_EQ(p.pool.ampEnv.stepCounter.load(), 1);
    EXPECT_EQ(p.earlyStepCountdown, 95u - 15u);
    EXPECT_TRUE(blockIsFinite(v));

    // Sustain under the jitter rotation: audible and finite throughout.
    rig->manualTurns = false;
    float peak = 0.0f;
    for (int b = 0; b < 4000; ++b) {
        rig->block();
        ASSERT_TRUE(blockIsFinite(v)) << b;
        for (int k = 0; k < 16; ++k)
            peak = std::max(peak, std::fabs(v.out[2][k]));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 4.0f);
    EXPECT_EQ(v.state.load(), tul::kVoiceActive);

    rig->alloc().doReleaseVoice(69, 0.5f, rig->now());
    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceReleasing);
    EXPECT_EQ(p.released, 1);
    EXPECT_EQ(p.pool.sources[tul::kSrcReleaseVelocity], 0.25f);

    // The note ends in the block in which its amplifier envelope finishes.
    int blocks = 0;
    while (v.state.load() != tul::kVoiceIdle && blocks < 100000) {
        ASSERT_NE(p.pool.ampEnv.state.load(), dsp::kEnvFinished);
        rig->block();
        ASSERT_TRUE(blockIsFinite(v));
        ++blocks;
    }
    ASSERT_EQ(v.state.load(), tul::kVoiceIdle);
    EXPECT_GT(blocks, 100); // a release of 0.126 rings for many updates
    EXPECT_EQ(p.pool.ampEnv.state.load(), dsp::kEnvFinished);
    EXPECT_TRUE(v.silenced.load());
    EXPECT_EQ(v.levelVelocity, 0.0f);
    EXPECT_EQ(v.monitor, 0.0f);
    EXPECT_EQ(v.endTime, v.onsetTime + v.samplesSinceOnset - 16);
    for (int b = 0; b < 4; ++b)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(v.out[b][k], 0.0f);
}

TEST(SynthVoice, ReleaseBeforeTheFirstTurnIsKeptUntilTheNoteHasStarted) {
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    tul::Voice& v = rig->voice(0);
    tul::SynthVoice& p = rig->sv[0];

    rig->alloc().doOnsetVoice(60, -1, 1.0f, rig->now(), 0);
    rig->block(); // onset: the note waits for its turn
    rig->alloc().doReleaseVoice(60, 0.0f, rig->now());
    rig->block(); // release starts while the note still waits
    EXPECT_EQ(v.state.load(), tul::kVoiceReleasing);
    EXPECT_EQ(p.onsetTrigger, 1);
    EXPECT_EQ(p.releaseTrigger, 1);
    EXPECT_EQ(p.released, 0);

    rig->turn(0);
    rig->block(); // the note starts, then the release applies
    EXPECT_EQ(p.onsetTrigger, 0);
    EXPECT_EQ(p.released, 1);
    EXPECT_EQ(p.pool.ampEnv.state.load(), dsp::kEnvRelease);

    rig->manualTurns = false;
    for (int b = 0; b < 100000 && v.state.load() != tul::kVoiceIdle; ++b)
        rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceIdle);
    EXPECT_TRUE(v.silenced.load());
}

TEST(SynthVoice, CancelFadesTheOutputOver256Blocks) {
    // Two identical rigs with the same update turns; one voice is cancelled.
    auto ref = std::make_unique<VoiceRig>();
    auto cut = std::make_unique<VoiceRig>();
    for (VoiceRig* r : {ref.get(), cut.get()}) {
        r->manualTurns = true;
        r->alloc().doOnsetVoice(57, -1, 0.8f, r->now(), 0);
        for (int b = 0; b < 400; ++b) {
            if (b % 10 == 0)
                r->turn(0, b % 16);
            r->block();
        }
    }
    tul::Voice& vr = ref->voice(0);
    tul::Voice& vc = cut->voice(0);
    vc.fadeCountdown = tul::kVoiceFadeBlocks;
    vc.cancelled.store(true);

    for (int b = 0; b < 256; ++b) {
        for (VoiceRig* r : {ref.get(), cut.get()}) {
            if (b % 10 == 0)
                r->turn(0, b % 16);
            r->block();
        }
        if (b < 255) {
            ASSERT_TRUE(vc.cancelled.load()) << b;
            const float c = static_cast<float>(256 - b);
            const float g = c / 256.0f;
            const float d = ((c - 1.0f) / 256.0f - g) / 4.0f;
            for (int k = 0; k < 16; ++k) {
                const float f = g + static_cast<float>(k / 4) * d;
                ASSERT_EQ(vc.out[2][k], vr.out[2][k] * f) << b << " " << k;
                ASSERT_EQ(vc.out[3][k], vr.out[3][k] * f) << b << " " << k;
            }
        }
    }
    // The 256th block ends the voice.
    EXPECT_EQ(vc.state.load(), tul::kVoiceIdle);
    EXPECT_TRUE(vc.silenced.load());
    EXPECT_FALSE(vc.cancelled.load());
    EXPECT_TRUE(blockIsZero(vc));
    EXPECT_EQ(vr.state.load(), tul::kVoiceActive);
}

TEST(SynthVoice, FundamentalFollowsThePitchRules) {
    struct Case {
        const char* name;
        float originalMode;
        int note;
        float semitone, octave, detune;
        int P; // pitch register value, 1/256 semitone
    };
    const Case cases[] = {
        {"note 69", 1.0f, 69, 0.0f, 2.0f, 0.5f, 69 * 256},
        {"note 60, octave up, fifth up", 1.0f, 60, 7.0f, 3.0f, 0.5f, (60 + 12 + 7) * 256},
        {"detune +32 steps: half a semitone", 1.0f, 69, 0.0f, 2.0f, 0.75f, 69 * 256 + 128},
        {"float path, same detune", 0.0f, 69, 0.0f, 2.0f, 0.75f, 69 * 256 + 128},
    };
    for (const Case& c : cases) {
        auto rig = std::make_unique<VoiceRig>();
        rig->set(pid::SV1OriginalMode, c.originalMode);
        for (int o : {0, 50}) {
            rig->set(pid::Osc1Semitone + o, c.semitone);
            rig->set(pid::Osc1Octave + o, c.octave);
            rig->set(pid::Osc1Detune + o, c.detune);
        }
        rig->alloc().doOnsetVoice(c.note, -1, 1.0f, rig->now(), 0);
        for (int b = 0; b < 2000; ++b) // past the start and the filter's settling
            rig->block();
        std::vector<float> x;
        x.reserve(1 << 17);
        while (x.size() < (1u << 17)) {
            rig->block();
            for (int k = 0; k < 16; ++k)
                x.push_back(rig->voice(0).out[2][k]);
        }
        const double f0 = expectedFrequency(c.P);
        EXPECT_NEAR(peakNear(x, f0), f0, 0.1) << c.name;
    }
}

TEST(SynthVoice, PanTargets) {
    struct Case {
        bool multi;
        float pan;    // "Panning" or "InstPan"
        float panMod; // "InstPanMod"
        float width;
        float expected;
    };
    // Pan modulation: "Maximum" through amount 0.75 is +0.25.
    // clang-format off
    const Case cases[] = {
        {false, 0.5f, 0.0f, 1.0f, 0.75f},
        {false, 0.9f, 0.0f, 1.0f, 1.0f},  // past the right end: fully right
        {false, 0.9f, 0.0f, 0.5f, 0.75f},
        {false, 0.5f, 0.0f, 0.0f, 0.5f},  // no width: centred
        {true, 0.5f, 2.0f, 1.0f, 0.25f},  // "Inv" subtracts
        {true, 0.5f, 1.0f, 1.0f, 0.75f},  // "On" adds
        {true, 0.3f, 0.0f, 1.0f, 0.3f},   // "Off" ignores it
        {true, 0.2f, 2.0f, 1.0f, 0.0f},   // below the left end: fully left
    };
    // clang-format on
    for (const Case& c : cases) {
        auto rig = std::make_unique<VoiceRig>();
        rig->manualTurns = true;
        rig->st->multi = c.multi ? 1 : 0;
        rig->set(pid::PanModSource, 21.0f);
        rig->set(pid::PanModAmount, 0.75f);
        rig->set(c.multi ? pid::InstPan : pid::Panning, c.pan);
        rig->set(pid::InstPanMod, c.panMod);
        rig->set(pid::StereoWdith, c.width);
        rig->alloc().doOnsetVoice(60, -1, 1.0f, rig->now(), 0);
        rig->turn(0);
        rig->block();
        tul::SynthVoice& p = rig->sv[0];
        EXPECT_FLOAT_EQ(static_cast<float>(p.panSmoother.input), c.expected) << c.multi << " " << c.pan;
        // The note's first block starts at its pan.
        EXPECT_FLOAT_EQ(static_cast<float>(p.panSmoother.y1), c.expected);
    }
}

TEST(SynthVoice, SoundVolumeCurveAndSolo) {
    // Amplitude target of the first update with attack 0 (level 1.0):
    // 0.5 (envelope amount) x 2.25 x the volume curve.
    struct Case {
        float volume;
        float curve;
    };
    const Case cases[] = {
        {10.0f / 128.0f, 1.0f - 0.00833f * 117.0f}, // linear in steps from step 10
        {9.0f / 128.0f, 0.025390029f * 0.9f * 0.9f * 0.9f},
        {0.0f, 0.0f},
        {0.5f, 1.0f - 0.00833f * 63.0f},
    };
    for (const Case& c : cases) {
        auto rig = std::make_unique<VoiceRig>();
        rig->manualTurns = true;
        rig->set(pid::SoundVolume, c.volume);
        rig->set(pid::SoloOsc, 2.0f);
        rig->set(pid::NoiseVolume, 0.5f);
        rig->alloc().doOnsetVoice(60, -1, 1.0f, rig->now(), 0);
        rig->turn(0);
        rig->block();
        const tul::SynthVoice& p = rig->sv[0];
        EXPECT_FLOAT_EQ(static_cast<float>(p.ampSmoother.input), 0.5f * 2.25f * c.curve) << c.volume;
        EXPECT_NEAR(p.ampSmoother.y1, p.ampSmoother.input, 1e-9); // a zero attack starts at its level
        // "SoloOsc" 2: oscillator 1 and the noise silent, oscillator 2 as set.
        EXPECT_EQ(p.osc1.volume, 0);
        EXPECT_EQ(p.osc2.volume, 4);
        EXPECT_EQ(p.noise.level, 0);
    }
}

TEST(SynthVoice, StartPositionIsRandomOnlyBelowOneStep) {
    // The phase after a note's first block, minus that block's 16 steps.
    const auto startIndices = [](float start) {
        auto rig = std::make_unique<VoiceRig>();
        rig->manualTurns = true;
        rig->set(pid::Osc1Startwample, start);
        std::vector<unsigned> starts;
        for (int n = 0; n < 6; ++n) {
            rig->alloc().doOnsetVoice(60, -1, 1.0f, rig->now(), 0);
            const int v = rig->alloc().lastAllocated;
            rig->turn(v, 0);
            rig->block();
            const tul::SynthVoice& p = rig->sv[v];
            starts.push_back((p.osc1.phase - 16u * static_cast<std::uint32_t>(p.osc1.phaseIncrement)) >> 14);
            rig->alloc().doReleaseVoice(60, 0.0f, rig->now());
        }
        return starts;
    };
    for (unsigned s : startIndices(40.0f / 128.0f))
        EXPECT_EQ(s, 40u);
    const std::vector<unsigned> random = startIndices(0.5f / 128.0f);
    int distinct = 0;
    for (size_t i = 1; i < random.size(); ++i)
        distinct += random[i] != random[0];
    EXPECT_GT(distinct, 0);
    for (unsigned s : random)
        EXPECT_LT(s, 128u);
}

TEST(SynthVoice, FingeredGlideOnlyFromASoundingNote) {
    // Voice 0 plays 48 and settles; voice 1 then starts 60 with "Fingered
    // Portamento" at a slow rate.
    const auto glideStart = [](bool firstStillSounds) {
        auto rig = std::make_unique<VoiceRig>();
        rig->set(pid::GlideType, 6.0f);
        rig->set(pid::GlideRate, 0.5f);
        rig->set(pid::AmpEnvRelease, 0.0f); // ends at its release update
        rig->alloc().doOnsetVoice(48, -1, 1.0f, rig->now(), 0);
        for (int b = 0; b < 3000; ++b)
            rig->block();
        if (!firstStillSounds) {
            rig->alloc().doReleaseVoice(48, 0.0f, rig->now());
            for (int b = 0; b < 3000; ++b)
                rig->block();
            EXPECT_EQ(rig->voice(0).state.load(), tul::kVoiceIdle);
        }
        rig->alloc().doOnsetVoice(60, 48, 1.0f, rig->now(), 0);
        rig->manualTurns = true;
        rig->turn(1, 0);
        rig->block();
        EXPECT_EQ(rig->st->lastOnsetVoice, 1);
        return rig->sv[1].osc1.glidePitch >> 16; // 1/256 semitone
    };
    const int fromSounding = glideStart(true);
    EXPECT_GT(fromSounding, 48 * 256);
    EXPECT_LT(fromSounding, 60 * 256);      // one update on its way up
    EXPECT_EQ(glideStart(false), 60 * 256); // no glide after the note ended
}

TEST(SynthVoice, OutOfRangeParametersKeepTheOutputFinite) {
    const float bad[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 3.0f, -1.0f};
    for (float value : bad) {
        auto rig = std::make_unique<VoiceRig>();
        for (int p = 0; p <= pid::SoloOsc; ++p)
            rig->set(p, value);
        rig->timbre().smoothedPitchBend = value;
        rig->timbre().controllerTable[18] = value;
        rig->alloc().doOnsetVoice(60, 200, value, rig->now(), 0);
        rig->alloc().doOnsetVoice(-5, -1, 1.0f, rig->now(), 0);
        for (int b = 0; b < 1500; ++b) {
            rig->block();
            for (int n = 0; n < 2; ++n)
                ASSERT_TRUE(blockIsFinite(rig->voice(n))) << value << " block " << b;
        }
        rig->alloc().releaseAllVoices(rig->now());
        for (int b = 0; b < 1500; ++b)
            rig->block();
        for (int n = 0; n < 2; ++n)
            ASSERT_TRUE(blockIsFinite(rig->voice(n))) << value;
    }
}
