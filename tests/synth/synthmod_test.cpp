// Modulation pool, the generators' control update, and the timbre's update
// rotation with its jitter and random table.
#include "engine/timbre.h"
#include "synth/dsptables.h"
#include "synth/synthmod.h"
#include "synth/synthtimbre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

using tul::SynthModPool;
namespace pid = tul::pid;

namespace {

// Fixture giving each test a fresh Timbre, SynthTimbre and SynthModPool. The pool reads parameters
// through its timbre pointer, and the two timbre objects point at each other, so set() and the
// pool calls only see one another once SetUp has linked them.
class Pool : public ::testing::Test {
protected:
    std::unique_ptr<tul::Timbre> timbre = std::make_unique<tul::Timbre>();
    std::unique_ptr<tul::SynthTimbre> st = std::make_unique<tul::SynthTimbre>();
    std::unique_ptr<SynthModPool> pool = std::make_unique<SynthModPool>();

    // Links the three objects before any test body runs; a test that called set() or a pool method
    // before these assignments would reach a timbre pointer that is not yet attached.
    void SetUp() override {
        timbre->synthTimbre = st.get();
        st->timbre = timbre.get();
        pool->timbre = timbre.get();
    }
    // Writes a parameter on the timbre by pid. The pool sees the change only at its next
    // updateTargets, startGenerators or updateGenerators call.
    void set(int p, float v) { timbre->setParam(p, v); }
    // Recomputes every slot from the current parameters before reading one, so each call reflects
    // the set() calls made just before it.
    float slot(int i) {
        pool->updateTargets();
        return pool->slots[i].value;
    }
};

// Source number that the tests select for a full-scale input. With it, a slot's value is the curve
// of its amount alone, as the first cases below show.
constexpr float kMaximum = 21.0f;

} // namespace

// A fresh pool has every source at zero except the maximum source, which is 1. Its slots are
// already mapped to their parameter pids, with slot 1 carrying no control pid.
TEST_F(Pool, Construction) {
    for (int s = 0; s < SynthModPool::kNumSources; ++s)
        EXPECT_EQ(pool->sources[s], s == tul::kSrcMaximum ? 1.0f : 0.0f) << s;
    EXPECT_EQ(pool->slots[0].sourcePid, pid::Osc1Mod1Source);
    EXPECT_EQ(pool->slots[0].controlPid, pid::Osc1Mod1Control);
    EXPECT_EQ(pool->slots[0].amountPid, pid::Osc1Mod1Amount);
    EXPECT_EQ(pool->slots[1].controlPid, -1);
    EXPECT_EQ(pool->slots[9].sourcePid, 178);
    EXPECT_EQ(pool->slots[31].amountPid, 129);
    EXPECT_EQ(pool->ampEnv.sustain, 1.0f);
    EXPECT_EQ(pool->lfo1Env.sustain, 1.0f);
    EXPECT_EQ(pool->waveEnv2.keyOffPoint, 7);
    EXPECT_EQ(pool->waveEnv2.loopPoint, 7);
    EXPECT_EQ(pool->waveEnv1.pointTimes[0], 67);
    EXPECT_EQ(pool->lfo2.symmetry, 0.5f);
    EXPECT_STREQ(tul::SynthMod::ModifierNames[0], "LFO 1");
    EXPECT_STREQ(tul::SynthMod::ModifierNames[23], "MIDI Clock Rate");
}

// The amount indexes a 128-entry curve at amount x 128: 0.75 gives entry 96, 6/128 gives entry 6,
// and 2.0 is held at entry 127. Amount 0.5 lands on the curve's zero.
TEST_F(Pool, AmountsRunThroughTheCurve) {
    set(pid::Osc1Mod2Source, kMaximum);
    struct Case {
        float amount, expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f},
        {1.0f, 65534.0f / 65536.0f}, // 32767/32768 after the 16-bit fraction: 0.99997
        {0.0f, -65534.0f / 65536.0f},
        {0.75f, 0.25f},                        // entry 96 = 8192
        {6.0f / 128.0f, -59824.0f / 65536.0f}, // the dip at entry 6: -29912/32768
        {2.0f, 65534.0f / 65536.0f},           // limited to entry 127
    };
    // Exact float equality holds because each expected value is a whole number over 65536.
    for (const Case& c : cases) {
        set(pid::Osc1Mod2Amount, c.amount);
        EXPECT_EQ(slot(1), c.expected) << c.amount;
    }
    // The source value is cut to a 16-bit fraction before the curve.
    pool->sources[tul::kSrcKeyTrack] = 0.3f;
    set(pid::Osc1Mod2Source, 6.0f);
    set(pid::Osc1Mod2Amount, 0.75f);
    // 0.3 x 65536 = 19660.8, which is cut to 19660. 19660 x 0.25 = 4915 exactly, so nothing is
    // lost to rounding.
    EXPECT_EQ(slot(1), 4915.0f / 65536.0f); // 19660/65536 x 0.25
}

