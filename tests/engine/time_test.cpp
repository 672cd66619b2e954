#include "engine/params.h"
#include "engine/time.h"
#include "synth/dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        tul::Param::Init();
        savedRate = dsp::dsp_sample_rate.load();
        dsp::dsp_sample_rate = dsp::kEngineRate;
        host = std::make_unique<tul::ParamHost>();
        time.init(*host);
    }
    void TearDown() override { dsp::dsp_sample_rate = savedRate; }

    // Sets a value the way the engine does between blocks.
    void setValue(int pid, float value) {
        host->queueValue(pid, value);
        host->processQueues();
    }
    static tul::HostPosition hostTempo(double bpm, bool valid = true) {
        tul::HostPosition p;
        p.tempoValid = valid;
        p.tempo = bpm;
        return p;
    }
    void block(const tul::HostPosition& p) {
        time.update(p);
        time.advance();
    }

    double savedRate = 0.0;
    std::unique_ptr<tul::ParamHost> host;
    tul::Time time;
};

} // namespace

TEST_F(TimeTest, InitialisationStartsAtTheDefaultTempo) {
    // 20 + 380 x 0.2631579f, in double precision.
    EXPECT_DOUBLE_EQ(time.tempo, 120.00000357627869);
    EXPECT_NEAR(time.tempo, 120.0000036, 1e-7);
    EXPECT_EQ(time.previousTempo, time.tempo);
    EXPECT_DOUBLE_EQ(time.samplesPerBeat, 250000.0 * 60.0 / time.tempo);
    EXPECT_EQ(time.engineRate, 250000.0);
    EXPECT_EQ(time.sampleClock, 0u);
    EXPECT_EQ(time.beatPosition, 0.0);
    EXPECT_FALSE(time.synced);
    EXPECT_FALSE(time.syncStart);
    EXPECT_EQ(time.syncValue, 0.0f);
    EXPECT_EQ(time.tempoSlot, &host->slots[tul::kPidTimeBpm]);
    EXPECT_EQ(time.syncSlot, &host->slots[tul::kPidTimeSync]);

    // Both values are bound to the timbre's endpoint.
    setValue(tul::kPidTimeBpm, 0.5f);
    setValue(tul::kPidTimeSync, 1.0f);
    EXPECT_EQ(time.tempoValue, 0.5f);
    EXPECT_EQ(time.syncValue, 1.0f);

    // Re-initialisation restarts the clock and returns to the defaults.
    block(hostTempo(90.0));
    time.init(*host);
    EXPECT_EQ(time.sampleClock, 0u);
    EXPECT_EQ(time.beatPosition, 0.0);
    EXPECT_EQ(time.syncValue, 0.0f);
    EXPECT_FALSE(time.synced);
}

TEST_F(TimeTest, EngineRateIsTakenAtInitialisation) {
    dsp::dsp_sample_rate = 44100.0;
    time.init(*host);
    dsp::dsp_sample_rate = dsp::kEngineRate;
    EXPECT_EQ(time.engineRate, 44100.0);
    time.update(hostTempo(120.0, false));
    EXPECT_DOUBLE_EQ(time.samplesPerBeat, 44100.0 * 60.0 / time.tempo);
}

TEST_F(TimeTest, SyncFollowsTheHostTempoAndSwitchesBack) {
    setValue(tul::kPidTimeSync, 1.0f);
    block(hostTempo(90.0));
    EXPECT_TRUE(time.synced);
    EXPECT_EQ(time.tempo, 90.0);
    EXPECT_NEAR(time.samplesPerBeat, 166666.67, 0.01);
    EXPECT_NEAR(time.beatPosition, 0.000096, 1e-12);
    EXPECT_EQ(time.sampleClock, 16u);

    block(hostTempo(100.0));
    EXPECT_EQ(time.previousTempo, 90.0);
    EXPECT_EQ(time.tempo, 100.0);

    // An invalid host tempo, or sync switched off, gives the internal tempo.
    block(hostTempo(100.0, false));
    EXPECT_FALSE(time.synced);
    EXPECT_EQ(time.tempo, tul::Time::internalTempo(time.tempoValue));
    block(hostTempo(100.0));
    EXPECT_TRUE(time.synced);
    setValue(tul::kPidTimeSync, 0.1f); // not above 0.1
    setValue(tul::kPidTimeBpm, 0.5f);
    block(hostTempo(100.0));
    EXPECT_FALSE(time.synced);
    EXPECT_EQ(time.tempo, 210.0);
    EXPECT_EQ(time.previousTempo, 100.0);
    EXPECT_EQ(time.sampleClock, 5u * 16u);
}

TEST_F(TimeTest, SyncStartIsClearedOnlyWhileSyncIsOn) {
    time.syncStart = true;
    time.update(hostTempo(120.0));
    EXPECT_TRUE(time.syncStart);
    setValue(tul::kPidTimeSync, 1.0f);
    time.update(hostTempo(120.0, false));
    EXPECT_FALSE(time.syncStart);
}

TEST_F(TimeTest, BeatPositionCountsBeatsFromSamples) {
    setValue(tul::kPidTimeSync, 1.0f);
    // One second at 120 beats per minute is two beats.
    for (int i = 0; i < 15625; ++i)
        block(hostTempo(120.0));
    EXPECT_EQ(time.sampleClock, 250000u);
    EXPECT_EQ(time.samplesPerBeat, 125000.0);
    EXPECT_NEAR(time.beatPosition, 2.0, 1e-9);

    // A part whose timbre is inactive only advances: the tempo stays.
    const double before = time.beatPosition;
    time.advance();
    EXPECT_EQ(time.sampleClock, 250016u);
    EXPECT_NEAR(time.beatPosition - before, 0.000128, 1e-15);
}

TEST_F(TimeTest, DegenerateHostTempos) {
    setValue(tul::kPidTimeSync, 1.0f);
    struct Case {
        double hostTempo;
        double beatStep; // per block
        bool synced;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A host tempo that is not a finite number falls back to the internal one.
    const double internalStep = 16.0 / (250000.0 * 60.0 / tul::Time::internalTempo(0.2631579f));
    const Case cases[] = {
        {0.0, 0.0, true},            // infinite beat: the position stands still
        {3.0e6, 16.0 / 60.0, true},  // 5 samples per beat: stepped as 60
        {-120.0, 16.0 / 60.0, true}, // negative length: stepped as 60
        {nan, internalStep, false},
        {inf, internalStep, false},
    };
    for (const Case& c : cases) {
        time.init(*host);
        setValue(tul::kPidTimeSync, 1.0f);
        block(hostTempo(c.hostTempo));
        EXPECT_EQ(time.synced, c.synced) << c.hostTempo;
        EXPECT_TRUE(std::isfinite(time.beatPosition)) << c.hostTempo;
        EXPECT_NEAR(time.beatPosition, c.beatStep, 1e-15) << c.hostTempo;
    }
}
