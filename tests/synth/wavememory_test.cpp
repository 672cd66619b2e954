// Construction of the sound data and the wavetable generators.
#include "synth/synthdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using dsp::SV1Wavetable;
using Wave = std::vector<int>;

// Returns a freshly constructed sound data object on the heap, so a test that writes to the
// wavetable gets its own copy and never disturbs the shared one.
std::unique_ptr<tul::SynthData> makeData() { return std::make_unique<tul::SynthData>(); }

const tul::SynthData& built() {
    // Built once, on the first call, and then shared by every read-only test, so the cost of
    // generating all the tables is paid a single time.
    static const auto data = makeData();
    return *data;
}

// Collects the 64 samples of one table position through sample(), so whole waves can be compared
// with a single assertion.
Wave waveAt(const SV1Wavetable& m, int table, int pos) {
    Wave w(64);
    for (int i = 0; i < 64; ++i)
        w[i] = m.sample(table, pos, i);
    return w;
}

// Copies exactly 64 bytes from p, widened to int, so raw sample arrays compare directly against
// waveAt results.
Wave bytes(const std::uint8_t* p) { return Wave(p, p + 64); }

Wave average(const Wave& a, const Wave& b) {
    Wave r(64);
    for (int i = 0; i < 64; ++i)
        r[i] = (a[i] + b[i]) >> 1;
    return r;
}

Wave filled(int v) { return Wave(64, v); }

// Reference noise steps: shift left one bit and keep 16 bits. A xors in 0x2B when bit 14 was set,
// and B xors in 0x8125 when bit 14 was clear.
std::uint16_t refStepA(std::uint16_t x) { return static_cast<std::uint16_t>((x << 1) ^ ((x & 0x4000) ? 0x2B : 0)); }
std::uint16_t refStepB(std::uint16_t x) { return static_cast<std::uint16_t>((x << 1) ^ ((x & 0x4000) ? 0 : 0x8125)); }

// Everything the generators may touch, field by field (the struct has padding).
bool sameMemory(const SV1Wavetable& a, const SV1Wavetable& b) {
    // The noise states are compared directly and the arrays byte for byte, so any generator that
    // writes anything at all is caught.
    return a.noiseA == b.noiseA && a.noiseB == b.noiseB &&
           std::memcmp(a.waveData, b.waveData, sizeof a.waveData) == 0 &&
           std::memcmp(a.present, b.present, sizeof a.present) == 0 &&
           std::memcmp(a.userControlTables, b.userControlTables, sizeof a.userControlTables) == 0 &&
           std::memcmp(a.dirty, b.dirty, sizeof a.dirty) == 0 &&
           std::memcmp(a.userWaves, b.userWaves, sizeof a.userWaves) == 0;
}

// A sound data object with user tables that are empty except where a test
// writes; user waves 0 and 1 are all 0 and all 255.
struct UserTables : ::testing::Test {
    // data must be declared before m, because m binds to data's wavetable during member
    // initialisation.
    std::unique_ptr<tul::SynthData> data = makeData();
    SV1Wavetable& m = data->wavetable;
    void SetUp() override {
        // Marks every control-table entry empty, so only the positions a test sets are defined.
        for (auto& table : m.userControlTables)
            for (auto& id : table)
                id = dsp::kEmptyWaveId;
        // As WaveIdsNameTheirWaves shows, ids 246 and 247 name these two user waves.
        std::memset(m.userWaves[0], 0, 64);
        std::memset(m.userWaves[1], 255, 64);
    }
    // Takes a table number counted from kFirstUserTable rather than an index into
    // userControlTables.
    std::uint16_t* ids(int table) { return m.userControlTables[table - dsp::kFirstUserTable]; }
};

} // namespace

