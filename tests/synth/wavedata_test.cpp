// The instrument's authored data: the generator reproduces the committed
// sources, and the data keeps every constraint the wave memory relies on.
#include "synth/synthdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads a whole file as bytes; a file that cannot be opened yields an empty string rather than an
// error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Harmonic magnitudes 0-63 of a factory wave's full 128-sample cycle.
std::vector<double> spectrum(int wave) {
    // Only the first half-cycle (64 bytes) is stored; the second half is built as its negated
    // mirror, so x[127 - k] == -x[k]. The +0.5 centres the unsigned bytes on 127.5, so the cycle
    // has no DC offset: w[0] = 131 gives x[0] = 3.5 and x[127] = -3.5.
    const std::uint8_t* w = dsp::WAVE_SAMPLES[wave];
    double x[128];
    for (int k = 0; k < 64; ++k) {
        x[k] = w[k] - 128 + 0.5;
        x[127 - k] = 127 - w[k] + 0.5;
    }
    std::vector<double> mag(64);
    // A direct DFT over bins 0-63; dividing by 64 (half of 128) makes a sinusoid of amplitude A
    // read as A in its own bin.
    for (int n = 0; n < 64; ++n) {
        std::complex<double> sum = 0;
        for (int k = 0; k < 128; ++k)
            sum += x[k] * std::polar(1.0, -2.0 * M_PI * n * k / 128.0);
        mag[n] = std::abs(sum) / 64.0;
    }
    return mag;
}

// Amplitude-weighted mean harmonic number, skipping the DC bin 0; equal magnitudes at harmonics 1
// and 3 alone give 2.
double centroid(int wave) {
    const auto s = spectrum(wave);
    double num = 0, den = 0;
    for (int n = 1; n < 64; ++n) {
        num += n * s[n];
        den += s[n];
    }
    return num / den;
}

// Because the comparison is strict, a tie keeps the lower harmonic; from must be below 64.
int strongestAbove(int wave, int from) {
    const auto s = spectrum(wave);
    int best = from;
    for (int n = from; n < 64; ++n)
        if (s[n] > s[best])
            best = n;
    return best;
}

// Ids 0-245 are waves 0-245, and ids 368-421 are waves 246-299 (368 → 246, 421 → 299). waveOfId
// assumes the id already passed isFactoryId.
bool isFactoryId(std::uint16_t id) { return id <= 245 || (id >= 368 && id <= 421); }
int waveOfId(std::uint16_t id) { return id <= 245 ? id : id - 122; }

} // namespace

TEST(WaveData, GeneratorReproducesCommittedSources) {
    // mkdtemp rewrites the XXXXXX in place, so dir holds the real directory afterwards; paths are
    // single-quoted for the shell.
    char dir[] = "/tmp/sv1-wavegen-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string cmd = std::string("'") + SV1WAVEGEN_PATH + "' " + dir;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name : {"factorywaves.cpp", "controltables.cpp", "generatordata.cpp", "defaulttunings.cpp"}) {
        const std::string generated = readFile(std::string(dir) + "/" + name);
        const std::string committed = readFile(std::string(SV1_SOURCE_DIR) + "/synth/data/" + name);
        // Needed because readFile returns an empty string for a missing file, and two missing
        // files would otherwise compare equal.
        EXPECT_FALSE(generated.empty()) << name;
        EXPECT_TRUE(generated == committed) << name << " differs from the generator's output";
    }
    // Reached only if both ASSERTs above passed; the loop uses EXPECT, so a mismatch still cleans
    // up.
    std::system((std::string("rm -rf '") + dir + "'").c_str());
}

TEST(WaveData, SineIsWave101) {
    // The stored half-cycle rises monotonically to 245 at index 31 and mirrors about 31.5.
    // Together with the negated second half in spectrum, this gives a pure sine, so every harmonic
    // from 2 up must stay under 1% of the fundamental.
    const std::uint8_t* s = dsp::WAVE_SAMPLES[101];
    EXPECT_EQ(s[0], 131);
    EXPECT_EQ(s[31], 245);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(s[i], s[63 - i]) << i;
        if (i > 0) {
            EXPECT_GE(s[i], s[i - 1]) << i;
        }
    }
    EXPECT_EQ(*std::max_element(s, s + 64), 245);
    const auto mag = spectrum(101);
    for (int n = 2; n < 64; ++n)
        EXPECT_LT(mag[n], 0.01 * mag[1]) << n;
}