TEST_F(Pool, VolumeSlotsAreBipolarAndLfoLevelIgnoresItsAmount) {
    set(pid::VolumeMod1Source, kMaximum);
    set(pid::VolumeMod1Control, kMaximum);
    set(pid::VolumeMod2Source, kMaximum);
    set(pid::VolumeMod1Amount, 0.75f);
    set(pid::VolumeMod2Amount, 0.25f);
    pool->updateTargets();
    EXPECT_EQ(pool->slots[tul::kSlotVolume1].value, 0.5f);
    EXPECT_EQ(pool->slots[tul::kSlotVolume2].value, -0.5f);

    set(pid::Lfo1LevelModSource, kMaximum);
    set(pid::Lfo1LevelModAmount, 0.0f);
    // The LFO 1 level slot reads the full source value even at amount 0, so its amount is not
    // applied.
    EXPECT_EQ(slot(tul::kSlotLfo1Level), 1.0f);
}

TEST_F(Pool, ControlSourceScalesAndInvalidNumbersGiveNothing) {
    set(pid::Osc1Mod1Source, kMaximum);
    set(pid::Osc1Mod1Amount, 0.75f);
    set(pid::Osc1Mod1Control, 7.0f); // velocity
    pool->sources[tul::kSrcVelocity] = 0.5f;
    // The curve gives 0.25 for 0.75, and velocity 0.5 as control halves it to 0.125.
    EXPECT_EQ(slot(0), 0.125f);
    set(pid::Osc1Mod1Control, 99.0f); // not a source: no scaling
    EXPECT_EQ(slot(0), 0.25f);
    set(pid::Osc1Mod1Control, 23.9999f); // integer part of value + 0.0001 is 24
    EXPECT_EQ(slot(0), 0.25f);

    set(pid::Osc1Mod1Source, 24.0f);
    // A source number past the table gives 0, not the unscaled amount; a bad control number, by
    // contrast, only drops the scaling.
    EXPECT_EQ(slot(0), 0.0f);
    set(pid::Osc1Mod1Source, 1e30f);
    EXPECT_EQ(slot(0), 0.0f);

    // Pids are overwritten directly so that lookups fall outside the parameter table.
    pool->slots[5].sourcePid = 1503; // pids outside the table
    pool->slots[6].amountPid = 5000;
    pool->slots[7].controlPid = 7000;
    set(pid::Osc2WaveMod2Source, kMaximum);
    set(pid::Osc2WaveMod2Amount, 0.75f);
    pool->updateTargets();
    // An out-of-range source or amount pid zeroes its slot. An out-of-range control pid leaves the
    // unscaled 0.25.
    EXPECT_EQ(pool->slots[5].value, 0.0f);
    EXPECT_EQ(pool->slots[6].value, 0.0f);
    EXPECT_EQ(pool->slots[7].value, 0.25f);
}

// ---------------------------------------------------------------------------
// Generators at note start, control update and release

TEST_F(Pool, FilterEnvelopeDelayOfOneHolds2144Updates) {
    set(pid::FilterEnvDelay, 1.0f);
    set(pid::FilterEnvAttack, 0.0f);
    set(pid::FilterEnvDecay, 0.5f);
    set(pid::FilterEnvSustain, 0.5f);
    pool->startGenerators();
    // 127^2 = 16129, and 16129 / 8 = 2016.125, floored to 2016; 127 + 2016 = 2143.
    EXPECT_EQ(pool->filterEnv.delay, 2143.0f); // 127 + floor(127^2 / 8)
    EXPECT_EQ(pool->filterEnv.state.load(), dsp::kEnvDelay);
    EXPECT_EQ(pool->ampEnv.state.load(), dsp::kEnvAttack);
    // The envelope stays at 0 for 2144 updates, one more than the delay value, before it switches
    // to attack.
    for (int i = 0; i < 2144; ++i) {
        pool->updateGenerators(625);
        ASSERT_EQ(pool->filterEnv.value, 0.0f) << i;
    }
    EXPECT_EQ(pool->filterEnv.state.load(), dsp::kEnvAttack);
    // With attack 0 the envelope reaches 1 in a single update, and the same update copies the
    // value into the filter envelope source.
    pool->updateGenerators(625);
    EXPECT_EQ(pool->filterEnv.value, 1.0f);
    EXPECT_EQ(pool->sources[tul::kSrcFilterEnv], 1.0f);
}

