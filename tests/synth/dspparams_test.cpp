/*
 * Checks the DSPParams record table of 260 records in five groups (sound, instrument, multi,
 * global, plug-in): ids, engine pids, defaults, bipolar flags, hardware byte numbers and which
 * records can be automated. It then checks the value texts PrintParam writes, including concurrent
 * use from several threads, and the conversion between values and 7-bit hardware bytes in both
 * directions, including round trips. Last, it runs sv1tool and checks its records listing and its
 * text, tohw and fromhw commands against the same answers. Most table tests compare a whole set of
 * record indices, so both a missing and an extra record fail.
 */
#include "synth/DSPParams.h"

#include "engine/params.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using sv1test::runSv1tool;

namespace {

constexpr int kNum = DSPParams::kNumInfos;
const DSPParams::Info* const R = DSPParams::Infos;

// The buffer starts filled with '#', so only what PrintParam writes and terminates ends up in the
// returned string.
std::string text(int index, float value) {
    char buf[DSPParams::kTextSize];
    std::memset(buf, '#', sizeof buf);
    DSPParams::PrintParam(index, value, buf);
    return buf;
}

// Both ends are included: range(23, 26) holds 23, 24, 25 and 26.
std::set<int> range(int first, int last) {
    std::set<int> s;
    for (int i = first; i <= last; ++i)
        s.insert(i);
    return s;
}

std::set<int> unite(std::initializer_list<std::set<int>> parts) {
    std::set<int> s;
    for (const auto& p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// Hands the predicate each record by reference, so a predicate can recover the index as &r - R.
template <typename Pred>
std::set<int> recordsWhere(Pred pred) {
    std::set<int> s;
    for (int i = 0; i < kNum; ++i)
        if (pred(R[i]))
            s.insert(i);
    return s;
}

struct HwAnswer {
    unsigned kind;
    unsigned number;
    unsigned byte;
};

HwAnswer toHw(int index, float value) {
    // Sentinels: a kind-0 answer must leave both outputs as they were, which KindsAndNumbers
    // checks against 0xBEEF and 0xAB.
    unsigned short number = 0xBEEF;
    unsigned char byte = 0xAB;
    const unsigned kind = DSPParams::CanSendToHW(index, value, number, byte);
    return {kind, number, byte};
}

// The byte a record sends for the value that byte b stands for.
unsigned roundTrip(int index, int b) {
    // The kind is dropped here; callers only use it for records that do send.
    return toHw(index, DSPParams::ConvertFromHW(index, static_cast<unsigned char>(b))).byte;
}

} // namespace

// --- the table ----------------------------------------------------------------

TEST(DSPParamsTable, GroupsAndStoredIds) {
    // Group sizes follow from the bounds: 188 sound, 21 instrument, 7 multi, 25 global and 19
    // plug-in records.
    EXPECT_EQ(kNum, 260);
    EXPECT_EQ(DSPParams::kFirstInstrument, 188);
    EXPECT_EQ(DSPParams::kFirstMulti, 209);
    EXPECT_EQ(DSPParams::kFirstGlobal, 216);
    EXPECT_EQ(DSPParams::kFirstPlugin, 241);

    // First and last record of each group.
    const std::pair<int, const char*> bounds[] = {
        {0, "Osc1Octave"},  {187, "GlideRate"},      {188, "InstEnable"},   {208, "InstVoiceAllocMode"},
        {209, "MultiMode"}, {215, "MultiInstCount"}, {216, "MasterVolume"}, {240, "SV1OriginalMode"},
        {241, "SoloOsc"},   {259, "Dev3"},
    };
    for (const auto& b : bounds)
        EXPECT_STREQ(R[b.first].id, b.second) << b.first;

    // Stored keys keep their spelling.
    EXPECT_STREQ(R[13].id, "Osc1Startwample");
    EXPECT_STREQ(R[64].id, "Osc2Startwample");
    EXPECT_STREQ(R[217].id, "StereoWdith");
    EXPECT_STREQ(R[100].name, "Level Mod");
    EXPECT_STREQ(R[250].id, "KeyboardOffset");

    // Every record needs an id and a name, ids must be unique and names shorter than 12
    // characters.
    std::set<std::string> ids;
    for (int i = 0; i < kNum; ++i) {
        ASSERT_NE(R[i].id, nullptr);
        ASSERT_NE(R[i].name, nullptr);
        EXPECT_TRUE(ids.insert(R[i].id).second) << "duplicate id " << R[i].id;
        EXPECT_LT(std::strlen(R[i].name), 12u) << i;
    }
}

TEST(DSPParamsTable, EnginePids) {
    // Sound records carry their own index as engine pid.
    for (int i = 0; i < DSPParams::kFirstInstrument; ++i)
        EXPECT_EQ(R[i].pid, i) << i;

    // Thirty records have no engine pid: 1 + 4 + 8 + 2 + 15.
    const std::set<int> noPid = unite({{188}, range(194, 197), range(200, 207), {209, 215}, range(242, 256)});
    EXPECT_EQ(recordsWhere([](const DSPParams::Info& r) { return r.pid == -1; }), noPid);

    // Settings records reach pids 188 to 226 in record order.
    int expected = 188;
    // Of the 54 records from 188 to 241, 15 have no pid, so the other 39 take 188 to 226 and
    // expected ends at 227.
    for (int i = DSPParams::kFirstInstrument; i <= 241; ++i) {
        if (R[i].pid == -1)
            continue;
        EXPECT_EQ(R[i].pid, expected++) << i;
    }
    EXPECT_EQ(expected, 227);
    EXPECT_EQ(R[257].pid, 1497);
    EXPECT_EQ(R[258].pid, 1498);
    EXPECT_EQ(R[259].pid, 1499);
}

TEST(DSPParamsTable, DiscreteRecordsMatchTheirEngineParameters) {
    // Fills tul::Param::infos, which the loop reads.
    tul::Param::Init();
    // The continuous twins of two-valued engine switches.
    const std::set<int> continuousOverDiscrete = {81, 125, 130};
    for (int i = 0; i < kNum; ++i) {
        // Records without a pid in the engine table have nothing to match.
        if (R[i].pid < 0 || R[i].pid >= tul::kNumParams)
            continue;
        const tul::Param& p = tul::Param::infos[R[i].pid];
        if (p.type != tul::kParamDiscrete)
            continue;
        // These three records are continuous (no value count) although their engine parameters are
        // discrete with two values.
        if (continuousOverDiscrete.count(i)) {
            EXPECT_EQ(R[i].numValues, 0) << i;
            EXPECT_EQ(p.numValues, 2) << i;
        } else {
            EXPECT_EQ(R[i].numValues, p.numValues) << i;
        }
    }
    // Records 29 and 111 are fixed as two-valued and 131 and 134 as continuous, whatever their
    // engine parameters say.
    for (int i : {29, 111})
        EXPECT_EQ(R[i].numValues, 2);
    for (int i : {131, 134})
        EXPECT_EQ(R[i].numValues, 0);
    // Every discrete default is one of the record's values.
    for (int i = 0; i < kNum; ++i) {
        // A continuous default lies in 0 to 1; a discrete one is a whole index below the record's
        // value count.
        if (R[i].numValues == 0) {
            EXPECT_GE(R[i].defaultValue, 0.0f) << i;
            EXPECT_LE(R[i].defaultValue, 1.0f) << i;
        } else {
            EXPECT_EQ(R[i].defaultValue, std::floor(R[i].defaultValue)) << i;
            EXPECT_LT(R[i].defaultValue, static_cast<float>(R[i].numValues)) << i;
        }
    }
}

// Discrete defaults are engine indices (record 0 at 2, 193 at 24), continuous ones fractions such
// as 50/127 for record 102.
TEST(DSPParamsTable, DefaultsAndInitValues) {
    // clang-format off
    const std::pair<int, float> defaults[] = {
        {0, 2.0f},           {6, 12.0f},          {13, 1.0f / 127.0f}, {21, 4.0f / 7.0f},   {64, 1.0f / 127.0f},
        {73, 4.0f / 7.0f},   {102, 50.0f / 127.0f}, {104, 7.0f},       {107, 0.0f},         {114, 21.0f},
        {147, 32.0f / 127.0f}, {149, 16.0f / 127.0f}, {164, 32.0f / 127.0f}, {166, 16.0f / 127.0f},
        {180, 90.0f / 127.0f}, {193, 24.0f},      {195, 127.0f},       {196, 1.0f},         {211, 20.0f},
        {214, 23.0f},        {240, 1.0f},         {247, 5.0f},         {250, 27.0f / 58.0f}, {252, 0.1f},
        {255, 0.75f},
    };
    // clang-format on
    for (const auto& d : defaults)
        EXPECT_EQ(R[d.first].defaultValue, d.second) << d.first;

    // Only records 7 and 57 have an init value other than -1.
    for (int i = 0; i < kNum; ++i) {
        if (i == 7 || i == 57)
            EXPECT_EQ(R[i].initValue, 0.65625f) << i;
        else
            EXPECT_EQ(R[i].initValue, -1.0f) << i;
    }
}

TEST(DSPParamsTable, BipolarRecords) {
    // Compared as a whole, so flagging any other record as bipolar fails too.
    const std::set<int> bipolar = unite({{0, 2, 7, 9, 18, 20},
                                         range(23, 26),
                                         {47, 49, 50, 52, 57, 59, 69, 71, 75},
                                         range(76, 78),
                                         {99, 101, 106, 113, 115, 120, 129, 137, 139},
                                         range(141, 144),
                                         {151, 153, 155, 157},
                                         range(159, 162),
                                         {168, 170, 172, 174, 177, 179, 181, 183, 190, 192, 193, 218},
                                         range(223, 238)});
    EXPECT_EQ(recordsWhere([](const DSPParams::Info& r) { return r.bipolar; }), bipolar);
}

TEST(DSPParamsTable, HardwareNumbersCoverTheImages) {
    // Sound records: one byte each of the 180-byte program image; bytes 35, 84,
    // 100, 139, 140 and 148-163 (the name) and 170-179 belong to no record.
    std::multiset<int> program;
    // A multiset, so two records sharing a byte fail; 148 bytes from 0 to 147 less five, plus 164
    // to 169, expect 149 records with a byte.
    for (int i = 0; i < DSPParams::kFirstInstrument; ++i)
        if (R[i].hwNumber != -1)
            program.insert(R[i].hwNumber);
    std::multiset<int> expected;
    for (int b : unite({range(0, 147), range(164, 169)}))
        if (b != 35 && b != 84 && b != 100 && b != 139 && b != 140)
            expected.insert(b);
    EXPECT_EQ(program, expected);

    // Instrument records address the first 25-byte block of the multi image
    // (byte 28 of it is the program number); instrument 8's block ends inside
    // the 226-byte image.
    std::multiset<int> block;
    // 21 instrument records against 1 + 11 + 9 = 21 block bytes, each used once.
    for (int i = DSPParams::kFirstInstrument; i < DSPParams::kFirstMulti; ++i) {
        ASSERT_NE(R[i].hwNumber, -1) << i;
        block.insert(R[i].hwNumber);
        // With block byte 49 present, 49 + 7 x stride < 226 holds only for a stride of at most 25
        // (49 + 175 = 224).
        EXPECT_LT(R[i].hwNumber + 7 * DSPParams::kInstrumentStride, 226) << i;
    }
    const std::set<int> blockBytes = unite({{26}, range(29, 39), range(41, 49)});
    EXPECT_EQ(block, std::multiset<int>(blockBytes.begin(), blockBytes.end()));

    // Multi head: bytes 0-4 and 6; MultiMode has none.
    const int multi[] = {-1, 0, 1, 2, 3, 4, 6};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(R[DSPParams::kFirstMulti + i].hwNumber, multi[i]);
    // Global and plug-in records never address a hardware byte.
    for (int i = DSPParams::kFirstGlobal; i < kNum; ++i)
        EXPECT_EQ(R[i].hwNumber, -1) << i;
}

TEST(DSPParamsTable, OwnValueNames) {
    // Each record with its own names has exactly one name per value.
    const std::set<int> named = {188, 209, 215, 242, 245, 246, 248};
    EXPECT_EQ(recordsWhere([](const DSPParams::Info& r) { return r.valueNames.size() > 0; }), named);
    for (int i : named)
        EXPECT_EQ(R[i].valueNames.size(), R[i].numValues) << i;
    EXPECT_STREQ(R[188].valueNames[2], "Solo");
    EXPECT_STREQ(R[215].valueNames[7], "8");
    EXPECT_STREQ(R[242].valueNames[7], "Inst 8");
    EXPECT_STREQ(R[248].valueNames[3], "D#/Eb");
}

TEST(DSPParamsTable, ValueConvention) {
    // Host value v maps to v x (values - 1) for a discrete record, v itself
    // for a continuous one.
    auto engineValue = [](int i, float v) { return R[i].numValues ? v * (R[i].numValues - 1) : v; };
    EXPECT_EQ(engineValue(0, 0.5f), 2.0f);
    EXPECT_EQ(engineValue(193, 0.5f), 24.0f);
    EXPECT_EQ(text(193, engineValue(193, 0.5f)), "0");
    EXPECT_EQ(engineValue(2, 0.5f), 0.5f);
}

TEST(DSPParamsTable, CanAutomate) {
    // 3 + 23 + 4 + 3 + 4 + 5 + 3 = 45 records that cannot be automated; the ASSERT catches a slip
    // in this literal.
    const std::set<int> fixed = unite({{15, 62, 66},
                                       range(79, 101),
                                       range(122, 125),
                                       {130, 131, 134},
                                       range(219, 222),
                                       range(240, 244),
                                       range(257, 259)});
    ASSERT_EQ(fixed.size(), 45u);
    EXPECT_EQ(recordsWhere([](const DSPParams::Info& r) { return !DSPParams::CanAutomate(&r - R); }), fixed);
    // Indices outside the table answer true.
    EXPECT_TRUE(DSPParams::CanAutomate(-1));
    EXPECT_TRUE(DSPParams::CanAutomate(kNum));
}

// --- value texts ----------------------------------------------------------------

TEST(DSPParamsText, RegistersTheEngineTableOnFirstUse) {
    // Nothing in this process has registered the engine table yet.
    EXPECT_EQ(text(0, 4.0f), " +2");
    EXPECT_EQ(text(107, 1.0f), "Triangle");
}

// Out-of-range values print the nearest end: record 11 at 500 and -3, key 194 at 300, scale 247 at
// 40, note 248 at 20 and -3. Some indices print one above the value, as 27 at 0 gives "1" and 80
// at 7 gives "8".
TEST(DSPParamsText, RecordRules) {
    // clang-format off
    const struct {
        int index;
        float value;
        const char* text;
    } cases[] = {
        // 7-bit levels
        {30, 1.0f, "127"}, {133, 0.5f, "64"}, {210, 0.0f, "0"}, {216, 0.999f, "127"},
        // centred amounts
        {2, 0.5f, "0"}, {2, 0.75f, "+32"}, {2, 1.0f, "+63"}, {2, 0.0f, "-64"}, {218, 0.49f, "-2"},
        // calibration
        {223, 0.0f, "-10.0 %"}, {231, 0.0f, "-10.0 %"}, {230, 0.5f, "0.0 %"}, {238, 1.0f, "10.0 %"},
        {225, 0.75f, "5.0 %"},
        // indices and wave-envelope points
        {10, 7.0f, "7"}, {196, 1.0f, "1"}, {197, 126.9999f, "127"}, {27, 0.0f, "1"}, {80, 7.0f, "8"},
        // oscillator and noise levels, volume modulation
        {21, 1.0f, "7"}, {21, 4.0f / 7.0f, "4"}, {127, 0.0f, "0"},
        {23, 0.5f, "+0"}, {23, 0.0f, "-7"}, {75, 1.0f, "+7"}, {129, 8.0f / 112.0f, "-6"},
        // wavetables and waves
        {11, 0.0f, "01       Resonant"}, {62, 87.0f, "88       Chorus 2"}, {11, 32.0f, "33       User   1"},
        {11, 500.0f, "88       Chorus 2"}, {11, -3.0f, "01       Resonant"},
        {12, 1.0f, "63"}, {63, 0.5f, "32"},
        {13, 0.0f, "free"}, {64, 1.0f / 127.0f, "1"}, {13, 1.0f, "127"},
        {102, 0.0f, "1"}, {116, 50.0f / 127.0f, "50"},
        // pan
        {181, 0.5f, "M00"}, {181, 0.0f, "L64"}, {181, 1.0f, "R63"}, {190, 0.25f, "L32"},
        // keys
        {194, 60.0f, "C3"}, {194, 0.0f, "C-2"}, {195, 127.0f, "G8"}, {195, 61.0f, "C#3"}, {194, 300.0f, "G8"},
        // phase and stereo width
        {126, 0.0f, "off"}, {126, 1.0f, "180"}, {126, 0.5f, "90"},
        {217, 0.0f, "mono"}, {217, 1.0f, "full"}, {217, 0.5f, "64"},
        // scale types
        {247, 5.0f, "Major"}, {247, 0.0f, "Chromatic"}, {247, 23.0f, "4th + Min 2"}, {247, 40.0f, "4th + Min 2"},
        // engine value names
        {0, 2.0f, " 0"}, {0, 0.0f, " -2"}, {104, 7.0f, "1/8"}, {46, 6.0f, "Key Track"}, {114, 21.0f, "Maximum"},
        {193, 0.0f, "-24"}, {193, 48.0f, "+24"}, {219, 20.0f, "CC 20"}, {211, 120.0f, "CC 120"},
        {239, 1.0f, "B"}, {241, 2.0f, "Osc 2"}, {81, 1.0f, "on"}, {130, 0.0f, "Off"}, {3, 2.9999f, "3"},
        {5, 24.0f, ""},
        // own value names
        {188, 2.0f, "Solo"}, {209, 1.0f, "Multi"}, {215, 0.0f, "1"}, {242, 7.0f, "Inst 8"},
        {245, 2.0f, "Slide"}, {246, 1.0f, "Poly AT"}, {248, 1.0f, "C#/Db"}, {248, 20.0f, "B"}, {248, -3.0f, "C"},
        // plain numbers
        {243, 1.0f, "1.00"}, {115, 1.0f, "1.00"}, {131, 0.5f, "0.50"}, {134, 0.0f, "0.00"},
        {200, 1.0f, "1.00"}, {257, 0.5f, "0.50"}, {250, 27.0f / 58.0f, "0.47"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(text(c.index, c.value), c.text) << "record " << c.index << " at " << c.value;
}

TEST(DSPParamsText, AnyInputGivesATerminatedText) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {std::nanf(""), inf, -inf, 1e30f, -1e30f, 3.0e9f, -2.5e9f, -0.5f, 1e-40f};
    // Every index from two below to two past the table, with NaN, infinities, huge, negative and
    // denormal values.
    for (int i = -2; i < kNum + 2; ++i) {
        for (float v : values) {
            char buf[DSPParams::kTextSize];
            // Filled with 'x', so a missing terminator shows in the last byte.
            std::memset(buf, 'x', sizeof buf);
            DSPParams::PrintParam(i, v, buf);
            EXPECT_EQ(buf[DSPParams::kTextSize - 1], 0) << i;
            EXPECT_LT(std::strlen(buf), 32u) << i;
        }
    }
    EXPECT_EQ(text(-1, 0.5f), "");
    EXPECT_EQ(text(kNum, 0.5f), "");
    // A number too long for the text is cut to 30 characters.
    EXPECT_EQ(text(243, 1e30f), std::string("1000000015047466219876688855040.00").substr(0, 30));
    EXPECT_EQ(text(80, 3.0e9f), "2147483648");
}

TEST(DSPParamsText, ThreadsShareNoState) {
    // Several threads print every record at once, the first of them
    // registering the engine table; each must see exactly its own texts.
    const float values[] = {0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 7.0f, 23.0f, 60.0f};
    constexpr size_t kValues = sizeof values / sizeof values[0];
    constexpr int kThreads = 6;
    std::vector<std::vector<std::string>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Round 0 records each text; later rounds append a "changed:" entry only on a
            // difference, which makes seen[t] differ from expected.
            for (int round = 0; round < 20; ++round)
                for (int i = 0; i < kNum; ++i)
                    for (size_t k = 0; k < kValues; ++k) {
                        const std::string s = text(i, values[k]);
                        if (round == 0)
                            seen[t].push_back(s);
                        else if (seen[t][static_cast<size_t>(i) * kValues + k] != s)
                            seen[t].push_back("changed: " + s);
                    }
        });
    }
    for (auto& th : threads)
        th.join();
    // Built on the main thread after all joins, as the single-threaded reference.
    std::vector<std::string> expected;
    for (int i = 0; i < kNum; ++i)
        for (float v : values)
            expected.push_back(text(i, v));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], expected) << "thread " << t;
}

