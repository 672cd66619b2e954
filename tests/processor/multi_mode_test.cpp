// Multi mode: the instruments in play, their key and velocity windows and
// enable and solo states, the eight voices they share, their values reaching
// the engine, and the level of their sum; and the render callback's blocks.
#include "playrig.h"
#include "synth/DSPParams.h"

using namespace sv1test;

namespace {

// Fixture for the multi-mode tests; each test builds its own PlayRig and adds no setup beyond
// ProcessorTest.
class MultiMode : public ProcessorTest {};

// The voice of a part holding a note that is not fading out.
bool holds(PlayRig& rig, int part, int note) {
    // A voice counts when it is not idle, not cancelled, and its effectiveNote matches. A
    // cancelled voice still sounding is reported by fading instead.
    for (const tul::Voice& v : rig.part(part).ensemble.voices)
        if (v.state.load() != tul::kVoiceIdle && !v.cancelled.load() && v.effectiveNote() == note)
            return true;
    return false;
}

bool fading(PlayRig& rig, int part, int note) {
    // Matches on the voice's note field, not effectiveNote. A voice counts only while it is
    // cancelled and not yet idle.
    for (const tul::Voice& v : rig.part(part).ensemble.voices)
        if (v.state.load() != tul::kVoiceIdle && v.cancelled.load() && v.note == note)
            return true;
    return false;
}

int fadingCount(PlayRig& rig, int part) {
    int n = 0;
    for (const tul::Voice& v : rig.part(part).ensemble.voices)
        n += v.state.load() != tul::kVoiceIdle && v.cancelled.load();
    return n;
}

} // namespace

TEST_F(MultiMode, InstrumentCountFollowsItsParameterOnlyInMultiMode) {
    PlayRig rig;
    // Value 1 on kFirstMulti in part 0 turns multi mode on. The count parameter is only read while
    // multi mode is on.
    rig.set(DSPParams::kFirstMulti, 0, 1.0f);
    // The eight steps map onto counts 1 to 8. For example, 1/7 is step 1, so the count is 2, and
    // 6/7 is step 6, so the count is 7.
    struct Case {
        float normalised;
        int count;
    };
    // The parameter has eight steps; a value just below a step counts as it.
    const Case cases[] = {{0.0f, 1}, {1.0f / 7.0f, 2}, {2.0f / 7.0f - 0.00001f, 3}, {6.0f / 7.0f, 7}, {1.0f, 8}};
    for (const Case& c : cases) {
        param(rig.p, "MultiInstCount").setValueNotifyingHost(c.normalised);
        rig.play(16);
        EXPECT_EQ(rig.p.instrumentCount, c.count) << c.normalised;
        EXPECT_TRUE(rig.p.kernel.multiMode);
    }
    // With multi mode off, instrumentCount reads 8 even though the count parameter now holds a
    // different step.
    rig.set(DSPParams::kFirstMulti, 0, 0.0f);
    rig.set(DSPParams::kMultiInstCount, 0, 2.0f);
    rig.play(16);
    EXPECT_FALSE(rig.p.kernel.multiMode);
    EXPECT_EQ(rig.p.instrumentCount, 8);
}