TEST_F(Pool, NoteStartSetsUpFromUnmodulatedParameters) {
    set(pid::Lfo1Decay, 0.5f);
    set(pid::Lfo2Decay, 0.0f);
    set(pid::Lfo1Delay, 0.1f); // floor(12.7) = 12: 12 + 18
    set(pid::AmpEnvAttack, 0.3f);
    set(pid::Osc1WaveEnvPt1Time, 0.5f);
    set(pid::Osc1WaveEnvPt1Val, 0.75f);
    set(pid::Osc1WaveEnvKeyOffPt, 3.0f);
    set(pid::Osc1WaveEnvLoopPt, 12.0f); // limited to point 7
    set(pid::Osc1WaveEnvLoopMode, 1.0f);
    // A time slot value set before the note start must not change pointTimes: 0.5 x 127 = 63.5
    // gives 63 from the parameter alone.
    pool->slots[tul::kSlotWaveEnv1Time].value = 0.9f; // not applied at the note start
    // Both phases are set to 999 first, to show which LFO the note start resets.
    pool->lfo1.phase = 999;
    pool->lfo2.phase = 999;

    pool->startGenerators();
    EXPECT_EQ(pool->lfo1Env.delay, 30.0f);
    EXPECT_EQ(pool->lfo1Env.state.load(), dsp::kEnvDelay);
    EXPECT_FLOAT_EQ(pool->lfo1Env.decay, 0.5f - 1.0f / 127.0f);
    EXPECT_EQ(pool->lfo1Env.sustain, 0.0f);
    EXPECT_EQ(pool->lfo2Env.sustain, 1.0f); // a decay of 0 keeps the LFO at full level
    EXPECT_EQ(pool->lfo2Env.decay, 0.0f);
    EXPECT_EQ(pool->lfo1.phase, 0);   // delayed LFO starts from 0
    EXPECT_EQ(pool->lfo2.phase, 999); // free LFO runs on
    // The restart flag is set on both LFOs, delayed or free.
    EXPECT_EQ(pool->lfo1.restart, 1);
    EXPECT_EQ(pool->lfo2.restart, 1);
    EXPECT_EQ(pool->ampEnv.attack, 0.3f);
    EXPECT_EQ(pool->waveEnv1.pointTimes[0], 63);
    EXPECT_EQ(pool->waveEnv1.pointValues[0], 0.75f);
    EXPECT_EQ(pool->waveEnv1.keyOffPoint, 3);
    EXPECT_EQ(pool->waveEnv1.loopPoint, 7);
    EXPECT_EQ(pool->waveEnv1.loopMode, 1);
    EXPECT_EQ(pool->waveEnv1.currentPoint.load(), 0);
    EXPECT_EQ(pool->waveEnv1.value, 0.0f);
}