// --- hardware bytes ---------------------------------------------------------------

TEST(DSPParamsHw, SendExamples) {
    // clang-format off
    const struct {
        int index;
        float value;
        HwAnswer answer;
    } cases[] = {
        {0, 2.0f, {1, 0, 32}},        {50, 4.0f, {1, 11, 64}},     {1, 12.0f, {1, 1, 96}},
        {21, 1.0f, {1, 48, 112}},     {21, 0.5f, {1, 48, 64}},     {23, 0.5f, {1, 165, 64}},
        {23, 0.0f, {1, 165, 8}},      {23, 1.0f, {1, 165, 120}},   {126, 0.5f, {1, 139, 45}},
        {126, 2.0f, {1, 139, 90}},    {12, 1.0f, {1, 24, 63}},     {11, 87.0f, {1, 23, 87}},
        {11, 300.0f, {1, 23, 87}},    {2, 1.0f, {1, 2, 127}},      {2, 0.5f, {1, 2, 64}},
        {5, 23.0f, {1, 5, 23}},       {186, 1.0f, {1, 146, 1}},    {181, 0.25f, {1, 141, 32}},
        {216, 1.0f, {2, 0, 127}},     {217, 0.5f, {2, 1, 64}},     {218, 0.0f, {2, 2, 0}},
        {219, 20.0f, {2, 4, 20}},     {222, 120.0f, {2, 7, 120}},
    };
    // clang-format on
    for (const auto& c : cases) {
        const HwAnswer a = toHw(c.index, c.value);
        EXPECT_EQ(a.kind, c.answer.kind) << c.index;
        EXPECT_EQ(a.number, c.answer.number) << c.index;
        EXPECT_EQ(a.byte, c.answer.byte) << c.index;
    }
}