TEST(WaveData, ControlTableRows) {
    EXPECT_EQ(dsp::WAVE_IDS[0][0], 101);
    // Each row has 61 positions; both ends must be filled, gaps may hold kEmptyWaveId, and every
    // filled id must be a factory id.
    for (int r = 0; r < dsp::kNumFactoryControlTables; ++r) {
        EXPECT_NE(dsp::WAVE_IDS[r][0], dsp::kEmptyWaveId) << "row " << r;
        EXPECT_NE(dsp::WAVE_IDS[r][60], dsp::kEmptyWaveId) << "row " << r;
        for (int w = 0; w < 61; ++w) {
            const std::uint16_t id = dsp::WAVE_IDS[r][w];
            EXPECT_TRUE(id == dsp::kEmptyWaveId || isFactoryId(id)) << "row " << r << " position " << w << " id " << id;
        }
    }
}

TEST(WaveData, SweepTablesWalkTheirFamilyUpwards) {
    struct Case {
        int table;
        int first, last; // wave numbers of the family
    };
    const Case cases[] = {
        {3, 16, 31},    // SqrSweep
        {5, 32, 47},    // PulSweep
        {6, 0, 15},     // SawSweep
        {10, 80, 95},   // Reso 3HP
        {14, 176, 187}, // OrganSyn
        {16, 128, 143}, // Formant1
        {19, 246, 261}, // Electr.P
        {21, 48, 63},   // Strong H
        {22, 188, 199}, // PercOrgn
        {26, 144, 151}, // Formant2
        {80, 112, 127}, // MaleVoic
    };
    for (const Case& c : cases) {
        // Table numbers from 76 up sit 48 rows lower: table 80 reads row 32.
        const int row = c.table < 76 ? c.table : c.table - 48;
        // Starting at -1 lets the first filled wave pass the strictly-increasing check; empty
        // slots are skipped, and the family's first and last waves must sit at positions 0 and 60.
        int last = -1;
        for (int w = 0; w < 61; ++w) {
            const std::uint16_t id = dsp::WAVE_IDS[row][w];
            if (id == dsp::kEmptyWaveId)
                continue;
            const int wave = waveOfId(id);
            EXPECT_GE(wave, c.first) << dsp::SV1WavetableNames[c.table];
            EXPECT_LE(wave, c.last) << dsp::SV1WavetableNames[c.table];
            EXPECT_GT(wave, last) << dsp::SV1WavetableNames[c.table];
            last = wave;
        }
        EXPECT_EQ(waveOfId(dsp::WAVE_IDS[row][0]), c.first) << dsp::SV1WavetableNames[c.table];
        EXPECT_EQ(waveOfId(dsp::WAVE_IDS[row][60]), c.last) << dsp::SV1WavetableNames[c.table];
    }
}

TEST(WaveData, FamiliesChangeBrightnessStepByStep) {
    struct Case {
        const char* family;
        int first, last;
        int direction; // +1 brighter with each wave, -1 darker
    };
    const Case cases[] = {
        {"saw", 0, 15, 1},     {"pulse", 32, 47, 1}, {"harmonic series", 102, 111, 1}, {"clipped sine", 262, 273, 1},
        {"square", 17, 31, 1},
    };
    // Multiplying by direction lets one comparison cover both brighter and darker families; each
    // consecutive pair must strictly change centroid.
    for (const Case& c : cases)
        for (int k = c.first; k < c.last; ++k)
            EXPECT_GT(c.direction * (centroid(k + 1) - centroid(k)), 0.0) << c.family << " wave " << k;
    // The FM piano's tine fades from the strike to the tail.
    EXPECT_GT(centroid(246), centroid(254) + 1.0);
    EXPECT_GT(centroid(254), centroid(261));
}