TEST_F(Pool, ControlUpdateAppliesModulationAndWritesSources) {
    set(pid::AmpEnvAttack, 0.25f);
    set(pid::AmpEnvSustain, 0.8f);
    set(pid::Osc1WaveEnvPt1Time, 0.25f);
    set(pid::Osc1WaveEnvPt1Val, 0.5f);
    set(pid::Osc2WaveEnvPt1Val, 0.95f);
    set(pid::Lfo1Speed, 0.5f);
    set(pid::Lfo1Waveform, 2.0f); // pulse
    set(pid::Lfo1LevelModSource, kMaximum);
    pool->startGenerators();
    // Slots are computed first and then overwritten by hand. updateGenerators uses these values as
    // they stand, so it does not recompute the targets itself.
    pool->updateTargets();
    pool->slots[tul::kSlotAmpAttack].value = 0.5f;     // attack x 2
    pool->slots[tul::kSlotAmpSustain].value = 1.0f;    // sustain x 3, limited to 1
    pool->slots[tul::kSlotWaveEnv1Time].value = 0.8f;  // +0.1
    pool->slots[tul::kSlotWaveEnv1Level].value = 0.8f; // +0.1
    pool->slots[tul::kSlotWaveEnv2Level].value = 0.8f; // limited to 1
    pool->updateGenerators(625);

    EXPECT_EQ(pool->ampEnv.attack, 0.5f);
    EXPECT_EQ(pool->ampAttackCopy, 0.5f);
    EXPECT_EQ(pool->ampEnv.sustain, 1.0f);
    // 0.25 + 0.1 = 0.35, and 127 x 0.35 = 44.45, kept as 44.
    EXPECT_EQ(pool->waveEnv1.pointTimes[0], 44); // 127 x 0.35
    EXPECT_FLOAT_EQ(pool->waveEnv1.pointValues[0], 0.6f);
    // 0.95 + 0.1 = 1.05 is held at 1.
    EXPECT_EQ(pool->waveEnv2.pointValues[0], 1.0f);

    EXPECT_EQ(pool->sources[tul::kSrcVolEnv], pool->ampEnv.value);
    EXPECT_GT(pool->ampEnv.value, 0.0f);
    EXPECT_EQ(pool->sources[tul::kSrcWaveEnv], pool->waveEnv1.value);
    EXPECT_EQ(pool->sources[tul::kSrcLfo1Env], 1.0f); // attack 0: full at once
    // The pulse output is a signed 16-bit value, and the source is that value over 32768.
    EXPECT_EQ(pool->lfo1.output, 32767);
    EXPECT_EQ(pool->sources[tul::kSrcLfo1], 32767.0f / 32768.0f);

    // Synced: the part's shared LFO value replaces the voice's own.
    set(pid::Lfo1Sync, 1.0f);
    // 16384 / 32768 = 0.5. Once synced, the voice's own output of 32767 is no longer used.
    st->sharedLfo1 = 16384;
    pool->updateGenerators(625);
    EXPECT_EQ(pool->sources[tul::kSrcLfo1], 0.5f);
}

TEST_F(Pool, LfoTicksRandomBytesAndPhaseShift) {
    set(pid::Lfo1Speed, 1.0f);
    set(pid::Lfo1Waveform, 0.0f);
    set(pid::Lfo2PhaseShift, 0.5f);
    pool->voiceIndex = 3;
    // lastTick starts at 0, so 8 - 0 = 8, and 8 >> 2 gives 2 phase steps of 8128 each.
    st->tickCounter = 8; // two steps since the last update (8 >> 2)
    pool->updateGenerators(625);
    EXPECT_EQ(pool->lastTick, 8);
    EXPECT_EQ(pool->lfo1.phase, 2 * 8128);
    // LFO 2 starts 15163 ahead of LFO 1's advanced phase, then steps too.
    EXPECT_EQ(pool->lfo2.phase, (2 * 8128 + 15163 + 2 * 8128) & 0xFFFF);
    EXPECT_EQ(pool->lfo2.rate, pool->lfo1.rate);

    st->tickCounter = 9; // 1 >> 2: no step
    pool->updateGenerators(625);
    EXPECT_EQ(pool->lfo1.phase, 2 * 8128);
    // The cast to 16 bits keeps the difference correct even after either phase wraps.
    EXPECT_EQ(static_cast<std::uint16_t>(pool->lfo2.phase - pool->lfo1.phase), 15163);

    // Humanize takes the byte at the timbre's index (255 reads entry 0);
    // each voice its own byte for S&H.
    set(pid::Lfo1Humanize, 1.0f);
    set(pid::Lfo1Speed, 0.5f);
    set(pid::Lfo1Waveform, 4.0f);
    st->randomTable[0] = 100;
    st->randomTable[3] = 0xAB;
    st->randomIndex = 255;
    // 13 - 9 = 4, and 4 >> 2 gives a single step.
    st->tickCounter = 13; // from 9: one step
    pool->lfo1.phase = 0;
    pool->lfo1.restart = 0;
    pool->updateGenerators(625);
    // 100 x 4 + 8128 = 8528, and 8528 x 0.5 = 4264.
    EXPECT_EQ(pool->lfo1.phase, 4264); // (100 x 4 + 8128) x 0.5
    pool->lfo1.restart = 1;
    pool->updateGenerators(625);
    // The sample-and-hold byte 0xAB goes into the high byte. As int16, 0xAB00 is negative: 43776 -
    // 65536 = -21760.
    EXPECT_EQ(pool->lfo1.output, static_cast<std::int16_t>(0xAB00)); // (255 + 3) mod 255 = 3
}