TEST_F(MultiMode, NotesReachTheInstrumentsWhoseWindowsAndStatesAdmitThem) {
    PlayRig rig;
    rig.multi(4);
    // Part 1 admits keys up to 59, part 2 admits keys from 60, part 3 admits velocities up to 64,
    // and part 4 is switched off.
    rig.set(DSPParams::kInstKeyLimitHigh, 1, 59.0f);
    rig.set(DSPParams::kInstKeyLimitLow, 2, 60.0f);
    rig.set(DSPParams::kInstVeloLimitHigh, 3, 64.0f);
    rig.set(DSPParams::kInstEnable, 4, 0.0f);
    rig.set(DSPParams::kInstVeloLimitLow, 5, 1.0f); // beyond the count: never plays
    rig.play(64);
    ASSERT_EQ(rig.p.instrumentCount, 4);

    struct Case {
        int note, velocity, channel;
        bool parts[9];
    };
    // Part 0 never holds a note here, because multi mode routes notes to parts 1 to 4. The limits
    // are inclusive: 59 at velocity 64 still reaches parts 1 and 3, while velocity 65 leaves part
    // 3 out. The channel changes from case to case and never changes the result.
    const Case cases[] = {
        {60, 100, 1, {false, false, true, false, false, false, false, false, false}},
        {40, 50, 7, {false, true, false, true, false, false, false, false, false}},
        {59, 64, 16, {false, true, false, true, false, false, false, false, false}},
        {60, 65, 3, {false, false, true, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        rig.play(64, {on(0, c.note, c.velocity, c.channel)});
        for (int part = 0; part < 9; ++part)
            EXPECT_EQ(holds(rig, part, c.note), c.parts[part])
                << "note " << c.note << " velocity " << c.velocity << " part " << part;
        rig.play(64, {off(0, c.note)});
        rig.run(0.05);
        // The cancel request clears any voice still releasing, so each case starts with no voice
        // left over from the one before.
        rig.p.cancelVoicesRequested = true;
        rig.run(0.05);
    }

    // A note-off reaches every instrument in play, whatever its window.
    rig.play(64, {on(0, 40)});
    ASSERT_TRUE(holds(rig, 1, 40));
    // Part 1's window now excludes 40 while the note is held, yet the note-off below must still
    // release it.
    rig.set(DSPParams::kInstKeyLimitLow, 1, 60.0f);
    rig.set(DSPParams::kInstKeyLimitHigh, 1, 127.0f);
    rig.play(64, {off(0, 40)});
    rig.play(64);
    const tul::Voice* v = rig.voiceWith(1, 40);
    ASSERT_NE(v, nullptr);
    // The comparison relies on release states ordering at or after kVoiceReleaseQueued.
    EXPECT_GE(v->state.load(), tul::kVoiceReleaseQueued);
}

TEST_F(MultiMode, ASoloedInstrumentSilencesTheOthers) {
    PlayRig rig;
    rig.multi(4);
    rig.play(64, {on(0, 60)});
    rig.run(0.05);
    for (int part = 1; part <= 4; ++part)
        ASSERT_TRUE(holds(rig, part, 60)) << part;

    // Value 2 of the enable record solos part 2. soloState then reads 2, and it returns to 1 once
    // no part is soloed.
    rig.set(DSPParams::kInstEnable, 2, 2.0f);
    rig.play(64);
    EXPECT_EQ(rig.p.soloState.load(), 2);
    // Every part not soloed fades out, every block.
    for (int part : {1, 3, 4})
        EXPECT_TRUE(fading(rig, part, 60)) << part;
    EXPECT_FALSE(fading(rig, 2, 60));
    rig.play(64, {on(0, 64)});
    for (int part = 1; part <= 4; ++part)
        EXPECT_EQ(holds(rig, part, 64), part == 2) << part;

    // Back to on: all four play again.
    rig.set(DSPParams::kInstEnable, 2, 1.0f);
    rig.play(64, {on(0, 67)});
    EXPECT_EQ(rig.p.soloState.load(), 1);
    EXPECT_FALSE(holds(rig, 2, 67)); // admitted with the solo state of the last render
    // By this block the render has seen soloState 1, so all four parts admit note 69.
    rig.play(64, {on(0, 69)});
    for (int part = 1; part <= 4; ++part)
        EXPECT_TRUE(holds(rig, part, 69)) << part;
}

TEST_F(MultiMode, InstrumentsInPlayShareEightVoices) {
    PlayRig rig;
    rig.multi(2);
    rig.play(64);
    // Each of the four notes sounds in both parts, which takes 4 × 2 = 8 voices, so all the shared
    // voices are busy.
    for (int note : {48, 50, 52, 53})
        rig.play(64, {on(0, note)});
    rig.run(0.05);
    ASSERT_EQ(rig.sounding(1) + rig.sounding(2), 8);

    // None free, none releasing: each instrument gives up its own oldest.
    rig.play(64, {on(0, 55)});
    for (int part : {1, 2}) {
        EXPECT_TRUE(fading(rig, part, 48)) << part;
        EXPECT_TRUE(holds(rig, part, 55)) << part;
        EXPECT_EQ(fadingCount(rig, part), 1) << part;
    }

    // Releasing voices go first, the one released first anywhere in play.
    rig.play(64, {off(0, 50)});
    // The short run lets the release of note 50 begin in both parts before note 57 arrives.
    rig.run(0.01);
    rig.play(64, {on(0, 57)});
    for (int part : {1, 2}) {
        EXPECT_TRUE(fading(rig, part, 50)) << part;
        EXPECT_TRUE(holds(rig, part, 57)) << part;
        // Note 52 is held, not releasing, so it survives while the releasing 50 voices are reused.
        EXPECT_TRUE(holds(rig, part, 52)) << part;
    }
}

TEST_F(MultiMode, FreeVoicesGoToTheInstrumentsInPartOrder) {
    PlayRig rig;
    rig.multi(3);
    rig.play(64);
    // Two notes in three parts take six voices, which leaves two of the eight free.
    rig.play(64, {on(0, 48)});
    rig.play(64, {on(0, 50)});
    rig.run(0.05);
    ASSERT_EQ(rig.sounding(1) + rig.sounding(2) + rig.sounding(3), 6);
    // Two voices free for three instruments: the third gives up its oldest.
    rig.play(64, {on(0, 52)});
    for (int part = 1; part <= 3; ++part)
        EXPECT_TRUE(holds(rig, part, 52)) << part;
    // Parts 1 and 2 take the two free voices in part order, so only part 3 has to give up note 48.
    EXPECT_EQ(fadingCount(rig, 1), 0);
    EXPECT_EQ(fadingCount(rig, 2), 0);
    EXPECT_TRUE(fading(rig, 3, 48));
}

TEST_F(MultiMode, AWaitingInstrumentWithoutAVoiceOfItsOwnStaysSilent) {
    PlayRig rig;
    rig.multi(3);
    // Part 3 is off while parts 1 and 2 fill all eight voices with four notes each, so it owns
    // none when it is switched back on.
    rig.set(DSPParams::kInstEnable, 3, 0.0f);
    rig.play(64);
    for (int note : {48, 50, 52, 53})
        rig.play(64, {on(0, note)});
    rig.run(0.05);
    rig.set(DSPParams::kInstEnable, 3, 1.0f);
    rig.play(64);
    rig.play(64, {on(0, 60)});
    EXPECT_TRUE(holds(rig, 1, 60));
    EXPECT_TRUE(holds(rig, 2, 60));
    // Nothing is free or releasing, and part 3 has no voice of its own to give up, so note 60 gets
    // no voice there.
    EXPECT_EQ(rig.voiceWith(3, 60), nullptr);
    EXPECT_EQ(rig.sounding(3), 0);
}

TEST_F(MultiMode, AMonoInstrumentAlreadySoundingTakesTheNoteAtOnce) {
    // Instrument 2 holds six notes and releases a seventh; instrument 1 holds
    // one: all eight voices are taken. A note only instrument 1 admits would
    // take the releasing voice of instrument 2, unless instrument 1 is mono.
    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "mono" : "poly");
        PlayRig rig;
        rig.multi(2);
        // Alloc mode 1 is the mono case. Part 1 admits keys up to 40 and part 2 admits keys from
        // 60.
        rig.set(DSPParams::kInstVoiceAllocMode, 1, mono ? 1.0f : 0.0f);
        rig.set(DSPParams::kInstKeyLimitHigh, 1, 40.0f);
        rig.set(DSPParams::kInstKeyLimitLow, 2, 60.0f);
        rig.play(64);
        // Note 36 goes to part 1 only, and notes 60 to 66 go to part 2 only. That is 1 + 7 = 8
        // voices, with 66 released.
        rig.play(64, {on(0, 36)});
        for (int note = 60; note <= 66; ++note)
            rig.play(64, {on(0, note)});
        rig.play(64, {off(0, 66)});
        rig.run(0.01);
        ASSERT_EQ(rig.sounding(1) + rig.sounding(2), 8);

        rig.play(64, {on(0, 38)});
        EXPECT_TRUE(holds(rig, 1, 38));
        // In poly mode note 38 takes part 2's releasing 66. In mono mode part 1 plays it on the
        // voice it already sounds, so 66 keeps releasing.
        EXPECT_EQ(fading(rig, 2, 66), !mono);
        for (int note = 60; note <= 65; ++note)
            EXPECT_TRUE(holds(rig, 2, note)) << note;
    }
}

