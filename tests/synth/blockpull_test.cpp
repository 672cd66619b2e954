/*
 * Checks that dsp::BlockPull<16> serves pulls of any length from 16-frame blocks rendered on
 * demand, keeping a block's unused tail for the next pull.
 */
#include "synth/blockpull.h"

#include <gtest/gtest.h>

#include <vector>

// Pulls of any size, across block edges and with empty pulls between, hand
// out the rendered frames once each and in order.
TEST(BlockPull, PullsOfAnySizeHandOutEveryFrameOnceInOrder) {
    dsp::BlockPull<16> pull;
    int rendered = 0;
    int blocks = 0;
    auto render = [&](float* l, float* r) {
        for (int i = 0; i < 16; ++i, ++rendered) {
            l[i] = static_cast<float>(rendered);
            r[i] = -static_cast<float>(rendered);
        }
        ++blocks;
    };
    struct Step {
        int frames;
        int carriedAfter;
        int blocksAfter;
    };
    // Traced: 1 frame renders block 1 and keeps 15; 15 takes them; 17 renders two blocks and keeps
    // 15; 0 and -3 do nothing; 40 spends 15 kept plus two blocks, keeping 7.
    const Step steps[] = {{1, 15, 1},  {15, 0, 1}, {16, 0, 2}, {17, 15, 4}, {0, 15, 4},
                          {-3, 15, 4}, {40, 7, 6}, {5, 2, 6},  {2, 0, 6},   {3, 13, 7}};
    int next = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frames);
        // At least one element so data() is usable for empty pulls; 1e9 exposes any frame left
        // unwritten.
        std::vector<float> left(s.frames > 0 ? s.frames : 1, 1e9f), right(left);
        pull.pull(left.data(), right.data(), s.frames, render);
        for (int i = 0; i < s.frames; ++i, ++next) {
            ASSERT_EQ(left[i], static_cast<float>(next)) << i;
            ASSERT_EQ(right[i], -static_cast<float>(next)) << i;
        }
        EXPECT_EQ(pull.carriedFrames(), s.carriedAfter);
        EXPECT_EQ(blocks, s.blocksAfter);
    }
}