TEST(WaveMemoryConstruction, PresentFlagsAndEmptyUserData) {
    const SV1Wavetable& m = built().wavetable;
    for (int t = 0; t < dsp::kNumWavetables; ++t) {
        for (int w = 0; w < dsp::kTablePositions; ++w) {
            bool expected = true;
            // User tables 32–55 and tables 74 and 75 start with no position present. Table 70
            // lacks only position 0, which matches the sv1tool present output.
            if ((t >= 32 && t <= 55) || t == 74 || t == 75)
                expected = false;
            if (t == 70 && w == 0)
                expected = false;
            ASSERT_EQ(m.isPresent(t, w), expected) << "table " << t << " position " << w;
        }
    }
    // With no position present, user tables read back as silence.
    for (int t = 32; t <= 55; ++t)
        for (int w = 0; w < 61; ++w)
            ASSERT_EQ(waveAt(m, t, w), filled(0)) << t;
    // Construction leaves control ids at 0, not kEmptyWaveId, which is why the fixture overwrites
    // them.
    for (const auto& table : m.userControlTables)
        for (auto id : table)
            ASSERT_EQ(id, 0);
    for (const auto& wave : m.userWaves)
        ASSERT_EQ(bytes(wave), filled(0));
    for (auto d : m.dirty)
        EXPECT_EQ(d, 0);
    // -1 means no factory bank has been loaded.
    EXPECT_EQ(built().loadedFactoryBank, -1);
    EXPECT_EQ(built().multiCount, 0);
}

TEST(WaveMemoryConstruction, DefaultTuningAndVelocityTables) {
    const tul::SynthData& d = built();
    for (int t = 0; t < 4; ++t) {
        double last = -1.0;
        for (int k = 0; k < 128; ++k) {
            const auto e = d.userTunings[t][k];
            ASSERT_LE(e.note, 127);
            ASSERT_LE(e.fine, 127);
            // Pitch in semitones, with fine 64 meaning no offset and one fine step being 1/64
            // semitone. Across keys the pitch must never fall.
            const double pitch = e.note + (e.fine - 64) / 64.0;
            EXPECT_GE(pitch, last) << "table " << t + 1 << " key " << k;
            last = pitch;
            // Velocity tables are the identity mapping.
            EXPECT_EQ(d.userVelocities[t][k], k);
        }
    }
    // Table 1: 7 steps to the octave.
    for (int k = 0; k <= 26; ++k)
        EXPECT_EQ(d.userTunings[0][k].note, 0) << k;
    EXPECT_EQ(d.userTunings[0][27].note, 2);
    EXPECT_EQ(d.userTunings[0][27].fine, 64);
    EXPECT_EQ(d.userTunings[0][34].note, 14); // 2 + 7 x 12/7
    EXPECT_EQ(d.userTunings[0][34].fine, 64);
    // Table 2: 15 steps, key 62 at note 62, 4/5 semitone per key.
    EXPECT_EQ(d.userTunings[1][62].note, 62);
    EXPECT_EQ(d.userTunings[1][62].fine, 64);
    EXPECT_EQ(d.userTunings[1][77].note, 74); // 62 + 15 x 0.8
    EXPECT_EQ(d.userTunings[1][77].fine, 64);
    // 62.8 rounds to note 63, and the remaining -0.2 semitone is 0.2 × 64 = 12.8 steps, so fine is
    // 64 - 12.8 = 51.2, truncated to 51.
    EXPECT_EQ(d.userTunings[1][63].note, 63); // 62.8: note 63 fine 64 - 12.8
    EXPECT_EQ(d.userTunings[1][63].fine, 51);
    // Table 3: pitch 15.5 + 0.75 k, ties to the lower note.
    const int t3[3][2] = {{15, 96}, {16, 80}, {17, 64}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d.userTunings[2][k].note, t3[k][0]);
        EXPECT_EQ(d.userTunings[2][k].fine, t3[k][1]);
    }
    // Table 4: 17 steps.
    EXPECT_EQ(d.userTunings[3][60].note, 61);
    EXPECT_EQ(d.userTunings[3][60].fine, 38);
}

TEST(WaveMemoryConstruction, NoiseStatesAfterConstruction) {
    // Table 75's last row has no noise; table 73 leaves noise state B after
    // 128 steps from its seed 113.
    EXPECT_EQ(built().wavetable.noiseA, 65535);
    // Replays the reference B step 128 times from the seed and expects the constructed state to
    // match.
    std::uint16_t s = 113;
    for (int i = 0; i < 128; ++i)
        s = refStepB(s);
    EXPECT_EQ(built().wavetable.noiseB, s);
}