TEST_F(MultiMode, ValuesReachAnInstrumentWhenItComesIntoPlay) {
    PlayRig rig;
    rig.set(DSPParams::kInstKeyLimitLow, 2, 30.0f); // instrument values wait for multi mode
    rig.set(DSPParams::kOsc1Detune, 3, 0.9f);
    rig.play(64);
    // Outside multi mode, part 2's keyLow stays at 0 even though the parameter holds 30.
    EXPECT_EQ(rig.part(2).keyLow, 0);

    rig.multi(2);
    rig.set(DSPParams::kMasterTune, 0, 0.25f);
    rig.play(64);
    EXPECT_EQ(rig.part(2).keyLow, 30);
    // Only two instruments are in play, so part 3's detune has not yet arrived.
    EXPECT_NE(rig.part(3).ensemble.timbres[0].getParam(DSPParams::kOsc1Detune), 0.9f);
    // Global values go to all eight instruments in multi mode.
    for (int part = 1; part <= 8; ++part)
        EXPECT_FLOAT_EQ(rig.part(part).ensemble.timbres[0].getParam(203), 0.25f) << part;

    // Step 2 means three instruments, which brings part 3 into play. Its waiting detune then
    // reaches the engine.
    rig.set(DSPParams::kMultiInstCount, 0, 2.0f);
    rig.play(64);
    EXPECT_FLOAT_EQ(rig.part(3).ensemble.timbres[0].getParam(DSPParams::kOsc1Detune), 0.9f);
}

