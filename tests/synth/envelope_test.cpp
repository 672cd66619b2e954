// Envelopes and wave envelopes.
#include "synth/dsptables.h"
#include "synth/envelope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// start() comes after the parameters because the state it chooses depends on them: a delay of 0
// enters attack at once.
void setup(dsp::SV1Env& e, float delay, float attack, float decay, float sustain, float release) {
    e.delay = delay;
    e.attack = attack;
    e.decay = decay;
    e.sustain = sustain;
    e.release = release;
    e.start();
}

// The sequence of points a wave envelope approaches (each point listed once
// per visit), up to count visits or the number of steps.
std::vector<int> visits(dsp::SV1WaveEnv& w, int steps, std::size_t count = 100) {
    // The starting point is recorded before any step, and a point is added only when currentPoint
    // changes, so a held point appears once.
    std::vector<int> seq{w.currentPoint.load()};
    for (int i = 0; i < steps && seq.size() < count; ++i) {
        w.calc();
        if (w.currentPoint.load() != seq.back())
            seq.push_back(w.currentPoint.load());
    }
    return seq;
}

// Points alternating 0 and 1 with the fastest time (0.5 per step), so each
// segment takes two steps.
void fastAlternating(dsp::SV1WaveEnv& w) {
    // Even points are 1 and odd points 0. Time 0 selects the fastest rate (TIMT[0] = 32767), which
    // moves half the distance per step.
    for (int i = 0; i < 8; ++i) {
        w.pointValues[i] = (i % 2) ? 0.0f : 1.0f;
        w.pointTimes[i] = 0;
    }
    w.start();
}

} // namespace