TEST(WaveMemoryConstruction, FormulaTablesByteForByte) {
    const SV1Wavetable& m = built().wavetable;
    // Samples 0–47 pass unchanged. From 48 on, the sample blends toward 128 in sixteenths: at 48,
    // x = 255 gives (3825 + 128 + 8) >> 4 = 247, and at 63 it is exactly 128.
    auto fade = [](int x, int i) { return i < 48 ? x : (x * (15 - (i - 48)) + 128 * (i - 47) + 8) >> 4; };
    auto sync = [&](long base, long d, bool pulse) {
        return [=](int w, int i) {
            // The step is in 16.16 fixed point and grows by d per position. Each sample is taken
            // at its centre, i × st + st/2, and keeps the integer part mod 256. With base 262144
            // at position 0, sample i is 4i + 2.
            const long st = base + d * w;
            int x = static_cast<int>(((i * st + st / 2) >> 16) % 256);
            if (pulse)
                x = x >= 128 ? 255 : 0;
            return fade(x, i);
        };
    };
    auto sinSync = [&](int base, int d) {
        return [=](int w, int i) {
            const int step = base + d * w;
            // The phase wraps at 65536 and is divided by 64, so the index stays within 0–1023.
            const int e = dsp::SINTABLE_SV1[((i * step + step / 2) % 65536) / 64];
            // (e >> 8) + 128 with an arithmetic shift
            const int high = e >= 0 ? e / 256 : -((-e + 255) / 256);
            return fade(high + 128, i);
        };
    };
    struct Case {
        int table;
        std::function<int(int, int)> rule;
    };
    // Each case gives a table and the exact byte formula for its position w and sample i. For
    // example, table 28 at position 0, sample 63: 63 × 280 >> 8 = 68, mod 64 is 4, so the sample
    // is 132.
    const std::vector<Case> cases = {
        {28, [](int w, int i) { return 128 + ((i * (280 + 32 * w)) >> 8) % 64; }},
        {29, [](int w, int i) { return i <= 63 - w ? 160 : 128; }},
        {56, sync(262144, 4369, false)},
        {57, sync(262144, 13107, false)},
        {58, sync(262144, 30583, false)},
        {59, sync(131072, 6554, true)},
        {60, sync(131072, 15292, true)},
        {61, sync(131072, 32768, true)},
        {62, sinSync(535, 64)},
        {63, sinSync(1047, 128)},
        {64, sinSync(2071, 256)},
        {65, [](int w, int i) { return i < 60 - w ? 255 : 0; }},
        {66, [](int w, int i) { return i < 60 - w ? 128 + 2 * i : 2 * (i - (60 - w)); }},
        {67,
         [](int w, int i) {
             int y = 0;
             // A running halving average over WLOAD_DATA starting at offset w, so sample i reads
             // entries w through w + i, and the highest index read is 123.
             for (int j = 0; j <= i; ++j)
                 y = (y + dsp::WLOAD_DATA[w + j]) / 2;
             return (y + 128) % 256;
         }},
        {68,
         [](int w, int i) {
             // The first w + 4 samples come from SPWTSIN starting at entry 61, wrapped to a byte.
             // The rest come from FIXEDWT_DATA shifted right by w + 4.
             return i < w + 4 ? static_cast<std::uint8_t>(dsp::SPWTSIN[61 + i]) : dsp::FIXEDWT_DATA[i - w - 4];
         }},
        {88,
         [](int w, int i) {
             // Only positions 0–2 are defined. Position 0 is a triangle peaking at 130 + 3 × 31 =
             // 223, position 1 is flat 192, position 2 is the 192 - i ramp, and every other
             // position is zero.
             switch (w) {
             case 0: return 130 + 3 * std::min(i, 63 - i);
             case 1: return 192;
             case 2: return 192 - i;
             default: return 0;
             }
         }},
    };
    // Every position 0–60 and every sample of every case is checked.
    for (const Case& c : cases)
        for (int w = 0; w < 61; ++w)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(m.sample(c.table, w, i), c.rule(w, i))
                    << "table " << c.table << " pos " << w << " sample " << i;

    // The pinned figures.
    EXPECT_EQ(m.sample(28, 0, 63), 132);
    // At position 60 the limit 60 - w is 0, so no sample qualifies as 255 and the whole wave is
    // zero.
    EXPECT_EQ(waveAt(m, 65, 60), filled(0));
}

