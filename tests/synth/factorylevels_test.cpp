// The factory library's levels: every program of the six sets, played as its
// source says it is meant to be played, through the processor's output path
// at 48 kHz; and the meter that the figures come from.
#include "tools/soundsets/levels.h"
#include "tools/soundsets/soundgen.h"

#include "synth/factorydata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace soundgen;

constexpr int kRate = 48000;

std::vector<float> silence(double seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

void append(std::vector<float>& to, const std::vector<float>& x) { to.insert(to.end(), x.begin(), x.end()); }

// amplitude x sin at 441 Hz (a whole number of cycles in every 50 ms
// window) plus offset, for the given time.
std::vector<float> tone(double seconds, double amplitude, double offset = 0.0) {
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(offset + amplitude * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / kRate));
    return x;
}

TEST(ProgramLevels, FiguresOfTheSoundingPart) {
    struct Case {
        const char* what;
        std::vector<float> left;
        double rms, dc, sounding;
    };
    // A tone between silences: the silences are not part of the sound.
    std::vector<float> framed = silence(0.5);
    append(framed, tone(1.0, 0.2));
    append(framed, silence(1.0));
    // A tone whose last half second is 20 dB down: left out, as it lies more
    // than 10 dB below the mean power of the audible windows.
    std::vector<float> tail = tone(1.5, 0.2);
    append(tail, tone(0.5, 0.02));
    // A tone riding on an offset: the offset is measured over the sound only.
    std::vector<float> offset = tone(1.0, 0.1, 0.05);
    append(offset, silence(1.0));
    // Sound below -70 dBFS counts as silence.
    std::vector<float> faint = tone(1.0, 0.0001);
    const Case cases[] = {
        {"framed", framed, 0.2 / std::sqrt(2.0), 0.0, 1.0},
        {"tail", tail, 0.2 / std::sqrt(2.0), 0.0, 1.5},
        {"offset", offset, std::sqrt(0.1 * 0.1 / 2.0 + 0.05 * 0.05), 0.05, 1.0},
        {"faint", faint, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Levels l = measureLevels(c.left, c.left, kRate);
        EXPECT_TRUE(l.finite);
        EXPECT_NEAR(l.rms, c.rms, 1e-4);
        EXPECT_NEAR(l.dc, c.dc, 1e-4);
        EXPECT_NEAR(l.sounding, c.sounding, 1e-9);
    }
}

TEST(ProgramLevels, PeakAndDcOfEitherChannel) {
    std::vector<float> left = tone(1.0, 0.1);
    std::vector<float> right = tone(1.0, 0.1, -0.03);
    right[1000] = -0.9f;
    const Levels l = measureLevels(left, right, kRate);
    EXPECT_FLOAT_EQ(l.peak, 0.9f);
    EXPECT_NEAR(l.dc, 0.03, 1e-3);
    right[2000] = NAN;
    EXPECT_FALSE(measureLevels(left, right, kRate).finite);
}

class FactoryLevels : public ::testing::TestWithParam<int> {};

// Every program, played as its source says, stays below the ceiling, lies
// within its tolerance of the library's RMS target and carries no DC offset.
TEST_P(FactoryLevels, EveryProgramPlayedAsMeant) {
    const int s = GetParam();
    const SoundSet set = buildSet(readSource(std::string(SV1_SOURCE_DIR) + "/tools/soundsets", s));
    ASSERT_EQ(set.programPlays.size(), 64u);
    for (int p = 0; p < 64; ++p) {
        SCOPED_TRACE(std::to_string(s) + ":" + std::to_string(p) + " " + set.programNames[p]);
        const Play& play = set.programPlays[p];
        const Levels l = measureProgram(tul::FactorySyx[s], static_cast<std::size_t>(tul::FactorySyxSize[s]), p, play);
        ASSERT_TRUE(l.finite);
        EXPECT_LE(toDb(l.peak), kPeakCeilingDb);
        EXPECT_NEAR(toDb(l.rms), kTargetRmsDb, rmsTolerance(play));
        EXPECT_LE(l.dc, kMaxDcOffset);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, FactoryLevels, ::testing::Range(0, 6));

// How each program is played comes from its source: its own Play line or
// its patch's.
TEST(ProgramLevels, PlayStylesComeFromTheSources) {
    struct Case {
        int set;
        const char* name;
        PlayStyle style;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {0, "First Light", PlayStyle::Chord, {60, 64, 67, 72}}, // its own line
        {0, "Round Bass", PlayStyle::Note, {48}},               // its patch's, with a key
        {2, "Classic Lead", PlayStyle::Note, {60}},             // its patch's
        {4, "Storm Lead", PlayStyle::Note, {60}},               // its own, over its patch's chord
        {5, "Ocean Waves", PlayStyle::Background, {60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundSet set = buildSet(readSource(std::string(SV1_SOURCE_DIR) + "/tools/soundsets", c.set));
        int found = -1;
        for (int p = 0; p < 64; ++p)
            if (set.programNames[p] == c.name)
                found = p;
        ASSERT_GE(found, 0);
        EXPECT_EQ(set.programPlays[found].style, c.style);
        EXPECT_EQ(playedKeys(set.programPlays[found]), c.keys);
    }
}

} // namespace
