/*
 * Checks the parameter table that Param::Init fills: registration, scopes, value counts and how
 * Param::PrintValue turns a value into text through a display function, a discrete name pool or a
 * two-decimal default. Each table test first calls Init, then reads Param::infos or prints through
 * the text and fun helpers. Errors go either to the log ring, read back with logRingContents, or
 * to stdout, read with StdoutCapture. A test that edits the table holds a ParamTableRestorer for
 * its whole body, so later tests see the registered table.
 */
#include "engine/debug.h"
#include "engine/ensemble.h"
#include "engine/params.h"
#include "engine/timbre.h"
#include "support/capture.h"
#include "support/process_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using sv1test::logRingContents;
using sv1test::StdoutCapture;
using tul::Param;

namespace {

// The buffer is filled with '#' first, so a missing terminator shows up as stray characters in the
// returned text.
std::string text(int pid, float value, int len = 32) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    Param::PrintValue(pid, buf, len, value, nullptr);
    return buf;
}

// Calls a display function directly with pid 0, and optionally a timbre for the texts that depend
// on one.
std::string fun(tul::DisplayFun f, float value, tul::Timbre* timbre = nullptr) {
    char buf[32];
    f(0, buf, 32, value, timbre);
    return buf;
}

class ParamTable : public ::testing::Test {
protected:
    void SetUp() override { Param::Init(); }
};

} // namespace

// An unregistered pid keeps the empty defaults and prints as continuous with two decimals, so
// 0.456 rounds to "0.46". Pids −1 and 1503 print an empty text.
TEST_F(ParamTable, UnregisteredPidIsPlainContinuous) {
    for (int pid : {10, 1411, 1502}) {
        const Param& p = Param::infos[pid];
        EXPECT_EQ(p.pid, -1) << pid;
        EXPECT_EQ(p.name[0], 0);
        EXPECT_EQ(p.defaultValue, 0.0f);
        EXPECT_EQ(p.scope, 0);
        EXPECT_EQ(p.type, tul::kParamContinuous);
        EXPECT_EQ(text(pid, 0.456f), "0.46");
    }
    EXPECT_EQ(text(-1, 0.5f), "");
    EXPECT_EQ(text(1503, 0.5f), "");
}