TEST(WaveMemoryConstruction, GlassyAndSquareHpKeyframes) {
    const SV1Wavetable& m = built().wavetable;
    // Position 0 is the first 64 bytes of SINTABLE_SV1_OLD.
    EXPECT_EQ(waveAt(m, 30, 0), bytes(dsp::SINTABLE_SV1_OLD));
    Wave glassy60(64, 192);
    for (int i = 0; i < 11; ++i)
        glassy60[i] = 128;
    for (int i = 54; i < 64; ++i)
        glassy60[i] = 128;
    EXPECT_EQ(waveAt(m, 30, 60), glassy60);
    // Position 30 is the floor midpoint of the two end waves.
    EXPECT_EQ(waveAt(m, 30, 30), average(waveAt(m, 30, 0), glassy60));

    // The edge climbs to 2^32 - 1 at sample 63 and is limited to 255.
    Wave edge(64, 128);
    const int tail[15] = {129, 129, 131, 131, 135, 135, 143, 143, 159, 159, 191, 191, 255, 255, 255};
    for (int i = 0; i < 15; ++i)
        edge[49 + i] = tail[i];
    EXPECT_EQ(waveAt(m, 31, 60), edge);
    Wave mirror(64), ramp(64);
    for (int i = 0; i < 64; ++i) {
        // Reflects about 191.5, so 128 becomes 255 and 255 becomes 128.
        mirror[i] = 383 - edge[i];
        ramp[i] = 192 - i;
    }
    EXPECT_EQ(waveAt(m, 31, 0), mirror);
    EXPECT_EQ(waveAt(m, 31, 30), ramp);
    // Position 15 lies midway between positions 0 and 30.
    EXPECT_EQ(waveAt(m, 31, 15), average(mirror, ramp));
}

TEST(WaveMemoryConstruction, HeavyFuzzIsAShiftedRandomWalkOfSigns) {
    const SV1Wavetable& m = built().wavetable;
    // Independent replay of the sign walk.
    std::uint16_t st = 200;
    std::vector<int> walk = {1};
    // The walk has 124 signs: enough for the 64 samples of position 60 starting at offset 60. Each
    // sign flips when bit 14 of the state is set, checked before the state steps.
    for (int n = 1; n < 64 + 60; ++n) {
        int sign = walk.back();
        if (st & 0x4000)
            sign = -sign;
        st = refStepA(st);
        walk.push_back(sign);
    }
    // Position w reads signs w through w + 63, so each position is the previous one shifted by one
    // sample. A positive sign gives 1 and a negative one gives 255.
    for (int w = 0; w < 61; ++w)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(m.sample(69, w, i), walk[w + i] > 0 ? 1 : 255) << w << " " << i;
}

TEST(WaveMemoryConstruction, FuzzSyncRepeatsShorterPieces) {
    const SV1Wavetable& m = built().wavetable;
    EXPECT_EQ(waveAt(m, 70, 0), bytes(dsp::OKTWT_DATA));
    for (int w = 1; w < 61; ++w) {
        // The piece length shrinks by one per position: 61 samples at position 1 and 2 at position
        // 60.
        const int n = 62 - w;
        for (int i = 0; i < 64; ++i) {
            const int j = i % (2 * n);
            // One period of 2n samples is the first n bytes of OKTWT_DATA, then the same bytes
            // backwards and inverted. At position 60 this is OKT[0], OKT[1], 255 - OKT[1], 255 -
            // OKT[0], repeated.
            const int expected = j < n ? dsp::OKTWT_DATA[j] : 255 - dsp::OKTWT_DATA[2 * n - 1 - j];
            ASSERT_EQ(m.sample(70, w, i), expected) << w << " " << i;
        }
    }
}