// A clocked LFO's rate depends on tick movement. With no new ticks its rate is 0 and its phase
// holds, while the LFO with ratio 11 stays still even once ticks arrive.
TEST_F(Pool, ClockedLfoWithoutTicksStandsStill) {
    set(pid::Lfo1Clocked, 1.0f);
    set(pid::Lfo1Ratio, 4.0f);
    set(pid::Lfo2Clocked, 1.0f);
    set(pid::Lfo2Ratio, 11.0f); // the zero ratio
    pool->lfo1.phase = 321;
    pool->lfo2.phase = 654;
    pool->updateGenerators(625); // tick counter unchanged: t = 0
    EXPECT_EQ(pool->lfo1.rate, 0.0f);
    EXPECT_EQ(pool->lfo1.phase, 321);
    st->tickCounter = 8;
    pool->updateGenerators(625);
    EXPECT_GT(pool->lfo1.phase, 321);
    EXPECT_EQ(pool->lfo2.phase, 654);
}

TEST_F(Pool, ReleaseLeavesTheLfoEnvelopesRunning) {
    set(pid::AmpEnvAttack, 0.0f);
    set(pid::AmpEnvDecay, 0.0f);
    set(pid::AmpEnvSustain, 0.7f);
    set(pid::FilterEnvAttack, 0.0f);
    set(pid::FilterEnvDecay, 0.0f);
    set(pid::FilterEnvSustain, 0.4f);
    set(pid::Osc1WaveEnvKeyOffPt, 2.0f);
    set(pid::Osc2WaveEnvKeyOffPt, 7.0f);
    pool->startGenerators();
    // One update with attack and decay at 0 brings both envelopes to sustain, so the release
    // starts from the sustain levels 0.7 and 0.4.
    pool->updateGenerators(625);
    pool->releaseGenerators();
    EXPECT_EQ(pool->ampEnv.state.load(), dsp::kEnvRelease);
    EXPECT_EQ(pool->ampEnv.releaseLevel, 0.7f);
    EXPECT_EQ(pool->filterEnv.state.load(), dsp::kEnvRelease);
    EXPECT_EQ(pool->filterEnv.releaseLevel, 0.4f);
    EXPECT_EQ(pool->filterEnv.stepCounter.load(), 0);
    EXPECT_EQ(pool->lfo1Env.state.load(), dsp::kEnvSustain);
    EXPECT_EQ(pool->waveEnv1.released, 1);
    // Key-off point 2 sends the envelope to point 3, while key-off point 7 stays on point 7.
    EXPECT_EQ(pool->waveEnv1.currentPoint.load(), 3);
    EXPECT_EQ(pool->waveEnv2.currentPoint.load(), 7);
}

// ---------------------------------------------------------------------------
// Update rotation and jitter

TEST(Jitter, FirstDrawFromTheSeedIsFixed) {
    // The generator is static and shared, so it is seeded here. The asserted state is exactly one
    // step from the seed, so constructing t does not draw from it.
    tul::SynthTimbre::jitterRNG = 1846;
    tul::SynthTimbre t;
    t.updateJitter();
    // 1846 x 1103515345 + 12957 = 1274841523 (mod 2^32); mod 32841 = 19585.
    EXPECT_EQ(tul::SynthTimbre::jitterRNG.load(), 1274841523u);
    // 19585 falls in bucket 15 of the cumulative table, so period index 15 is chosen.
    const int n = 15;
    ASSERT_LT(dsp::JITTER_CUM_DISTR[n - 1], 19585);
    ASSERT_GE(dsp::JITTER_CUM_DISTR[n], 19585);
    EXPECT_EQ(t.jitterPeriod, 15.0f * 2.42312e-6f + 0.002189888f);
    // The first turn goes to voice 0.
    EXPECT_EQ(t.selectedVoice, 0);
}

TEST(Jitter, PeriodsSpanTheirRange) {
    tul::SynthTimbre t;
    float lo = 1.0f, hi = 0.0f;
    // Over 20000 draws the smallest period is the base alone (index 0), and the largest is bounded
    // by index 299.
    for (int i = 0; i < 20000; ++i) {
        t.updateJitter();
        lo = std::min(lo, t.jitterPeriod);
        hi = std::max(hi, t.jitterPeriod);
    }
    EXPECT_EQ(lo, 0.002189888f); // index 0 takes about 9% of the draws
    EXPECT_LE(hi, 299.0f * 2.42312e-6f + 0.002189888f);
    EXPECT_GT(hi, 0.0028f);
}

