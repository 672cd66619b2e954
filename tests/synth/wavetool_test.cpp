// sv1tool wave / present.
#include "support/capture.h"

#include "synth/synthdata.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using sv1test::runSv1tool;

TEST(Sv1toolWave, PrintsBytesAndPresentFlags) {
    std::string sine;
    for (int i = 0; i < 64; ++i)
        sine += (i ? " " : "") + std::to_string(dsp::WAVE_SAMPLES[101][i]);
    EXPECT_EQ(runSv1tool("wave 0 0").out, sine + "\n");

    std::string saw;
    for (int i = 0; i < 64; ++i)
        saw += (i ? " " : "") + std::to_string(192 - i);
    EXPECT_EQ(runSv1tool("wave 88 2").out, saw + "\n");

    std::string flags = "0";
    for (int w = 1; w < 61; ++w)
        flags += " 1";
    // present prints 61 flags, one per position. Table 70 lacks only position 0.
    EXPECT_EQ(runSv1tool("present 70").out, flags + "\n");
    const auto none = runSv1tool("present 74");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out.find('1'), std::string::npos);
    // 61 one-character flags, each followed by a space or the newline.
    EXPECT_EQ(none.out.size(), 61u * 2);
}

TEST(Sv1toolWave, RejectsBadArguments) {
    for (const char* args : {"wave 89 0", "wave 0 61", "wave -1 0", "wave x 0", "wave 0", "wave 0 0 0", "present 89",
                             "present", "present 1 2", "present 3.5"}) {
        const auto r = runSv1tool(args);
        // Exit status 2 and an empty stdout for out-of-range, non-numeric, fractional or wrongly
        // counted arguments.
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}