TEST(WaveMemoryConstruction, PluckedStrings) {
    const SV1Wavetable& m = built().wavetable;
    // One seed each for tables 71–73. The last, 113, is the same seed whose 128 steps the noise
    // test checks against noiseB.
    const std::uint16_t seeds[3] = {74, 22136, 113};
    auto smooth = [](const Wave& s) {
        Wave r(64);
        for (int i = 0; i < 64; ++i) {
            // A rounded 1-6-1 kernel over eighths. Beyond each end the neighbour is the inverted
            // end sample itself.
            const int l = i == 0 ? 255 - s[0] : s[i - 1];
            const int rr = i == 63 ? 255 - s[63] : s[i + 1];
            r[i] = (l + 6 * s[i] + rr + 4) >> 3;
        }
        return r;
    };
    for (int k = 0; k < 3; ++k) {
        const int t = 71 + k;
        std::uint16_t s = seeds[k];
        Wave first(64), last(64);
        // Position 0 uses the first 64 noise bits and position 60 the next 64, with a clear bit 14
        // giving 255.
        for (int i = 0; i < 64; ++i, s = refStepB(s))
            first[i] = (s & 0x4000) ? 0 : 255;
        for (int i = 0; i < 64; ++i, s = refStepB(s))
            last[i] = (s & 0x4000) ? 0 : 255;
        EXPECT_EQ(waveAt(m, t, 0), first) << t;
        EXPECT_EQ(waveAt(m, t, 60), last) << t;
        Wave a = first, b = last;
        // Twenty-three passes from each end reach positions 23 and 37, which is 60 - 23.
        for (int step = 1; step <= 23; ++step) {
            a = smooth(a);
            b = smooth(b);
        }
        EXPECT_EQ(waveAt(m, t, 23), a) << t;
        EXPECT_EQ(waveAt(m, t, 37), b) << t;
        // The untouched middle is the construction's midpoint fill.
        EXPECT_EQ(waveAt(m, t, 30), average(a, b)) << t;
        // Position 26 is the floor bisection of 23 and 30: (23 + 30) / 2 = 26.
        EXPECT_EQ(waveAt(m, t, 26), average(a, waveAt(m, t, 30))) << t;
    }
}

TEST(WaveMemoryConstruction, PartialsTablesFollowTheirRows) {
    auto data = makeData();
    SV1Wavetable& m = data->wavetable;
    // Row 0 silent, row 1 one plain burst, row 2 a burst starting on a
    // negative entry (floor shift: -1 >> 3 is -1), row 3 with noise.
    std::uint8_t rows[61][8];
    // Each of the 61 rows, one per position, starts from the same default 8-byte pattern.
    // Individual bytes are then changed to build the cases.
    for (auto& r : rows) {
        const std::uint8_t off[8] = {8, 0, 8, 0, 8, 0, 0, 0};
        std::memcpy(r, off, 8);
    }
    rows[1][0] = 0;
    rows[1][1] = 2;
    rows[2][4] = 3;
    rows[2][5] = 185;
    rows[3][6] = 9;
    rows[3][7] = 4;
    // spkwt fills table 74 from the rows; it writes no present flags, as the loop below checks.
    data->wavetable.spkwt(74, &rows[0][0]);

    EXPECT_EQ(waveAt(m, 74, 0), filled(128));
    Wave burst(64, 128);
    // Samples 0–22 take the odd entries of SPSIN23 around 128. The second half then mirrors the
    // first as (256 - x) % 256, so a sample of 128 maps to itself.
    for (int i = 0; i < 23; ++i)
        burst[i] = 128 + dsp::SPSIN23[1 + 2 * i];
    for (int i = 0; i <= 30; ++i)
        burst[63 - i] = (256 - burst[i]) % 256;
    EXPECT_EQ(waveAt(m, 74, 1), burst);
    // Sample 0 of row 2 is 128 + (-1) = 127 because of the floor shift. Sample 1 is 128 + 4.
    EXPECT_EQ(m.sample(74, 2, 0), 127);
    EXPECT_EQ(m.sample(74, 2, 1), 128 + (35 >> 3));
    EXPECT_EQ(m.sample(74, 2, 63), 129);
    // Row 3's noise makes it differ from silence.
    EXPECT_NE(waveAt(m, 74, 3), filled(128));
    // The last row had no noise, so the state ends at 65535.
    EXPECT_EQ(m.noiseA, 65535);
    for (int w = 0; w < 61; ++w)
        EXPECT_FALSE(m.isPresent(74, w));

    // The noise row alone: the state moves on from 65493.
    rows[60][6] = 9;
    data->wavetable.spkwt(74, &rows[0][0]);
    EXPECT_NE(m.noiseA, 65535);
    EXPECT_NE(m.noiseA, 65493);

    // Out-of-range table numbers and a null row pointer are ignored.
    auto before = makeData();
    data = makeData();
    data->wavetable.spkwt(89, &rows[0][0]);
    data->wavetable.spkwt(-1, &rows[0][0]);
    data->wavetable.spkwt(74, nullptr);
    data->wavetable.kpluswt(89);
    data->wavetable.kpluswt(-5);
    data->wavetable.fillByMidpoints(200);
    EXPECT_TRUE(sameMemory(before->wavetable, data->wavetable));
}