TEST(DSPParamsHw, KindsAndNumbers) {
    for (int i = -1; i <= kNum; ++i) {
        const HwAnswer a = toHw(i, 0.5f);
        unsigned kind = 0;
        // Kind 1 is a sound record with a program byte, plus 126 which has none in the table but
        // still sends; kind 2 covers globals 216 to 222; everything else, including -1 and kNum,
        // is kind 0.
        if (i >= 0 && i < DSPParams::kFirstInstrument && (R[i].hwNumber != -1 || i == 126))
            kind = 1;
        else if (i >= 216 && i <= 222)
            kind = 2;
        EXPECT_EQ(a.kind, kind) << i;
        if (kind == 0) {
            EXPECT_EQ(a.number, 0xBEEFu) << i;
            EXPECT_EQ(a.byte, 0xABu) << i;
        } else if (kind == 1 && i != 126) {
            EXPECT_EQ(a.number, static_cast<unsigned>(R[i].hwNumber)) << i;
        }
    }
}

TEST(DSPParamsHw, SentBytesAreSevenBitForEveryValueInRange) {
    for (int i = 0; i < kNum; ++i) {
        // Discrete records try every index, continuous ones 1025 evenly spaced points from 0 to 1.
        const int steps = R[i].numValues ? R[i].numValues - 1 : 1024;
        for (int s = 0; s <= steps; ++s) {
            const float v = R[i].numValues ? static_cast<float>(s) : static_cast<float>(s) / 1024.0f;
            const HwAnswer a = toHw(i, v);
            if (a.kind != 0) {
                ASSERT_LT(a.byte, 128u) << "record " << i << " at " << v;
            }
        }
    }
}