TEST(Envelope, DelayMakesDPlusOneSilentSteps) {
    dsp::SV1Env e;
    setup(e, 3, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(e.state.load(), dsp::kEnvDelay);
    // A delay of 3 gives four calls that stay in the delay state with output 0; attack begins on
    // the fifth.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e.state.load(), dsp::kEnvDelay) << i;
        e.calc();
        EXPECT_EQ(e.value, 0.0f);
    }
    EXPECT_EQ(e.state.load(), dsp::kEnvAttack);
    e.calc();
    EXPECT_GT(e.value, 0.0f);

    dsp::SV1Env none;
    setup(none, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(none.state.load(), dsp::kEnvAttack);
}

TEST(Envelope, AttackApproachesFullLevelThroughTheRateTable) {
    dsp::SV1Env e;
    setup(e, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    const float r = static_cast<float>(dsp::TIMT[63]); // 445
    e.calc();
    // 3.0518509e-5 is the inverse of 32767 written as a constant. Each attack step adds (1 -
    // value) x r / 32767, an exponential approach to full level; with r = 445 the first step gives
    // about 0.0136.
    EXPECT_EQ(e.value, 3.0518509e-5f * r);
    const float v1 = e.value;
    e.calc();
    EXPECT_EQ(e.value, v1 + (3.0518509e-5f - v1 / 32767.0f) * r);
    int steps = 2;
    while (e.state.load() == dsp::kEnvAttack && steps < 10000) {
        e.calc();
        ++steps;
    }
    EXPECT_EQ(e.state.load(), dsp::kEnvDecay);
    // The attack stops at 0x7F00 / 32767, about 0.9922, instead of creeping toward 1 forever, and
    // snaps to exactly 1 as decay begins.
    EXPECT_EQ(e.value, 1.0f); // set once 0x7F00 / 32767 is passed
    EXPECT_GT(steps, 100);
}

TEST(Envelope, ZeroRatesJump) {
    // Attack 0: full level in one step; decay 0 as well: sustain in that step.
    dsp::SV1Env a;
    // With attack 0 the first step lands on 1.0 and enters decay; if decay is also 0, that same
    // step lands on sustain.
    setup(a, 0, 0.0f, 0.5f, 0.3f, 0.5f);
    a.calc();
    EXPECT_EQ(a.value, 1.0f);
    EXPECT_EQ(a.state.load(), dsp::kEnvDecay);

    dsp::SV1Env ad;
    setup(ad, 0, 0.0f, 0.0f, 0.3f, 0.5f);
    ad.calc();
    EXPECT_EQ(ad.value, 0.3f);
    EXPECT_EQ(ad.state.load(), dsp::kEnvSustain);

    // Release 0 ends at once.
    ad.startRelease();
    // startRelease records the level it leaves from and restarts the step count, so release timing
    // is measured from key-off.
    EXPECT_EQ(ad.releaseLevel, 0.3f);
    EXPECT_EQ(ad.stepCounter.load(), 0);
    ad.release = 0.0f;
    ad.calc();
    EXPECT_EQ(ad.value, 0.0f);
    EXPECT_EQ(ad.state.load(), dsp::kEnvFinished);
}

TEST(Envelope, DecayAndReleaseSequences) {
    dsp::SV1Env e;
    setup(e, 0, 0.0f, 0.25f, 0.5f, 0.25f);
    e.calc(); // attack done
    const float r = static_cast<float>(dsp::TIMT[31]);
    e.calc();
    // (0.5 x 65536 - 65536) x r / (32767 x 65536)
    EXPECT_EQ(e.value, 1.0f + static_cast<float>(-32768 * 4100) * 4.656755e-10f);
    EXPECT_EQ(e.state.load(), dsp::kEnvDecay);
    for (int i = 0; i < 2000 && e.state.load() == dsp::kEnvDecay; ++i)
        e.calc();
    // Fixed-point decay: it ends at sustain or stays within 1/65536 above it.
    EXPECT_GE(e.value, 0.5f);
    EXPECT_LT(e.value - 0.5f, 1.0f / 65536.0f);
    if (e.state.load() == dsp::kEnvSustain) {
        // In sustain the level is read from the parameter on every step, so a change shows up on
        // the next calc.
        e.sustain = 0.6f; // sustain follows the parameter
        e.calc();
        EXPECT_EQ(e.value, 0.6f);
    }

    e.startRelease();
    const float from = e.value;
    e.calc();
    // Release is multiplicative: each step removes value x r / 32767 until the envelope reaches
    // the finished state at 0.
    EXPECT_EQ(e.value, from - from * r / 32767.0f);
    int steps = 1;
    while (e.state.load() == dsp::kEnvRelease && steps < 100000) {
        e.calc();
        ++steps;
    }
    EXPECT_EQ(e.state.load(), dsp::kEnvFinished);
    EXPECT_EQ(e.value, 0.0f);
    const int counted = e.stepCounter.load();
    // The counter equals the number of release steps only because startRelease set it to 0.
    EXPECT_EQ(counted, steps);
    e.calc(); // finished envelopes keep counting
    EXPECT_EQ(e.stepCounter.load(), counted + 1);
    EXPECT_EQ(e.value, 0.0f);
}

// A default-constructed envelope is in state 0. Calling calc there leaves the value alone and only
// advances stepCounter.
TEST(Envelope, IdleStateOnlyCounts) {
    dsp::SV1Env e;
    e.value = 0.4f;
    e.calc();
    EXPECT_EQ(e.value, 0.4f);
    EXPECT_EQ(e.state.load(), 0);
    EXPECT_EQ(e.stepCounter.load(), 1);
}

// ---------------------------------------------------------------------------

TEST(WaveEnvelope, SustainLoopThenRelease) {
    dsp::SV1WaveEnv w;
    fastAlternating(w);
    w.keyOffPoint = 3;
    w.loopPoint = 1;
    w.loopMode = 1;
    // The loop point (1) lies before key-off (3), so arriving at 3 jumps back to 1 while the key
    // is held. Eleven visits contain three such jumps, and loopCounter counts them.
    EXPECT_EQ(visits(w, 100, 11), (std::vector<int>{0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(w.loopCounter.load(), 3);
    for (int i = 0; i < 3; ++i) // on to point 3 again
        w.calc();
    ASSERT_EQ(w.currentPoint.load(), 3);

    w.startRelease();
    // Release resumes at the point after key-off and restarts the step count, even though the
    // sustain loop was running.
    EXPECT_EQ(w.currentPoint.load(), 4);
    EXPECT_EQ(w.stepCounter.load(), 0);
    EXPECT_EQ(visits(w, 20), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(w.finished, 1);
    // Progress is a fraction of the segment scaled to 16384, so 16384 means the last segment is
    // complete and the output sits on point 7.
    EXPECT_EQ(w.progress.load(), 16384);
    EXPECT_EQ(w.value, 0.0f); // point 7's value
}

TEST(WaveEnvelope, ReleaseLoopAfterHoldingAtTheKeyOffPoint) {
    dsp::SV1WaveEnv w;
    fastAlternating(w);
    w.keyOffPoint = 2;
    w.loopPoint = 5;
    w.loopMode = 1;
    // Here the loop point (5) comes after key-off (2), so the envelope holds at 2 until release;
    // release then cycles 3, 4, 5 and back to 2 and never finishes.
    EXPECT_EQ(visits(w, 30), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.holding, 1);
    EXPECT_EQ(w.value, 1.0f);

    w.startRelease();
    EXPECT_EQ(w.holding, 0);
    EXPECT_EQ(visits(w, 100, 13), (std::vector<int>{3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3}));
    EXPECT_EQ(w.loopCounter.load(), 3);
    EXPECT_EQ(w.finished, 0);
}

TEST(WaveEnvelope, WithoutLoopItHoldsAndFinishes) {
    dsp::SV1WaveEnv w;
    fastAlternating(w);
    w.keyOffPoint = 7;
    w.loopPoint = 7;
    // A loop point equal to the key-off point is treated as no loop at all.
    w.loopMode = 1; // the loop point is not before the key-off point: no loop
    EXPECT_EQ(visits(w, 40), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(w.holding, 1);
    // Key-off is already the last point, so release has nowhere to move; the next calc marks the
    // envelope finished.
    w.startRelease(); // point 7 stays
    EXPECT_EQ(w.currentPoint.load(), 7);
    w.calc();
    EXPECT_EQ(w.finished, 1);
}

TEST(WaveEnvelope, ProgressWithinASegment) {
    dsp::SV1WaveEnv w;
    w.pointValues[0] = 1.0f;
    w.pointTimes[0] = 64; // TIMT[64] = 415
    w.keyOffPoint = 7;
    w.start();
    w.calc();
    // With TIMT[64] = 415, one step moves 415 x 1.5259255e-5, about 0.00633. Over a distance of
    // 1.0 that is 0.00633 x 16384, about 103.7, stored as 103.
    const float step = 415.0f * 1.5259255e-5f;
    EXPECT_EQ(w.value, step);
    EXPECT_EQ(w.progress.load(), static_cast<int>(step * 16384.0f / 1.0f));
    int last = 0;
    while (w.currentPoint.load() == 0) {
        w.calc();
        if (w.currentPoint.load() == 0) {
            EXPECT_GE(w.progress.load(), last);
            last = w.progress.load();
        }
    }
    EXPECT_EQ(w.value, 1.0f);
    // Reaching a point restarts progress at 0 and makes that point's value the new segment start.
    EXPECT_EQ(w.progress.load(), 0); // a new segment starts
    EXPECT_EQ(w.segmentStart, 1.0f);
}

TEST(WaveEnvelope, SegmentWithoutDistanceIsComplete) {
    // Holding at a key-off point whose value equals the previous point's.
    dsp::SV1WaveEnv w;
    w.pointValues[0] = 0.5f;
    w.pointValues[1] = 0.5f;
    w.keyOffPoint = 1;
    w.start();
    // Two equal values mean a segment of zero length; progress must still stay within 0..16384 and
    // reads as full while holding.
    for (int i = 0; i < 10; ++i) {
        w.calc();
        EXPECT_GE(w.progress.load(), 0);
        EXPECT_LE(w.progress.load(), 16384);
    }
    EXPECT_EQ(w.holding, 1);
    EXPECT_EQ(w.currentPoint.load(), 1);
    EXPECT_EQ(w.progress.load(), 16384);

    // A target moved under a running segment keeps the progress in range.
    dsp::SV1WaveEnv m;
    m.pointValues[0] = 1.0f;
    m.pointTimes[0] = 120;
    m.start();
    m.calc();
    // After one slow step the output is far below the moved start of 0.9, which would give a
    // negative fraction; it is clamped to 0. A distance of 1e-7 must still give a result in range.
    m.segmentStart = 0.9f;
    m.calc();
    EXPECT_EQ(m.progress.load(), 0);
    m.segmentStart = 1.0f - 1e-7f;
    m.calc();
    EXPECT_GE(m.progress.load(), 0);
    EXPECT_LE(m.progress.load(), 16384);
}

TEST(WaveEnvelope, OutOfRangePointsStayInside) {
    dsp::SV1WaveEnv w;
    fastAlternating(w);
    // The time 255 lies past the 128-entry rate table, and the key-off and loop points lie outside
    // 0..7. The envelope must still keep its current point within the eight points.
    w.pointTimes[3] = 255;
    w.keyOffPoint = 40;
    w.loopPoint = -9;
    w.loopMode = 1;
    for (int i = 0; i < 50; ++i)
        w.calc();
    EXPECT_GE(w.currentPoint.load(), 0);
    EXPECT_LE(w.currentPoint.load(), 7);
    w.startRelease();
    EXPECT_EQ(w.currentPoint.load(), 7);
    // A current point forced out of range is pulled back into 0..7 by the next step.
    w.currentPoint = 99;
    w.calc();
    EXPECT_LE(w.currentPoint.load(), 7);
}