TEST_F(UserTables, MidpointFillBisectsNearestGapFirstAndRoundsDown) {
    // Position 0 is all 0 and position 60 is all 255, and every position between is left to the
    // fill.
    ids(32)[0] = 246;  // all 0
    ids(32)[60] = 247; // all 255
    m.generateWavetableFromControltable(32);
    // Order 30, 15, 7, 3, 1, 2, 5, 4, 6, ...: not a linear ramp.
    const std::pair<int, int> expected[] = {{30, 127}, {15, 63}, {7, 31}, {3, 15},   {1, 7},   {2, 11},
                                            {5, 23},   {4, 19},  {6, 27}, {45, 191}, {59, 251}};
    // The values halve toward the filled end. Toward 60 they go 127, then 191 at 45, 223 at 52,
    // 239 at 56, 247 at 58, and 251 at 59.
    for (const auto& e : expected)
        EXPECT_EQ(waveAt(m, 32, e.first), filled(e.second)) << "position " << e.first;
    // The fill marks every position present.
    for (int w = 0; w < 61; ++w)
        EXPECT_TRUE(m.isPresent(32, w));
}

TEST_F(UserTables, FactoryTableWithOnlyEndsIsTheFloorAverage) {
    // Table 15 ("SqareSaw") defines positions 0 and 60 only.
    ASSERT_EQ(dsp::WAVE_IDS[15][1], dsp::kEmptyWaveId);
    const Wave p0 = waveAt(m, 15, 0), p60 = waveAt(m, 15, 60);
    EXPECT_EQ(p0, bytes(m.waveForId(dsp::WAVE_IDS[15][0])));
    EXPECT_EQ(waveAt(m, 15, 30), average(p0, p60));
    EXPECT_EQ(waveAt(m, 15, 15), average(p0, waveAt(m, 15, 30)));
    EXPECT_EQ(waveAt(m, 15, 45), average(waveAt(m, 15, 30), p60));
}

TEST_F(UserTables, OnlyPositionZeroFillsTowardsTheTriangle) {
    ids(33)[0] = 101;
    m.generateWavetableFromControltable(33);
    // When only position 0 is defined, the fill heads toward table 88's triangle.
    const Wave tri = waveAt(m, 88, 0);
    EXPECT_EQ(waveAt(m, 33, 0), bytes(dsp::WAVE_SAMPLES[101]));
    EXPECT_EQ(waveAt(m, 33, 30), average(waveAt(m, 33, 0), tri));
    EXPECT_EQ(waveAt(m, 33, 45), average(waveAt(m, 33, 30), tri));
    // Even position 60 is only one more halving step from 59 toward the triangle, not the triangle
    // itself.
    EXPECT_EQ(waveAt(m, 33, 60), average(waveAt(m, 33, 59), tri));
    for (int w = 0; w < 61; ++w)
        EXPECT_TRUE(m.isPresent(33, w));
}

TEST_F(UserTables, UndefinedPositionZeroFillsNothing) {
    for (int w = 0; w < 61; ++w) {
        // Fills every position with garbage and marks it present, so the rebuild must visibly
        // clear them.
        m.storeWaveFill(34, w, 0x55);
        m.setPresent(34, w, true);
    }
    ids(34)[60] = 101;
    m.generateWavetableFromControltable(34);
    // With position 0 undefined, every other position is zeroed and loses its flag, yet the
    // defined position 60 is still built.
    for (int w = 0; w < 60; ++w) {
        EXPECT_FALSE(m.isPresent(34, w)) << w;
        EXPECT_EQ(waveAt(m, 34, w), filled(0)) << w;
    }
    EXPECT_TRUE(m.isPresent(34, 60));
    EXPECT_EQ(waveAt(m, 34, 60), bytes(dsp::WAVE_SAMPLES[101]));
}

