// The framework voice's state machine: onset, release, legato onsets, the
// fade of a stolen voice, and requests that arrive before a note started.
#include "engine/voice.h"
#include "support/capture.h"
#include "support/voicerig.h"

#include <gtest/gtest.h>

#include <memory>

using sv1test::VoiceRig;
using tul::Voice;
namespace pid = tul::pid;

namespace {

// Runs blocks, giving voice v its turn in the first, until it has sounded
// for n blocks.
void play(VoiceRig& rig, int v, int n) {
    rig.turn(v, 0);
    for (int b = 0; b < n; ++b)
        rig.block();
}

} // namespace

TEST(Voice, OnsetStartsTheQueuedNoteAtItsPitch) {
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    rig->ens->tuning.transpose = -12.0f;
    Voice& v = rig->voice(0);

    rig->alloc().doOnsetVoice(64, 60, 0.7f, 1234, 2);
    EXPECT_EQ(v.state.load(), tul::kVoiceOnsetQueued);
    EXPECT_EQ(rig->timbre().newestOnsetVoice, &v);
    EXPECT_TRUE(rig->timbre().newestOnset);
    rig->st->voiceEventMask = 0;

    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceActive);
    EXPECT_EQ(v.note, 64);
    EXPECT_EQ(v.previousNote, 60);
    EXPECT_EQ(v.velocity, 0.7f);
    EXPECT_EQ(v.onsetTime, 1234);
    EXPECT_EQ(v.source, 2);
    EXPECT_EQ(v.samplesSinceOnset, 16);
    EXPECT_EQ(v.levelVelocity, 0.7f);
    EXPECT_EQ(v.pitch, 52.0f);
    EXPECT_EQ(v.previousPitch, 48.0f);
    EXPECT_FALSE(v.silenced.load());
    EXPECT_EQ(rig->sv[0].notePitch, 52.0f);
    EXPECT_EQ(rig->sv[0].onsetTrigger, 1);
    EXPECT_EQ(rig->st->voiceEventMask, 1); // asks for an early turn

    // A note outside the keyboard takes the pitch of the last key, without
    // the transpose, and is logged.
    rig->alloc().doOnsetVoice(130, -1, 1.0f, 2000, 0);
    rig->block();
    EXPECT_EQ(rig->voice(1).pitch, 127.0f);
    EXPECT_EQ(rig->voice(1).previousPitch, 0.0f);
    EXPECT_NE(sv1test::logRingContents().find("Tuning::pitchForNote: Note out of range 130!\n"), std::string::npos);
}

TEST(Voice, ReleaseStartsAtTheNextBlock) {
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    Voice& v = rig->voice(0);
    rig->alloc().doOnsetVoice(60, -1, 1.0f, rig->now(), 0);
    play(*rig, 0, 10);

    rig->alloc().doReleaseVoice(60, 0.4f, 777);
    EXPECT_EQ(v.state.load(), tul::kVoiceReleaseQueued);
    EXPECT_EQ(v.queuedReleaseVelocity, 0.4f);
    rig->st->voiceEventMask = 0;
    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceReleasing);
    EXPECT_EQ(v.releaseVelocity, 0.4f);
    EXPECT_EQ(v.releaseStartTime, 777);
    EXPECT_EQ(v.releasePosition, 160);
    EXPECT_EQ(rig->st->voiceEventMask, 1);
    EXPECT_EQ(rig->sv[0].released, 1); // the product voice took it in the same block
    EXPECT_EQ(rig->sv[0].pool.ampEnv.state.load(), dsp::kEnvRelease);
}

TEST(Voice, LegatoOnsetRetriggersOnlyInRetriggerModes) {
    struct Case {
        float allocMode;
        bool retrigger;
    };
    const Case cases[] = {{0.0f, true}, {1.0f, true}, {3.0f, true}, {4.0f, false}, {6.0f, false}};
    for (const Case& c : cases) {
        auto rig = std::make_unique<VoiceRig>();
        rig->manualTurns = true;
        rig->timbre().performer.monoFlag = 1;
        rig->set(pid::InstVoiceAllocMode, c.allocMode);
        Voice& v = rig->voice(0);
        rig->alloc().doOnsetMonoVoice(60, -1, 1.0f, rig->now(), 0);
        play(*rig, 0, 20);
        const float before = v.out[2][15];
        ASSERT_NE(before, 0.0f);

        rig->alloc().doOnsetMonoVoice(64, 60, 1.0f, rig->now(), 0);
        EXPECT_EQ(v.state.load(), tul::kVoiceLegatoQueued);
        rig->st->voiceEventMask = 0;
        rig->block();
        EXPECT_EQ(v.state.load(), tul::kVoiceActive);
        EXPECT_EQ(v.note, 64);
        EXPECT_EQ(v.previousNote, 60);
        EXPECT_EQ(rig->sv[0].notePitch, 64.0f);
        EXPECT_EQ(rig->sv[0].onsetTrigger, c.retrigger ? 1 : 0) << c.allocMode;
        EXPECT_EQ(rig->st->voiceEventMask, c.retrigger ? 1 : 0) << c.allocMode;
        if (!c.retrigger) {
            EXPECT_NE(v.out[2][0], 0.0f); // goes on sounding
        }
    }
}