TEST(Jitter, RotationGivesEveryVoiceATurnAndRequestsComeFirst) {
    tul::SynthTimbre t;
    std::vector<int> order;
    for (int i = 0; i < 10; ++i) {
        t.updateJitter();
        order.push_back(t.selectedVoice);
    }
    // The rotation runs over 8 voices and wraps, so the ninth and tenth turns go to 0 and 1 again.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}));

    // Voice 5 asks (a note start); voice 0 asks again although it had its turn.
    t.voiceEventMask = (1 << 5) | (1 << 0);
    order.clear();
    for (int i = 0; i < 8; ++i) {
        t.updateJitter();
        order.push_back(t.selectedVoice);
    }
    // Requests are served first: 0, although already used this round, then 5. The rotation then
    // resumes at 2, skips 5, which is now used, and after 7 completes the round and starts over at
    // 0.
    EXPECT_EQ(order, (std::vector<int>{0, 5, 2, 3, 4, 6, 7, 0}));
    EXPECT_EQ(t.voiceEventMask, 0);

    // A request that completes the round starts a new one.
    tul::SynthTimbre u;
    // 0x7F marks voices 0 to 6 as used this round.
    u.usedMask = 0x7F;
    u.voiceEventMask = 0x80;
    u.updateJitter();
    EXPECT_EQ(u.selectedVoice, 7);
    // Serving voice 7 fills the round, so the used mask is cleared.
    EXPECT_EQ(u.usedMask, 0);
    // Bits of voices that do not exist are dropped.
    u.voiceEventMask = 0x300;
    u.updateJitter();
    EXPECT_EQ(u.selectedVoice, 0);
    EXPECT_EQ(u.voiceEventMask, 0);
}

TEST(Jitter, ResetFillsTheRandomTableFromTheSharedGenerator) {
    tul::SynthTimbre::randMemGen = 1846;
    auto timbre = std::make_unique<tul::Timbre>();
    tul::SynthTimbre t;
    t.reset(timbre.get());
    EXPECT_EQ(t.timbre, timbre.get());
    EXPECT_EQ(t.randomTable[0], 179); // low byte of 1274841523
    std::uint32_t x = 1846;
    // Each of the 256 entries is the low byte of the next step of x x 1103515345 + 12957 (mod
    // 2^32).
    for (int i = 0; i < 256; ++i) {
        x = x * 1103515345u + 12957u;
        ASSERT_EQ(t.randomTable[i], x & 0xFF) << i;
    }
    // After reset the shared generator sits at the 256th state, so the next fill carries on from
    // there.
    EXPECT_EQ(tul::SynthTimbre::randMemGen.load(), x);
    EXPECT_GT(t.jitterPeriod, 0.0f);

    // A second part continues the process-wide sequence.
    tul::SynthTimbre second;
    second.fillRandomTable();
    EXPECT_EQ(second.randomTable[0], (x * 1103515345u + 12957u) & 0xFF);

    t.randomIndex = 255;
    // Index 255 reads entry 0, and the voice byte is (255 + 3) mod 255 = 3. With index 100 the
    // reads are entries 100 and 107.
    EXPECT_EQ(t.humanizeByte(), t.randomTable[0]);
    EXPECT_EQ(t.voiceRandomByte(3), t.randomTable[3]);
    t.randomIndex = 100;
    EXPECT_EQ(t.humanizeByte(), t.randomTable[100]);
    EXPECT_EQ(t.voiceRandomByte(7), t.randomTable[107]);
}

// Both threads step the one static generator. The sorted results match the first 200000 states of
// the sequence only if every step is a single atomic read-modify-write, since a lost update would
// repeat a value or skip one.
TEST(Jitter, GeneratorsAdvanceAtomicallyAcrossThreads) {
    // Two instances drawing at once see the one sequence, no step lost or
    // repeated.
    constexpr int kSteps = 100000;
    tul::SynthTimbre::randMemGen = 1846;
    std::vector<std::uint32_t> a(kSteps), b(kSteps);
    std::thread ta([&] {
        for (auto& v : a)
            v = tul::SynthTimbre::step(tul::SynthTimbre::randMemGen);
    });
    std::thread tb([&] {
        for (auto& v : b)
            v = tul::SynthTimbre::step(tul::SynthTimbre::randMemGen);
    });
    ta.join();
    tb.join();
    std::vector<std::uint32_t> all(a);
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    std::vector<std::uint32_t> expected;
    std::uint32_t x = 1846;
    for (int i = 0; i < 2 * kSteps; ++i) {
        x = x * 1103515345u + 12957u;
        expected.push_back(x);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    // The final state is the 200000th step, so no step was dropped.
    EXPECT_EQ(tul::SynthTimbre::randMemGen.load(), x);
}
