/*
 * Runs the command-line tool through runSv1tool and checks what it prints and its exit status for
 * the engine-text and engine-params commands.
 */
#include "support/capture.h"

#include <gtest/gtest.h>

#include <sstream>

using sv1test::runSv1tool;

TEST(Sv1toolEngine, EngineText) {
    EXPECT_EQ(runSv1tool("engine-text 1413 0.8").out, "-3.876 dB\n");
    EXPECT_EQ(runSv1tool("engine-text 0 4").out, " +2\n");
    EXPECT_EQ(runSv1tool("engine-text 1411 0.5").out, "0.50\n");
    // For id 5000 the tool still prints a line, but an empty one.
    EXPECT_EQ(runSv1tool("engine-text 5000 0.5").out, "\n");
    // A value that is not a number, a missing value or an unknown command each ends with status 2.
    EXPECT_EQ(runSv1tool("engine-text 12 abc").status, 2);
    EXPECT_EQ(runSv1tool("engine-text 12").status, 2);
    EXPECT_EQ(runSv1tool("no-such-command").status, 2);
}

TEST(Sv1toolEngine, EngineParamsListsEveryRegisteredPid) {
    const auto r = runSv1tool("engine-params");
    ASSERT_EQ(r.status, 0);
    std::istringstream in(r.out);
    std::string line;
    int lines = 0;
    bool sawTimbreMode = false;
    // Counts every output line and looks among them for one exact tab-separated line.
    while (std::getline(in, line)) {
        ++lines;
        if (line == "1418\tTimbreMode\t1\t3\t0")
            sawTimbreMode = true;
    }
    EXPECT_EQ(lines, 170 + 41);
    EXPECT_TRUE(sawTimbreMode);
}