TEST_F(UserTables, WaveIdsNameTheirWaves) {
    for (int i = 0; i < 64; ++i) {
        m.userWaves[0][i] = static_cast<std::uint8_t>(i);
        m.userWaves[121][i] = static_cast<std::uint8_t>(200 - i);
    }
    // Ids 0–245 are factory waves with the same index. Ids 246–367 are userWaves[id - 246]. Ids
    // 368–421 are factory waves id - 122. Ids 422 and 65534 fall back to factory wave 101.
    const std::pair<std::uint16_t, const std::uint8_t*> cases[] = {
        {0, dsp::WAVE_SAMPLES[0]},     {245, dsp::WAVE_SAMPLES[245]},   {246, m.userWaves[0]},
        {367, m.userWaves[121]},       {368, dsp::WAVE_SAMPLES[246]},   {421, dsp::WAVE_SAMPLES[299]},
        {422, dsp::WAVE_SAMPLES[101]}, {65534, dsp::WAVE_SAMPLES[101]},
    };
    // Every position from 8 on gets id 0, so only the first eight vary.
    for (int w = 0; w < 61; ++w)
        ids(35)[w] = 0;
    for (int k = 0; k < 8; ++k)
        ids(35)[k] = cases[k].first;
    m.generateWavetableFromControltable(35);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(waveAt(m, 35, k), bytes(cases[k].second)) << "id " << cases[k].first;
        EXPECT_EQ(m.waveForId(cases[k].first), cases[k].second);
    }
    // Id 65535 names no wave at all.
    EXPECT_EQ(m.waveForId(65535), nullptr);
}

TEST_F(UserTables, DirtyFlagsChooseWhatIsRebuilt) {
    ids(36)[0] = 246;
    ids(37)[0] = 246;
    // Dirty flags are indexed from table 32, so only table 36 is marked.
    m.dirty[36 - 32] = 1;
    m.generateAllUserWavetables(false);
    EXPECT_TRUE(m.isPresent(36, 0));
    EXPECT_EQ(waveAt(m, 36, 30), average(filled(0), waveAt(m, 88, 0)));
    // Table 37 has a defined position but is not dirty, so it stays unbuilt.
    EXPECT_FALSE(m.isPresent(37, 0)) << "not dirty, not rebuilt";
    for (auto d : m.dirty)
        EXPECT_EQ(d, 0);

    // Nothing dirty: nothing changes.
    auto snapshot = makeData();
    // Copies the whole wavetable into a second object to serve as the before image.
    std::memcpy(&snapshot->wavetable, &m, sizeof m);
    m.generateAllUserWavetables(false);
    EXPECT_TRUE(sameMemory(snapshot->wavetable, m));

    // All: every user table, every flag cleared.
    m.dirty[5] = 1;
    // true rebuilds every user table whatever its flag, and still clears every flag.
    m.generateAllUserWavetables(true);
    EXPECT_TRUE(m.isPresent(37, 0));
    for (auto d : m.dirty)
        EXPECT_EQ(d, 0);
}

TEST_F(UserTables, TablesWithoutControlTableAreIgnored) {
    auto snapshot = makeData();
    std::memcpy(&snapshot->wavetable, &m, sizeof m);
    // Factory, formula and out-of-range numbers (cast to a byte) must all leave memory untouched.
    for (int t : {28, 29, 30, 31, 56, 64, 70, 71, 74, 75, 88, 89, 120, 255}) {
        m.generateWavetableFromControltable(static_cast<std::uint8_t>(t));
        EXPECT_TRUE(sameMemory(snapshot->wavetable, m)) << "table " << t;
    }
}

TEST_F(UserTables, ClearUserDataKeepsFlags) {
    ids(38)[0] = 101;
    m.generateWavetableFromControltable(38);
    m.userWaves[3][7] = 9;
    m.dirty[6] = 1;
    // Clears waves, ids and user waves, but not the present or dirty flags.
    m.clearUserData();
    for (int w = 0; w < 61; ++w) {
        EXPECT_EQ(waveAt(m, 38, w), filled(0));
        EXPECT_TRUE(m.isPresent(38, w));
    }
    EXPECT_EQ(ids(38)[0], 0);
    EXPECT_EQ(m.userWaves[3][7], 0);
    EXPECT_EQ(m.dirty[6], 1);
}