TEST(WaveData, FamilySpectra) {
    // Squares hold no even harmonics.
    for (int k = 16; k <= 31; ++k) {
        // A 1% ceiling relative to the fundamental.
        const auto s = spectrum(k);
        for (int n = 2; n < 64; n += 2)
            ASSERT_LT(s[n], 0.01 * s[1]) << "wave " << k << " harmonic " << n;
    }
    // Strong harmonic family: the fundamental and harmonic k + 2.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(strongestAbove(48 + k, 2), k + 2);
    // Organ registrations use the drawbar harmonics only.
    for (int k = 176; k <= 199; ++k) {
        const auto s = spectrum(k);
        // The reference is the wave's largest bin, DC included, and any harmonic outside 1-6 and 8
        // must stay under 2% of it.
        const double top = *std::max_element(s.begin(), s.end());
        for (int n = 1; n < 64; ++n) {
            if (n != 1 && n != 2 && n != 3 && n != 4 && n != 5 && n != 6 && n != 8) {
                ASSERT_LT(s[n], 0.02 * top) << "wave " << k << " harmonic " << n;
            }
        }
    }
    // The formant sweep's resonance climbs.
    for (int k = 128; k < 143; ++k)
        EXPECT_LE(strongestAbove(k, 2), strongestAbove(k + 1, 2)) << k;
    // The last formant wave's peak must reach harmonic 20; before that, each wave's peak may not
    // fall below the previous one's.
    EXPECT_GE(strongestAbove(143, 2), 20);
    // Vowels: /a/ has its first formant near harmonic 6.6 of 110 Hz, /i/
    // near 2.5 and its second near 21.
    EXPECT_TRUE(strongestAbove(112, 2) == 6 || strongestAbove(112, 2) == 7);
    EXPECT_TRUE(strongestAbove(120, 2) == 2 || strongestAbove(120, 2) == 3);
    // Searching from 12 skips the first formant, so the second peak must land on harmonics 19-23.
    EXPECT_NEAR(strongestAbove(120, 12), 21, 2);
    // The saw pair ends as a saw an octave up: odd harmonics gone.
    const auto pair = spectrum(299);
    // Odd harmonics are measured against harmonic 2, the new fundamental.
    for (int n = 1; n < 64; n += 2)
        EXPECT_LT(pair[n], 0.03 * pair[2]) << n;
}

TEST(WaveData, GeneratorConstants) {
    const int falling[64] = {50, 50, 50, 50, 50, 50, 50, 49, 49, 49, 49, 48, 48, 48, 47, 47, 47, 46, 46, 45, 45, 44,
                             43, 43, 42, 41, 41, 40, 39, 38, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25,
                             24, 23, 22, 21, 19, 18, 17, 16, 15, 14, 12, 11, 10, 9,  7,  6,  5,  4,  2,  1};
    // SPWTSIN entries 61-124 must equal the falling list in order.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(dsp::SPWTSIN[61 + i], falling[i]) << 61 + i;
    // SPSIN23 entries 92-183 must negate entries 0-91.
    for (int i = 0; i < 92; ++i)
        EXPECT_EQ(dsp::SPSIN23[92 + i], -dsp::SPSIN23[i]);

    // clang-format off
    const std::uint8_t rows1[3][9] = {{0, 0, 11, 2, 24, 2, 90, 0, 0},
                                      {12, 8, 6, 8, 56, 3, 84, 4, 5},
                                      {36, 8, 13, 4, 41, 8, 79, 10, 9}};
    const std::uint8_t rows2[3][9] = {{0, 1, 7, 8, 41, 8, 82, 0, 0},
                                      {24, 2, 7, 4, 64, 3, 86, 5, 5},
                                      {60, 1, 8, 8, 73, 8, 101, 0, 0}};
    // clang-format on
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 8; ++i) {
            // Column 0 of each literal row is the table row checked, and the other eight are its
            // expected bytes: SPARAM1[12] must be {8, 6, 8, 56, 3, 84, 4, 5}.
            EXPECT_EQ(dsp::SPARAM1[rows1[k][0]][i], rows1[k][i + 1]) << "SPARAM1 row " << int(rows1[k][0]);
            EXPECT_EQ(dsp::SPARAM2[rows2[k][0]][i], rows2[k][i + 1]) << "SPARAM2 row " << int(rows2[k][0]);
        }

    for (int i = 0; i < 1024; ++i) {
        const double v = 32767.0 * std::sin(2.0 * M_PI * i / 1024.0);
        // Indices where v lies within 1e-6 of an integer are skipped, since rounding error could
        // tip the truncation either way. That excludes 256 and 768, where v is ±32767, so those
        // two peaks are checked exactly afterwards.
        if (std::fabs(v - std::round(v)) > 1e-6) { // clear of a rounding boundary
            ASSERT_EQ(dsp::SINTABLE_SV1[i], static_cast<int>(std::trunc(v))) << i;
        }
    }
    EXPECT_EQ(dsp::SINTABLE_SV1[256], 32767);
    EXPECT_EQ(dsp::SINTABLE_SV1[768], -32767);
}