// Record level v prints (255v − 215) / 2 dB and anything below 15/255 prints −inf: 15 gives −100,
// 215 gives 0 and 255 gives +20. squared_to_db squares before converting: 0.8² = 0.64, which is
// −3.876 dB. bipol_norm prints 2v − 1, and layer gain prints 24v dB.
TEST_F(ParamTable, DisplayFunctionTexts) {
    struct Case {
        tul::DisplayFun f;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {tul::pan_display_fun, 0.5f, "Center"},
        {tul::pan_display_fun, 0.75f, "50% R"},
        {tul::pan_display_fun, 0.0f, "L"},
        {tul::pan_display_fun, 1.0f, "R"},
        {tul::pan_display_fun, 0.25f, "50% L"},
        {tul::rec_level_display_fun, 14.0f / 255.0f, "-inf dB"},
        {tul::rec_level_display_fun, 15.0f / 255.0f, "-100.0 dB"},
        {tul::rec_level_display_fun, 0.84313726f, "0.0 dB"},
        {tul::rec_level_display_fun, 1.0f, "20.0 dB"},
        {tul::rec_level_display_fun, -3.0f, "-inf dB"},
        {tul::squared_to_db_display_fun, 0.8f, "-3.876 dB"},
        {tul::squared_to_db_display_fun, 0.0f, "-inf dB"},
        {tul::input_monitor_display_fun, 0.0f, "-inf dB"},
        {tul::input_monitor_display_fun, 1.0f, "15.6 dB"},
        {tul::norm_display_fun, 0.25f, "0.25"},
        {tul::bipol_norm_display_fun, 0.25f, "-0.50"},
        {tul::bipol_norm_display_fun, 1.0f, "+1.00"},
        {tul::pct_display_fun, 0.5f, "50.00 %"},
        {tul::layer_gain_display_fun, 0.5f, "+12.0 dB"},
        {tul::layer_gain_display_fun, 0.0f, "+0.0 dB"},
        {tul::bpm_display_fun, 0.2631579f, "Internal 120.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fun(c.f, c.value), c.expected) << c.expected;
}

// Each display function cuts its text to len − 1 characters plus the zero: "-3.876 dB" in 4 bytes
// becomes "-3.".
TEST_F(ParamTable, DisplayFunctionsRespectTheLength) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    tul::squared_to_db_display_fun(0, buf, 4, 0.8f, nullptr);
    EXPECT_STREQ(buf, "-3.");
    tul::squared_to_db_display_fun(0, buf, 3, 0.0f, nullptr);
    EXPECT_STREQ(buf, "-i");
    tul::pan_display_fun(0, buf, 4, 0.75f, nullptr);
    EXPECT_STREQ(buf, "50%");
    // PrintValue writes at most min(len, 32) bytes including the zero.
    char small[6];
    std::memset(small, '#', sizeof small);
    Param::PrintValue(1413, small, 5, 0.8f, nullptr);
    EXPECT_STREQ(small, "-3.8");
    // With len 5 only five bytes are written, so the sixth keeps its '#'.
    EXPECT_EQ(small[5], '#');
}

// Pid 617 switches the label from Internal to Fallback. A synced timbre instead prints the host
// tempo it holds, here 98.5.
TEST_F(ParamTable, TempoTextFollowsTheTimbresSyncState) {
    auto ens = std::make_unique<tul::Ensemble>();
    tul::Timbre& t = ens->timbres[0];
    t.setParam(617, 0.0f);
    EXPECT_EQ(fun(tul::bpm_display_fun, 0.2631579f, &t), "Internal 120.0");
    t.setParam(617, 1.0f);
    EXPECT_EQ(fun(tul::bpm_display_fun, 0.2631579f, &t), "Fallback 120.0");
    t.time.synced = true;
    t.time.tempo = 98.5;
    EXPECT_EQ(fun(tul::bpm_display_fun, 0.2631579f, &t), "Synced 98.5");
    // PrintValue passes no timbre: the internal form.
    EXPECT_EQ(text(616, 0.0f), "Internal 20.0");
}

// Discrete indices add 0.0001 and truncate toward zero: 2.9999 gives index 3, the name "4".
TEST_F(ParamTable, DiscreteRoundingAndRange) {
    // LayerVoices: "1" to "7".
    EXPECT_EQ(text(1420, 2.9999f), "4");
    EXPECT_EQ(text(1420, -0.5f), "1");
    EXPECT_EQ(text(1420, 6.0f), "7");

    const std::string before = logRingContents();
    // Truncation toward zero: -1 + 0.0001 is still index 0; -1.5 is index -1.
    EXPECT_EQ(text(1420, -1.0f), "1");
    // −1.5 gives −1.4999, which truncates to −1 and is out of range. 7 is past the last of the
    // seven names, and 1e30 saturates to INT_MAX. Each prints an empty text and logs one line.
    EXPECT_EQ(text(1420, -1.5f), "");
    EXPECT_EQ(text(1420, 7.0f), "");
    EXPECT_EQ(text(1420, 1e30f), "");
    EXPECT_EQ(logRingContents(),
              before + "[0] Param::PrintDiscreteName idx -1 for pid 1420 LayerVoices out of range!\n" +
                  "[0] Param::PrintDiscreteName idx 7 for pid 1420 LayerVoices out of range!\n" +
                  "[0] Param::PrintDiscreteName idx 2147483647 for pid 1420 LayerVoices out of range!\n");
}

// Pid 1421 starts its note names at C1, while 1458 covers MIDI 0 to 127, C−2 to G8. Pid 1459
// prints the plain number.
TEST_F(ParamTable, FrameworkValueNames) {
    EXPECT_EQ(text(1421, 0), "C1");
    EXPECT_EQ(text(1421, 1), "C#/Db1");
    EXPECT_EQ(text(1422, 59), "B5");
    EXPECT_EQ(text(1422, 60), "C6");
    EXPECT_EQ(text(1458, 0), "C-2");
    EXPECT_EQ(text(1460, 127), "G8");
    EXPECT_EQ(text(1459, 127), "127");
    EXPECT_EQ(text(485, 6), "3 > 1 + 1");
    EXPECT_EQ(text(501, 9), "Compressor");
    EXPECT_EQ(text(502, 1), "Bypass");
    EXPECT_EQ(text(488, 0.5f), "Center");
    EXPECT_EQ(text(1413, 0.8f), "-3.876 dB");
    EXPECT_EQ(text(1414, 0.0f), "0.00 %");
    // The stored names are checked exactly as registered, "Lanel" included.
    EXPECT_STREQ(Param::infos[491].name, "FXLanel3Level");
    EXPECT_STREQ(Param::infos[492].name, "FXLanel3Pan");
    EXPECT_TRUE(Param::infos[492].bipolar);
    EXPECT_EQ(Param::infos[1420].defaultValue, 4.0f);
    EXPECT_EQ(Param::infos[1420].scope, 2);
    EXPECT_EQ(Param::infos[1418].scope, 3);
    EXPECT_EQ(Param::infos[1459].scope, 4);
    EXPECT_EQ(Param::infos[617].scope, 5);
}

// Pid 0 prints the value minus 2 with a leading space and a sign, and 192 the value minus 24. The
// CC names pad numbers below 10 to two digits.
TEST_F(ParamTable, ProductTexts) {
    EXPECT_EQ(text(0, 2), " 0");
    EXPECT_EQ(text(0, 4), " +2");
    EXPECT_EQ(text(0, 0), " -2");
    EXPECT_EQ(text(192, 24), "0");
    EXPECT_EQ(text(192, 0), "-24");
    EXPECT_EQ(text(192, 48), "+24");
    EXPECT_EQ(text(204, 20), "CC 20");
    EXPECT_EQ(text(204, 120), "CC 120");
    EXPECT_EQ(text(204, 5), "CC 05");
    EXPECT_EQ(text(10, 0.3f), "0.30");
    EXPECT_EQ(text(81, 1), "on");
    EXPECT_EQ(text(29, 1), "On");
    EXPECT_EQ(text(105, 0), "Off");
    EXPECT_EQ(text(105, 7), "7");
    // Default texts.
    struct Default {
        int pid;
        const char* expected;
    };
    for (const Default& d :
         {Default{107, "Triangle"}, Default{104, "1/8"}, Default{112, "Velocity"}, Default{114, "Maximum"},
          Default{46, "Key Track"}, Default{48, "Channel Pressure"}, Default{6, "Mod Wheel"}, Default{197, "CC 20"},
          Default{200, "CC 23"}, Default{225, "On"}, Default{190, "On"}, Default{0, " 0"}})
        EXPECT_EQ(text(d.pid, Param::infos[d.pid].defaultValue), d.expected) << d.pid;
    // Pid 21's default prints the same as 4/7 through the squared conversion: 40 × log10(4/7) ≈
    // −9.722 dB.
    EXPECT_EQ(text(21, Param::infos[21].defaultValue), "-9.722 dB");
    EXPECT_EQ(text(73, 4.0f / 7.0f), "-9.722 dB");
}

// Pids 0 to 226 must be registered with scope 1 exactly where they are not in the list, 170 in
// all. There are 41 framework pids from 227 up.
TEST_F(ParamTable, RegistrationCounts) {
    const std::vector<int> unregistered = {10,  60,  102, 106, 108, 109, 110, 116, 120, 122, 123, 124, 126, 131, 132,
                                           133, 134, 142, 143, 144, 145, 146, 147, 148, 149, 160, 161, 162, 163, 164,
                                           165, 166, 177, 179, 187, 188, 189, 191, 196, 202, 203, 208, 209, 210, 211,
                                           212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223};
    int registered = 0;
    for (int pid = 0; pid <= 226; ++pid) {
        const bool expectedUnregistered =
            std::find(unregistered.begin(), unregistered.end(), pid) != unregistered.end();
        EXPECT_EQ(Param::infos[pid].pid == -1, expectedUnregistered) << pid;
        if (Param::infos[pid].pid == pid) {
            ++registered;
            EXPECT_EQ(Param::infos[pid].scope, 1) << pid;
        }
    }
    EXPECT_EQ(registered, 170);
    int framework = 0;
    for (int pid = 227; pid < tul::kNumParams; ++pid)
        framework += Param::infos[pid].pid == pid;
    EXPECT_EQ(framework, 41);
    for (int pid = 1497; pid <= 1499; ++pid)
        EXPECT_EQ(Param::infos[pid].pid, -1);
    // Every discrete value name of the table comes from the shared pool.
    int names = 0;
    for (const Param& p : Param::infos)
        for (const char* n : p.valueNames)
            names += n != nullptr;
    EXPECT_EQ(names, 2754);
    EXPECT_EQ(Param::infos[21].displayFun, &tul::squared_to_db_display_fun);
    EXPECT_EQ(Param::infos[22].displayFun, nullptr);
}

// Each count is the number of names a discrete pid has: 192 spans −24..+24 in 49 names, and 204
// covers CC 0 to 120 in 121.
TEST_F(ParamTable, NameSetsHaveTheirSizes) {
    struct Size {
        int pid;
        int count;
    };
    for (const Size& s : {Size{5, 24}, Size{0, 5}, Size{1, 13}, Size{27, 8}, Size{105, 8}, Size{104, 11}, Size{107, 5},
                          Size{184, 9}, Size{185, 7}, Size{193, 10}, Size{195, 7}, Size{192, 49}, Size{204, 121},
                          Size{226, 3}, Size{1421, 61}, Size{1458, 128}})
        EXPECT_EQ(Param::infos[s.pid].numValues, s.count) << s.pid;
}

TEST_F(ParamTable, SetDiscreteRangeAndNameLimits) {
    const sv1test::ParamTableRestorer restore; // the scratch parameters go again
    Param& p = Param::infos[1495];
    {
        StdoutCapture out;
        // 31 characters fit the name field with no message.
        p.init("ScratchParamForTests_0123456789", "Scratch", 0.0f, nullptr, 1); // 31 characters
        EXPECT_EQ(out.text(), "");
    }
    EXPECT_STREQ(p.name, "ScratchParamForTests_0123456789");
    // Setting name 299 raises numValues to 300 and makes the pid discrete.
    p.setDiscrete(299, "last");
    EXPECT_EQ(p.numValues, 300);
    EXPECT_EQ(p.type, tul::kParamDiscrete);
    {
        StdoutCapture out;
        // Indices 300 and −1 are reported on stdout and ignored, so numValues stays 300.
        p.setDiscrete(300, "beyond");
        p.setDiscrete(-1, "before");
        EXPECT_EQ(out.text(), "Param::setDiscrete idx 300 out of range!\nParam::setDiscrete idx -1 out of range!\n");
    }
    EXPECT_EQ(p.numValues, 300);
    // A name that was never set prints as an empty text.
    EXPECT_EQ(text(1495, 5), "");
    EXPECT_EQ(text(1495, 299), "last");

    Param& q = Param::infos[1494];
    {
        StdoutCapture out;
        // The 32-character name is cut to 31, which then matches pid 1495's name. That duplicate
        // is reported but still kept. The display name is cut to 31 characters as well.
        q.init("ScratchParamForTests_01234567890", "A display name that is too long!", 0.0f, nullptr, 1);
        EXPECT_EQ(out.text(), "Param name ScratchParamForTests_01234567890 too long!\n"
                              "Param::init: Name ScratchParamForTests_0123456789 already existing for pid 1494: 1495\n"
                              "Display name A display name that is too long! too long!\n");
    }
    EXPECT_STREQ(q.name, "ScratchParamForTests_0123456789");
    EXPECT_STREQ(q.displayName, "A display name that is too long");
    {
        StdoutCapture out;
        // A second init of the same pid is refused, keeping the first names.
        q.init("Another", "Again", 0.0f, nullptr, 1);
        EXPECT_EQ(out.text(), "Param::init: Param 1494 already initialized!\n");
    }
    // Both duplicates were entered in the name hash.
    bool has1494 = false, has1495 = false;
    for (const auto& bucket : Param::HashToPid)
        for (int e : bucket) {
            has1494 |= e == 1494;
            has1495 |= e == 1495;
        }
    EXPECT_TRUE(has1494);
    EXPECT_TRUE(has1495);
}

// Eight threads make the first Init calls at once. Each reads, after its own Init returns, the
// last product registration (pid 97) and pid 226's three names, so each must see 97 + 3.
TEST(ParamTableInit, ConcurrentFirstCallsSeeACompleteTable) {
    std::vector<std::thread> threads;
    std::vector<int> seen(8, 0);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] {
            Param::Init();
            // The last registration of the product: complete once Init returns.
            seen[i] = Param::infos[82 + 15].pid + Param::infos[226].numValues;
        });
    for (auto& t : threads)
        t.join();
    for (int v : seen)
        EXPECT_EQ(v, 97 + 3);
}
