#include "synth/dsp.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

// The host-rate output's silence test: zeros of either sign are silence;
// any other sample, anywhere in either channel, is not.
TEST(AllZero, SignedZerosAreSilenceAndAnyOtherSampleAnywhereIsNot) {
    for (const int n : {0, 1, 7, 8, 9, 16, 27}) {
        SCOPED_TRACE(n);
        std::vector<float> left(n + 1, 0.0f), right(n + 1, -0.0f);
        left[n] = 1.0f; // beyond the run: not looked at
        EXPECT_TRUE(dsp::allZero(left.data(), right.data(), n));
        for (int at = 0; at < n; ++at)
            for (const float x : {1e-45f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
                for (std::vector<float>* channel : {&left, &right}) {
                    const float kept = (*channel)[at];
                    (*channel)[at] = x;
                    EXPECT_FALSE(dsp::allZero(left.data(), right.data(), n)) << at << " " << x;
                    (*channel)[at] = kept;
                }
    }
}