TEST(DSPParamsHw, ConvertExamples) {
    // clang-format off
    const struct {
        int index;
        int byte;
        float value;
    } cases[] = {
        {2, 64, 0.5f},   {2, 200, 0.9921875f}, {2, 127, 0.9921875f}, {181, 0, 0.0f},
        {23, 64, 0.5f},  {23, 60, 0.5f},       {23, 8, 0.0f},        {23, 120, 1.0f}, {23, 0, 0.5f}, {23, 128, 0.5f},
        {5, 30, 0.0f},   {5, 23, 23.0f},       {156, 30, 21.0f},     {156, 3, 3.0f},
        {211, 120, 120.0f}, {211, 121, 0.0f},  {219, 7, 7.0f},
        {0, 32, 2.0f},   {0, 47, 2.0f},        {1, 96, 12.0f},       {1, 15, 1.0f},
        {21, 112, 0.875f}, {21, 255, 0.875f},  {12, 63, 63.0f / 64.0f}, {12, 90, 63.0f / 64.0f},
        {3, 12, 12.0f},  {188, 2, 2.0f},       {215, 7, 7.0f},       {194, 127, 127.0f},
        {62, 5, 0.0f},   {81, 1, 0.0f},        {209, 1, 0.0f},       {216, 100, 0.0f}, {223, 64, 0.0f}, {259, 64, 0.0f},
        {-1, 64, 0.0f},  {kNum, 64, 0.0f},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(DSPParams::ConvertFromHW(c.index, static_cast<unsigned char>(c.byte)), c.value)
            << "record " << c.index << " byte " << c.byte;
}

TEST(DSPParamsHw, ConvertedValuesStayInTheRecordsRange) {
    // Bytes beyond a selector's range (imported files can hold any byte)
    // give its last value, never an index the record does not have.
    const struct {
        int index;
        int byte;
        float value;
    } clamped[] = {{0, 255, 4.0f}, {0, 80, 4.0f},      {1, 255, 12.0f}, {3, 100, 12.0f}, {11, 88, 87.0f},
                   {188, 5, 2.0f}, {194, 200, 127.0f}, {215, 8, 7.0f},  {208, 255, 6.0f}};
    for (const auto& c : clamped)
        EXPECT_EQ(DSPParams::ConvertFromHW(c.index, static_cast<unsigned char>(c.byte)), c.value) << c.index;

    // Every byte 0 to 255 for every record: discrete results are whole indices within the count,
    // continuous ones lie in 0 to 1.
    for (int i = 0; i < kNum; ++i) {
        for (int b = 0; b < 256; ++b) {
            const float v = DSPParams::ConvertFromHW(i, static_cast<unsigned char>(b));
            if (R[i].numValues > 0) {
                ASSERT_GE(v, 0.0f) << i << " " << b;
                ASSERT_LE(v, static_cast<float>(R[i].numValues - 1)) << i << " " << b;
                ASSERT_EQ(v, std::floor(v)) << i << " " << b;
            } else {
                ASSERT_GE(v, 0.0f) << i << " " << b;
                ASSERT_LE(v, 1.0f) << i << " " << b;
            }
        }
    }
}

TEST(DSPParamsHw, RoundTripOfHardwareBytes) {
    // Records whose byte is a scaled or stepped value rather than the value itself; they get their
    // own loops below.
    const std::set<int> special = {0, 1, 11, 12, 21, 23, 50, 51, 63, 73, 75, 127, 129};
    int sevenBit = 0;
    for (int i = 0; i < DSPParams::kFirstInstrument; ++i) {
        if (R[i].hwNumber == -1 || special.count(i))
            continue;
        // Continuous records must return each of the 128 bytes unchanged, discrete ones each index
        // byte.
        if (R[i].numValues == 0) {
            ++sevenBit;
            for (int b = 0; b < 128; ++b)
                ASSERT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << "record " << i << " byte " << b;
        } else {
            for (int b = 0; b < R[i].numValues; ++b)
                ASSERT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << "record " << i << " byte " << b;
        }
    }
    // The number of continuous sound records with a byte outside the special set.
    EXPECT_EQ(sevenBit, 79);

    // Each special record round-trips only its own step bytes: 8 to 120 in 8s, 0 to 112 in 16s, 0
    // to 64 in 16s, 0 to 96 in 8s, 0 to 63, the 88 wavetables, and 0 to 120 for the four global
    // controller records.
    for (int i : {23, 75, 129})
        for (int b = 8; b <= 120; b += 8)
            EXPECT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << i << " " << b;
    for (int i : {21, 73, 127})
        for (int b = 0; b <= 112; b += 16)
            EXPECT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << i << " " << b;
    for (int i : {0, 50})
        for (int b = 0; b <= 64; b += 16)
            EXPECT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << i << " " << b;
    for (int i : {1, 51})
        for (int b = 0; b <= 96; b += 8)
            EXPECT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << i << " " << b;
    for (int i : {12, 63})
        for (int b = 0; b < 64; ++b)
            EXPECT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << i << " " << b;
    for (int b = 0; b < 88; ++b)
        EXPECT_EQ(roundTrip(11, b), static_cast<unsigned>(b)) << b;
    for (int i = 219; i <= 222; ++i)
        for (int b = 0; b <= 120; ++b)
            EXPECT_EQ(roundTrip(i, b), static_cast<unsigned>(b)) << i << " " << b;

    // Whatever byte came in, the byte sent for it reads back to itself.
    for (int i = 0; i < kNum; ++i) {
        for (int b = 0; b < 256; ++b) {
            // A first pass can move the byte (record 23 turns 60 into 64), so only the byte sent
            // afterwards must be stable.
            const HwAnswer first = toHw(i, DSPParams::ConvertFromHW(i, static_cast<unsigned char>(b)));
            if (first.kind == 0)
                continue;
            ASSERT_EQ(roundTrip(i, static_cast<int>(first.byte)), first.byte) << i << " " << b;
        }
    }
}

// --- sv1tool ----------------------------------------------------------------------

TEST(DSPParamsTool, Records) {
    const auto r = runSv1tool("records");
    ASSERT_EQ(r.status, 0);
    // One tab-separated line per record: index, id, name, default, pid, value count, bipolar flag,
    // hardware byte and init value, as record 215's line shows with 8 values and byte 6.
    std::istringstream in(r.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 260u);
    EXPECT_EQ(lines[0], "0\tOsc1Octave\tOctave\t2\t0\t5\t1\t0\t-1");
    EXPECT_EQ(lines[7], "7\tOsc1Mod1Amount\tMod 1\t0.5\t7\t0\t1\t7\t0.65625");
    EXPECT_EQ(lines[13], "13\tOsc1Startwample\tStart\t0.00787401572\t13\t0\t0\t25\t-1");
    EXPECT_EQ(lines[215], "215\tMultiInstCount\tCount\t0\t-1\t8\t0\t6\t-1");
    EXPECT_EQ(lines[259], "259\tDev3\tTest 3\t0.5\t1499\t0\t0\t-1\t-1");
    // Any extra argument makes the tool exit with status 2.
    EXPECT_EQ(runSv1tool("records extra").status, 2);
}

TEST(DSPParamsTool, Conversions) {
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"text 0 2", " 0\n"},           {"text 11 0", "01       Resonant\n"}, {"text 223 0", "-10.0 %\n"},
        {"text 243 1", "1.00\n"},       {"tohw 0 2", "1 0 32\n"},             {"tohw 126 0.5", "1 139 45\n"},
        {"tohw 219 20", "2 4 20\n"},    {"tohw 188 1", "0\n"},                {"fromhw 2 200", "0.9921875\n"},
        {"fromhw 156 30", "21\n"},      {"fromhw 0 255", "4\n"},              {"fromhw 23 60", "0.5\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each command prints the same answer as the function it wraps; tohw prints only "0" for a
        // record that does not send.
        const auto r = runSv1tool(c.first);
        EXPECT_EQ(r.status, 0) << c.first;
        EXPECT_EQ(r.out, c.second) << c.first;
    }
    // Status 2 for an index outside the table, a missing or non-numeric argument, and a byte
    // outside 0 to 255.
    for (const char* bad :
         {"text 260 0", "text -1 0", "text 0", "tohw 0 x", "fromhw 2 256", "fromhw 2 -1", "fromhw 2", "tohw"})
        EXPECT_EQ(runSv1tool(bad).status, 2) << bad;
}
