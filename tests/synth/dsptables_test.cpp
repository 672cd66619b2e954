// The transcribed tables of the voice model: lengths, ends, spot values and
// the rules they follow.
#include "synth/dsptables.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

// EXPONTAB[k] is floor(31834.5 x 2^((k - 255) / 24)), so 24 entries make an octave; k = 0 gives
// 31834.5 x 2^-10.625, about 20.16, floored to 20, which matches the head listed here.
TEST(DspTables, ExpontabFollowsItsFormulaAndDoublesPerOctave) {
    ASSERT_EQ(std::size(dsp::EXPONTAB), 256u);
    const int head[8] = {20, 20, 21, 21, 22, 23, 23, 24};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(dsp::EXPONTAB[k], head[k]) << k;
    EXPECT_EQ(dsp::EXPONTAB[255], 31834);
    EXPECT_EQ(dsp::kExpontabTop, 32767);
    for (int k = 0; k < 256; ++k) {
        // Long double keeps the rounding of the reference away from the floors; k = 231 gives
        // exactly 15917.25, floored to 15917.
        const long double v = 31834.5L * std::pow(2.0L, (k - 255) / 24.0L);
        EXPECT_EQ(dsp::EXPONTAB[k], static_cast<int>(std::floor(v))) << k;
        if (k + 24 < 256) { // twice, up to the floor of the smaller entry
            // The tolerance of 1 is needed because both entries are floored: 2 x floor(x) can fall
            // one below floor(2x).
            EXPECT_NEAR(dsp::EXPONTAB[k + 24], 2 * dsp::EXPONTAB[k], 1) << k;
        }
    }
}

TEST(DspTables, TuneCorrectionRaisesOnlyPitchClassSix) {
    ASSERT_EQ(std::size(dsp::TUNECOR), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(dsp::TUNECOR[i], i == 6 ? 8 : 0) << i;
}

TEST(DspTables, RateTableRunsFromFastestToSlowest) {
    ASSERT_EQ(std::size(dsp::TIMT), 128u);
    EXPECT_EQ(dsp::TIMT[0], 32767);
    EXPECT_EQ(dsp::TIMT[1], 32767);
    EXPECT_EQ(dsp::TIMT[2], 30500);
    EXPECT_EQ(dsp::TIMT[31], 4100);
    EXPECT_EQ(dsp::TIMT[63], 445);
    EXPECT_EQ(dsp::TIMT[64], 415);
    EXPECT_EQ(dsp::TIMT[100], 34);
    EXPECT_EQ(dsp::TIMT[127], 5);
    // Non-increasing rather than strictly falling, since entries 0 and 1 are both 32767.
    for (int i = 1; i < 128; ++i)
        EXPECT_LE(dsp::TIMT[i], dsp::TIMT[i - 1]) << i;

    // The results are consistent with truncating x times 127: 0.5 gives 63.5, which becomes 63.
    // Values above 1 are clamped to 127, and negative values and NaN fall to 0.
    EXPECT_EQ(dsp::timtIndex(0.0f), 0);
    EXPECT_EQ(dsp::timtIndex(0.5f), 63);
    EXPECT_EQ(dsp::timtIndex(1.0f), 127);
    EXPECT_EQ(dsp::timtIndex(7.0f), 127);
    EXPECT_EQ(dsp::timtIndex(-1.0f), 0);
    EXPECT_EQ(dsp::timtIndex(std::nanf("")), 0);
}

TEST(DspTables, AmountCurveIsSignedSquareExceptFourEntries) {
    ASSERT_EQ(std::size(dsp::MEXTAB), 128u);
    EXPECT_EQ(dsp::MEXTAB[0], -32767);
    EXPECT_EQ(dsp::MEXTAB[5], -27848);
    EXPECT_EQ(dsp::MEXTAB[6], -29912); // the dip
    EXPECT_EQ(dsp::MEXTAB[7], -25992);
    EXPECT_EQ(dsp::MEXTAB[64], 0);
    EXPECT_EQ(dsp::MEXTAB[126], 31000);
    EXPECT_EQ(dsp::MEXTAB[127], 32767);
    // The curve is 8 x (i - 64)^2, negated below 64: i = 5 gives 8 x 59^2 = 27848. Entries 0, 6,
    // 126 and 127 depart from it; entry 0 would be 32768, one past the 16-bit limit.
    for (int i = 1; i < 126; ++i) {
        if (i == 6)
            continue;
        const int sq = 8 * (i - 64) * (i - 64);
        EXPECT_EQ(dsp::MEXTAB[i], i < 64 ? -sq : sq) << i;
    }
}

TEST(DspTables, SineTableTruncatesTowardsZero) {
    ASSERT_EQ(std::size(dsp::SINTABLE_SV1), 1024u);
    EXPECT_EQ(dsp::SINTABLE_SV1[0], 0);
    EXPECT_EQ(dsp::SINTABLE_SV1[1], 201);
    EXPECT_EQ(dsp::SINTABLE_SV1[256], 32767);
    EXPECT_EQ(dsp::SINTABLE_SV1[512], 0);
    EXPECT_EQ(dsp::SINTABLE_SV1[768], -32767);
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(dsp::SINTABLE_SV1[i], static_cast<int>(32767.0 * std::sin(2.0 * M_PI * i / 1024.0))) << i;
}

TEST(DspTables, OctaveScaleIsPowersOfTwo) {
    ASSERT_EQ(std::size(dsp::sOctscale), 26u);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(dsp::sOctscale[i], std::ldexp(1.0f, i - 1)) << i;
}

TEST(DspTables, JitterDistributionKeepsItsGivenEntriesAndRises) {
    ASSERT_EQ(std::size(dsp::JITTER_CUM_DISTR), 300u);
    const int head[9] = {3055, 3707, 5690, 7374, 7852, 11095, 11179, 14572, 14864};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(dsp::JITTER_CUM_DISTR[i], head[i]) << i;
    EXPECT_EQ(dsp::JITTER_CUM_DISTR[299], 32841);
    // A cumulative table must never fall; equal neighbours are allowed.
    for (int i = 1; i < 300; ++i)
        EXPECT_LE(dsp::JITTER_CUM_DISTR[i - 1], dsp::JITTER_CUM_DISTR[i]) << i;
    // The authored part continues the head without a jump and leaves some
    // probability for the longest periods.
    EXPECT_LT(dsp::JITTER_CUM_DISTR[9] - dsp::JITTER_CUM_DISTR[8], 2000);
    EXPECT_LT(dsp::JITTER_CUM_DISTR[298], 32841);
}

TEST(DspTables, ConverterCurveEnds) {
    // The array is sized by kConverterSize, which buildConverterCurve fills. The curve starts at
    // exactly -1, crosses zero at the middle index and ends near 0.8135, rising strictly
    // throughout.
    float curve[dsp::kConverterSize];
    dsp::buildConverterCurve(curve);
    EXPECT_EQ(curve[0], -1.0f);
    EXPECT_NEAR(curve[512], 0.0f, 1e-6f);
    EXPECT_NEAR(curve[1023], 0.8135f, 1e-4f);
    for (int i = 1; i < dsp::kConverterSize; ++i)
        EXPECT_GT(curve[i], curve[i - 1]) << i;
}

TEST(DspTables, SyncRatiosAreBeatsPerCycle) {
    // Exact equality is used, so each ratio must be stored as the quotient written here; the last
    // of the twelve is 0.
    const double expected[12] = {4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 2.0 / 3.0, 0.5, 0.375, 1.0 / 3.0, 0.25, 0.0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(tul::Synth::SyncRatios[i], expected[i]) << i;
}