TEST(Voice, StolenVoiceFadesOutInPolyAndRestartsAtOnceInMono) {
    // Poly: 8 sounding notes; a ninth steals voice 0, which fades out over
    // 256 blocks and then starts the new note.
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    for (int n = 0; n < 8; ++n) {
        rig->alloc().doOnsetVoice(50 + n, -1, 1.0f, rig->now(), 0);
        play(*rig, n, 4);
    }
    Voice& v = rig->voice(0);
    rig->alloc().doOnsetVoice(80, -1, 1.0f, rig->now(), 0);
    EXPECT_EQ(v.state.load(), tul::kVoiceOnsetQueued);
    EXPECT_FALSE(v.isPlaying());
    for (int b = 0; b < 256; ++b) {
        rig->block();
        ASSERT_EQ(v.note, 50) << b; // the old note fades
        ASSERT_EQ(v.cancelled.load(), b < 255) << b;
    }
    EXPECT_EQ(v.state.load(), tul::kVoiceOnsetQueued);
    EXPECT_TRUE(v.silenced.load());
    EXPECT_TRUE(v.isPlaying());
    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceActive);
    EXPECT_EQ(v.note, 80);
    EXPECT_EQ(rig->sv[0].onsetTrigger, 1);

    // Mono: a releasing voice retaken by a new note starts it at the next block.
    auto mono = std::make_unique<VoiceRig>();
    mono->manualTurns = true;
    mono->timbre().performer.monoFlag = 1;
    Voice& m = mono->voice(0);
    mono->alloc().doOnsetMonoVoice(60, -1, 1.0f, mono->now(), 0);
    play(*mono, 0, 4);
    mono->alloc().doReleaseMonoVoice(60, -1, 0.0f, nullptr, mono->now(), 0);
    mono->block();
    ASSERT_EQ(m.state.load(), tul::kVoiceReleasing);
    mono->alloc().doOnsetMonoVoice(62, 60, 1.0f, mono->now(), 0);
    mono->block();
    EXPECT_EQ(m.state.load(), tul::kVoiceActive);
    EXPECT_EQ(m.note, 62);
    EXPECT_FALSE(m.cancelled.load());
}

TEST(Voice, ReleaseOfANoteThatNeverStartedEndsTheVoice) {
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    Voice& v = rig->voice(0);
    rig->alloc().doOnsetVoice(60, -1, 1.0f, rig->now(), 0);
    rig->alloc().doReleaseVoice(60, 0.0f, rig->now());
    EXPECT_EQ(v.state.load(), tul::kVoiceReleaseQueued);
    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceIdle);
    EXPECT_TRUE(v.silenced.load());
    EXPECT_EQ(rig->sv[0].releaseTrigger, 0);
    EXPECT_EQ(rig->timbre().getNewestActiveVoice(), nullptr);

    // The voice's next note is not cut short by that release.
    rig->alloc().lastAllocated = 7;
    rig->alloc().doOnsetVoice(64, -1, 1.0f, rig->now(), 0);
    ASSERT_EQ(v.state.load(), tul::kVoiceOnsetQueued);
    play(*rig, 0, 4);
    EXPECT_EQ(v.state.load(), tul::kVoiceActive);
    EXPECT_EQ(rig->sv[0].released, 0);
}

TEST(Voice, LegatoOntoANoteThatHasNotStartedStartsIt) {
    // Two keys within one block in a single-trigger mode: the second moves
    // the queued voice legato, which has nothing sounding to glide from.
    auto rig = std::make_unique<VoiceRig>();
    rig->manualTurns = true;
    rig->timbre().performer.monoFlag = 1;
    rig->set(pid::InstVoiceAllocMode, 4.0f);
    Voice& v = rig->voice(0);
    rig->alloc().doOnsetMonoVoice(60, -1, 1.0f, rig->now(), 0);
    rig->alloc().doOnsetMonoVoice(64, 60, 1.0f, rig->now(), 0);
    EXPECT_EQ(v.state.load(), tul::kVoiceLegatoQueued);
    rig->block();
    EXPECT_EQ(v.state.load(), tul::kVoiceActive);
    EXPECT_EQ(v.note, 64);
    EXPECT_EQ(rig->sv[0].onsetTrigger, 1);
    play(*rig, 0, 20);
    EXPECT_NE(v.out[2][15], 0.0f);
}