TEST_F(MultiMode, TheSumIsScaledByTheLevelOfTheInstrumentCount) {
    // The counts run 1 to 6 and 8. Count 1 applies no level at all, while counts 6 and 8 share
    // 0.6.
    struct Case {
        int count;
        float level; // 0: none applied
    };
    const Case cases[] = {{1, 0.0f}, {2, 1.0f}, {3, 0.8f}, {4, 0.7f}, {5, 0.65f}, {6, 0.6f}, {8, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        PlayRig rig;
        rig.multi(c.count);
        rig.play(64, {on(0, 60)});
        rig.run(0.05);
        PluginProcessor& p = rig.p;
        float left[16], right[16];
        // Frames carried from earlier renders are drained first. After that, a 16-frame request
        // renders exactly one fresh block, whose samples remain in every part's output buffers.
        if (p.outputPull.carriedFrames() > 0)
            PluginProcessor_StreamResampleCallback(left, right, p.outputPull.carriedFrames(), &p);
        ASSERT_EQ(p.outputPull.carriedFrames(), 0);
        PluginProcessor_StreamResampleCallback(left, right, 16, &p);
        float loudest = 0.0f;
        // The comparison is exact, so it expects the callback to sum part 0 and then parts 1 to 8,
        // and to scale only after summing.
        for (int i = 0; i < 16; ++i) {
            float l = p.kernel.parts[0].outputLeft[i];
            float r = p.kernel.parts[0].outputRight[i];
            for (int part = 1; part < 9; ++part) {
                l += p.kernel.parts[part].outputLeft[i];
                r += p.kernel.parts[part].outputRight[i];
            }
            if (c.level > 0.0f) {
                l *= c.level;
                r *= c.level;
            }
            EXPECT_EQ(left[i], l) << i;
            EXPECT_EQ(right[i], r) << i;
            loudest = std::max(loudest, std::fabs(l));
        }
        // The loudness check makes sure the comparison did not pass on silent buffers.
        EXPECT_GT(loudest, 0.001f);
    }
}

TEST_F(MultiMode, BackInSingleModeTheInstrumentsFadeAndThenCostNothing) {
    PlayRig rig;
    rig.multi(2);
    rig.play(64, {on(0, 60)});
    rig.run(0.05);
    ASSERT_EQ(rig.sounding(1), 1);
    // Turning off multi mode cancels instrument 1's voice, so it fades instead of stopping
    // abruptly.
    rig.set(DSPParams::kFirstMulti, 0, 0.0f);
    rig.play(64);
    EXPECT_TRUE(fading(rig, 1, 60));
    rig.run(0.05);
    EXPECT_EQ(rig.sounding(1), 0);
    // Once the voice is idle, part 1's block counter must stop advancing. Part 5 never played, and
    // its counter must stay constant too.
    const std::uint64_t rendered = rig.part(1).blockSampleCounter;
    const std::uint64_t idle = rig.part(5).blockSampleCounter;
    rig.run(0.05);
    EXPECT_EQ(rig.part(1).blockSampleCounter, rendered);
    EXPECT_EQ(rig.part(5).blockSampleCounter, idle);
}

TEST_F(ProcessorTest, TheRenderCallbackKeepsWhatItRenderedBeyondTheRequest) {
    PlayRig rig;
    PluginProcessor& p = rig.p;
    DSPKernel::Part& single = p.kernel.parts[0];
    float left[64], right[64];
    const std::uint64_t time = p.kernel.sampleTime;
    const std::uint64_t blocks = single.blockSampleCounter;
    ASSERT_EQ(p.outputPull.carriedFrames(), 0);

    // Rendering happens in whole 16-frame blocks. A request for 40 frames renders 3 × 16 = 48,
    // carries 48 − 40 = 8, and advances sampleTime by the 40 requested.
    PluginProcessor_StreamResampleCallback(left, right, 40, &p);
    EXPECT_EQ(single.blockSampleCounter - blocks, 48u);
    EXPECT_EQ(p.outputPull.carriedFrames(), 8);
    EXPECT_EQ(p.kernel.sampleTime - time, 40u);

    // Five frames come out of the 8 carried, so no block is rendered and 3 frames remain.
    PluginProcessor_StreamResampleCallback(left, right, 5, &p);
    EXPECT_EQ(single.blockSampleCounter - blocks, 48u);
    EXPECT_EQ(p.outputPull.carriedFrames(), 3);
    EXPECT_EQ(p.kernel.sampleTime - time, 45u);

    // A zero-frame request changes neither the carry nor sampleTime.
    PluginProcessor_StreamResampleCallback(left, right, 0, &p);
    EXPECT_EQ(p.outputPull.carriedFrames(), 3);
    EXPECT_EQ(p.kernel.sampleTime - time, 45u);

    // Single mode never renders an instrument that has nothing to play.
    rig.run(0.1);
    for (int part = 1; part < 9; ++part)
        EXPECT_EQ(p.kernel.parts[part].blockSampleCounter, 0u) << part;
}

TEST_F(ProcessorTest, TheRenderCallbackFeedsTheMetersAndTheAnalyzer) {
    PlayRig rig;
    rig.play(64, {on(0, 60)});
    rig.run(0.1);
    // A sounding note must raise both channel peaks.
    EXPECT_GT(rig.p.outputMeterLeft.peak.load(), 0.01f);
    EXPECT_GT(rig.p.outputMeterRight.peak.load(), 0.01f);
    float ring[256];
    float ringRight[256];
    // readRings must return the full 256 frames that were requested.
    ASSERT_EQ(rig.p.analyzerCapture.readRings(ring, ringRight, 256), 256);
    float loudest = 0.0f;
    for (float s : ring)
        loudest = std::max(loudest, std::fabs(s));
    EXPECT_GT(loudest, 0.01f);
}

TEST_F(MultiMode, ControllerSwitchesGateBendAndPressurePerInstrument) {
    PlayRig rig;
    rig.multi(3);
    // Part 2 ignores the pitch wheel and part 1 ignores channel pressure, while per-note
    // aftertouch stays open to both.
    rig.set(201, 2, 0.0f); // InstPitchWheelEnable_P2: off
    rig.set(203, 1, 0.0f); // InstChanPressEnable_P1: off
    rig.set(DSPParams::kInstEnable, 3, 0.0f);
    rig.play(64);
    rig.play(64, {{0, juce::MidiMessage::pitchWheel(9, 16383)},
                  {0, juce::MidiMessage::channelPressureChange(2, 127)},
                  {0, juce::MidiMessage::aftertouchChange(1, 64, 127)}});
    auto timbre = [&](int part) -> tul::Timbre& { return rig.part(part).ensemble.timbres[0]; };
    // The wheel's top value, 16383, gives (16383 − 8192) / 8192 = 0.99987793. It arrives on
    // channel 9, and the pressure on channel 2, yet channel plays no part in which instruments
    // receive them.
    EXPECT_FLOAT_EQ(timbre(1).pitchBend, 0.99987793f);
    EXPECT_EQ(timbre(2).pitchBend, 0.0f);
    EXPECT_EQ(timbre(1).channelPressure, 0.0f);
    EXPECT_FLOAT_EQ(timbre(2).channelPressure, 1.0f);
    EXPECT_FLOAT_EQ(timbre(1).pressurePerNote[64], 1.0f);
    EXPECT_FLOAT_EQ(timbre(2).pressurePerNote[64], 1.0f);
    // Instrument 3 is switched off: nothing reaches it.
    EXPECT_EQ(timbre(3).pitchBend, 0.0f);
    EXPECT_EQ(timbre(3).channelPressure, 0.0f);
    // Nor the single part, in multi mode.
    EXPECT_EQ(timbre(0).pitchBend, 0.0f);
}
