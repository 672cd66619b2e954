// The LFO: shapes, symmetry, rates and the clocked rate.
#include "synth/dsptables.h"
#include "synth/lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Output of a shape at a given phase, without advancing.
std::int16_t at(int shape, std::uint16_t phase, float symmetry = 0.5f) {
    dsp::SV1Lfo l;
    l.shape = shape;
    l.symmetry = symmetry;
    l.phase = phase;
    l.calc(0, 0, 0);
    return l.output;
}

} // namespace

TEST(Lfo, ShapesAtKeyPhases) {
    // Symmetry 0.5: h = 32767, the shaped phase is L = phase x 32768 / 32767
    // in the first half.
    struct Case {
        int shape;
        std::uint16_t phase;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {dsp::kLfoSine, 0, 0},
        {dsp::kLfoSine, 32, 100},        // halfway to SINTABLE[1] = 201
        {dsp::kLfoSine, 16383, 32766},   // L = 16383: entry 255 + (1 x 63 >> 6)
        {dsp::kLfoSine, 16384, 32767},   // L = 16384: entry 256
        {dsp::kLfoSine, 32767, 0},       // L = 32768: entry 512
        {dsp::kLfoSine, 49151, -32767},  // L = 49152: entry 768
        {dsp::kLfoTriangle, 0, -32766},
        {dsp::kLfoTriangle, 32767, 32767}, // the peak, L = 32768, limited
        {dsp::kLfoTriangle, 49151, 4},   // L = 49151.5 -> 49151: 2 x 16385 - 32766
        {dsp::kLfoPulse, 32766, 32767},
        {dsp::kLfoPulse, 32767, -32768},
        {dsp::kLfoPulse, 65535, -32768},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(at(c.shape, c.phase), c.expected) << c.shape << " at " << c.phase;
}

TEST(Lfo, SymmetryMovesTheHalfCyclePoint) {
    // 0.25: the half-cycle point comes after a quarter of the phase range.
    EXPECT_EQ(at(dsp::kLfoPulse, 16382, 0.25f), 32767);
    EXPECT_EQ(at(dsp::kLfoPulse, 16383, 0.25f), -32768);
    EXPECT_EQ(at(dsp::kLfoTriangle, 16383, 0.25f), 32767);
    // 0.5 gives a plain cycle: the half-cycle point at half the range.
    EXPECT_EQ(at(dsp::kLfoPulse, 32766, 0.5f), 32767);
    EXPECT_EQ(at(dsp::kLfoPulse, 32767, 0.5f), -32768);
    // The extremes stay defined: symmetry 0 puts the point at phase 1, 1 at 65535.
    EXPECT_EQ(at(dsp::kLfoPulse, 0, 0.0f), 32767);
    EXPECT_EQ(at(dsp::kLfoPulse, 1, 0.0f), -32768);
    EXPECT_EQ(at(dsp::kLfoPulse, 65534, 1.0f), 32767);
    EXPECT_EQ(at(dsp::kLfoPulse, 65535, 1.0f), -32768);
    EXPECT_EQ(at(dsp::kLfoPulse, 40000, std::nanf("")), -32768);
}

TEST(Lfo, RateHumanizeAndSteps) {
    dsp::SV1Lfo l;
    l.rate = 1.0f;
    l.calc(3, 0, 0); // 8128 per step
    EXPECT_EQ(l.phase, 3 * 8128);
    l.phase = 0;
    l.humanize = 7.0f;
    l.calc(1, 255, 0); // (255 x 4 x 7 + 8128) x 1 is limited to 8191
    EXPECT_EQ(l.phase, 8191);
    l.phase = 0;
    l.rate = 0.5f;
    l.humanize = 2.0f;
    l.calc(2, 10, 0); // (80 + 8128) x 0.5 = 4104 per step
    EXPECT_EQ(l.phase, 8208);
    l.calc(10, 0, 0); // 16-bit wrap: 8208 + 40640
    EXPECT_EQ(l.phase, (8208 + 10 * 4064) & 0xFFFF);
    l.restart = 1; // a restart does not advance
    l.calc(5, 0, 0);
    EXPECT_EQ(l.phase, (8208 + 10 * 4064) & 0xFFFF);
    EXPECT_EQ(l.restart, 0);
}

TEST(Lfo, NonFiniteOrNegativeRateDoesNotAdvance) {
    const float rates[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(), -0.5f};
    for (float r : rates) {
        dsp::SV1Lfo l;
        l.phase = 1234;
        l.rate = r;
        l.calc(4, 17, 0);
        EXPECT_EQ(l.phase, 1234) << r;
    }
}

TEST(Lfo, SampleAndHoldDrawsAtTheHalfCycleAndAtRestart) {
    dsp::SV1Lfo l;
    l.shape = dsp::kLfoSampleHold;
    l.restart = 1;
    l.calc(1, 0, 0x40);
    EXPECT_EQ(l.output, 0x4000); // restart draws
    l.rate = 0.25f;              // 2032 per step
    int changes = 0;
    std::int16_t last = l.output;
    unsigned char byte = 1;
    for (int i = 0; i < 200; ++i) {
        const std::uint16_t before = l.phase;
        l.calc(1, 0, byte++);
        const bool crossed = before < 32767 && l.phase >= 32767;
        if (l.output != last) {
            ++changes;
            EXPECT_TRUE(crossed) << i;
            EXPECT_EQ(l.output, static_cast<std::int16_t>((byte - 1) * 256));
        } else if (crossed) {
            EXPECT_EQ(l.output, static_cast<std::int16_t>((byte - 1) * 256)); // drew the same value
        }
        last = l.output;
    }
    EXPECT_EQ(changes, 200 * 2032 / 65536); // once per cycle
    l.calc(0, 0, 0xC0);                     // no crossing, no draw
    EXPECT_EQ(l.output, last);
}

TEST(Lfo, RandomShapeMixesInTheRegisterProduct) {
    dsp::SV1Lfo l;
    l.shape = dsp::kLfoRandom;
    l.output = -3;
    l.phase = 1; // L = 1
    // o = 1 x (0 - (-3)) = 3; output += (3 << 9) | ((3 >> 7) & ~1) = 1536.
    l.calc(0, 0, 0);
    EXPECT_EQ(l.output, 1533);
    EXPECT_EQ(l.previousShapedPhase, 1);

    // A negative product: o = 1000 x 256 mod 65536 = 59392 = -6144 as 16 bits;
    // (o << 9) keeps no low bits, (o >> 7) & ~1 = -48.
    l.output = 0;
    l.previousShapedPhase = 0;
    l.phase = 1000; // L = 1000 x 32768 / 32767 = 1000.03 -> 1000
    l.calc(0, 1, 0);
    EXPECT_EQ(l.output, -48);
}

TEST(Lfo, PreviousShapedPhaseWrapsToSixteenBits) {
    dsp::SV1Lfo l;
    l.shape = dsp::kLfoTriangle;
    l.phase = 65535;
    l.calc(0, 0, 0);
    EXPECT_EQ(l.previousShapedPhase, static_cast<std::int16_t>(65535));
    l.shape = 99; // unknown shapes keep their output
    l.output = 77;
    l.calc(1, 0, 0);
    EXPECT_EQ(l.output, 77);
}

TEST(LfoClock, OneCyclePerRatioAtTheHostTempo) {
    // 120 BPM, ratio "1/4" (one beat): half a second is one cycle, whatever
    // the number of ticks per update.
    for (int ticks : {1, 2, 3}) {
        dsp::SV1Lfo l;
        std::uint32_t total = 0;
        const std::uint64_t samples = 625; // 2.5 ms per update
        for (int i = 0; i < 200; ++i) {
            l.rate = dsp::SV1Lfo::clockedRate(samples, 120.0, ticks, 4);
            const std::uint16_t before = l.phase;
            l.calc(ticks, 0, 0);
            total += static_cast<std::uint16_t>(l.phase - before);
        }
        EXPECT_NEAR(static_cast<double>(total), 65536.0, 65536.0 * 0.01) << ticks;
    }
    // "1/1" is four times slower than "1/4", "1/16" four times faster.
    const float quarter = dsp::SV1Lfo::clockedRate(625, 120.0, 2, 4);
    EXPECT_FLOAT_EQ(dsp::SV1Lfo::clockedRate(625, 120.0, 2, 0), quarter / 4.0f);
    EXPECT_FLOAT_EQ(dsp::SV1Lfo::clockedRate(625, 120.0, 2, 10), quarter * 4.0f);
}

TEST(LfoClock, NoTicksOrTheZeroRatioGiveNoAdvance) {
    EXPECT_EQ(dsp::SV1Lfo::clockedRate(625, 120.0, 0, 4), 0.0f);
    EXPECT_EQ(dsp::SV1Lfo::clockedRate(625, 120.0, 2, 11), 0.0f);
    EXPECT_EQ(dsp::SV1Lfo::clockedRate(625, 120.0, 2, 40), 0.0f); // limited to index 11
    EXPECT_EQ(dsp::SV1Lfo::clockedRate(625, 120.0, 2, -3), dsp::SV1Lfo::clockedRate(625, 120.0, 2, 0));
    dsp::SV1Lfo l;
    l.phase = 500;
    l.rate = dsp::SV1Lfo::clockedRate(625, 120.0, 0, 4);
    l.calc(0, 0, 0);
    EXPECT_EQ(l.phase, 500);
}
