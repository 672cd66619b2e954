#include "engine/debug.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <thread>

using sv1test::logRingContents;
using sv1test::StdoutCapture;

TEST(DebugLog, DiscardedLevelsLeaveNoTrace) {
    const int before = tul::sLogQueue.size();
    StdoutCapture out;
    tul::Debug::log(11, "voice %d\n", 3);
    tul::Debug::log(1, "tempo %d\n", 120);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(tul::sLogQueue.size(), before);
}

TEST(DebugLog, LevelZeroPrintsExactlyAsFormatted) {
    StdoutCapture out;
    tul::Debug::log(0, "value %d and %s", 42, "text");
    EXPECT_EQ(out.text(), "value 42 and text");
}

TEST(DebugLog, LevelTwoGoesToTheRingWithPrefix) {
    const std::string before = logRingContents();
    tul::Debug::log(2, "Timbre::setParam: Wrong pid %d!\n", 2000);
    const std::string after = logRingContents();
    EXPECT_EQ(after, before + "[0] Timbre::setParam: Wrong pid 2000!\n");
}

TEST(DebugLog, FullRingDropsAndCountsReportsWithoutBlocking) {
    // Fill the ring to its capacity of 65,535 characters.
    char line[1001];
    std::memset(line, 'x', 1000);
    line[1000] = 0;
    while (tul::sLogQueue.size() + 1004 <= tul::kLogRingSize - 1)
        tul::Debug::log(2, "%s", line);
    const int rest = tul::kLogRingSize - 1 - tul::sLogQueue.size() - 4;
    ASSERT_GE(rest, 0);
    line[rest] = 0;
    tul::Debug::log(2, "%s", line);
    ASSERT_TRUE(tul::sLogQueue.full());
    ASSERT_EQ(tul::sLogQueue.dropCount(), 0);

    const std::string contents = logRingContents();
    // One more message: its 6 characters plus every report they cause are
    // dropped. Each of the first 40 drops reports the full message, the 41st
    // the last message, both prefixed with "[0] ".
    tul::Debug::log(2, "%s", "ab");
    const int full = 4 + static_cast<int>(std::strlen("unnamed queue full. data will be dropped.\n"));
    const int last =
        4 + static_cast<int>(std::strlen("unnamed queue full. data will be dropped. No further reporting.\n"));
    EXPECT_EQ(tul::sLogQueue.dropCount(), 6 + 40 * full + last);
    EXPECT_EQ(logRingContents(), contents);

    // Later drops are silent and counted one by one; another thread is not held up.
    const int drops = tul::sLogQueue.dropCount();
    std::thread other([] { tul::Debug::log(2, "%s", "abc"); });
    other.join();
    EXPECT_EQ(tul::sLogQueue.dropCount(), drops + 7);
}
