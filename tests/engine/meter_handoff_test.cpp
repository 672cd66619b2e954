// The level meter's block peak handed from the audio thread to the reader:
// raised by compare-and-exchange, taken by exchange, so a peak raised while
// the reader takes it is never lost.
#include "engine/meter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(LevelMeter, APeakRaisedWhileTheReaderTakesIsNeverLost) {
    constexpr int kBlocks = 200000;
    tul::VU vu;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    float loudest = 0.0f;
    std::thread audio([&] {
        alignas(16) float block[16] = {};
        vu.input = block;
        // Ever louder blocks: the last one is the loudest of all, and once
        // it is raised nothing raises the peak again. They go on until the
        // reader has taken twice meanwhile, however a loaded machine
        // schedules the two threads.
        int b = 0;
        while (++b <= kBlocks || reads.load() < 2) {
            block[b % 16] = static_cast<float>(b);
            vu.scanInput();
        }
        loudest = static_cast<float>(b - 1);
        done = true;
    });
    while (!done.load()) {
        vu.read();
        ++reads;
    }
    audio.join();
    vu.read();

    EXPECT_EQ(vu.hold, loudest);
    EXPECT_EQ(vu.peak.load(), 0.0f);
}

TEST(LevelMeter, DisplayValuesSpanEightyDecibels) {
    struct Case {
        float magnitude, display;
    };
    const Case cases[] = {{1.0f, 1.0f},   {0.01f, 0.5f},     {0.0001f, 0.0f},
                          {10.0f, 1.25f}, {0.000001f, 0.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(tul::VU::displayOf(c.magnitude), c.display, 1e-6f) << c.magnitude;
}
