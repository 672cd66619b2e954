// The voice allocator: free voices round robin, the stealing order, chords
// that find no voice, releases, and mono playing with note priority, legato
// and the return to a held key.
#include "engine/allocator.h"
#include "engine/ensemble.h"
#include "engine/performer.h"
#include "support/voicerig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using tul::Voice;

namespace {

// A voice as a steal case sets it up.
struct VoiceSetup {
    int state;
    long long queuedTime;    // onset time stamp of its queued (or current) note
    long long releaseStart;  // state 5: when the release started
    long long releaseQueued; // state 4: when the release was requested
    bool silenced;
};

// An idle voice counts as silenced, like a voice whose onset has not yet run.
constexpr VoiceSetup kIdle{tul::kVoiceIdle, 0, 0, 0, true};
constexpr VoiceSetup active(long long t) { return {tul::kVoiceActive, t, 0, 0, false}; }
constexpr VoiceSetup releasing(long long t, long long start) { return {tul::kVoiceReleasing, t, start, 0, false}; }
constexpr VoiceSetup releaseQueued(long long t, long long at) { return {tul::kVoiceReleaseQueued, t, 0, at, false}; }

// Each test gets a fresh Ensemble. alloc() is timbre 0's allocator, the one every case here
// drives.
class Allocator : public ::testing::Test {
protected:
    std::unique_ptr<tul::Ensemble> ens = std::make_unique<tul::Ensemble>();
    tul::VoiceAllocator& alloc() { return ens->timbres[0].performer.allocator; }

    // Writes all eight voices. Current and queued notes are set to 40 + i so no voice matches a
    // note a case plays. Onset and queued time share one stamp, and the cancel flag is cleared so
    // nothing carries over between cases.
    void setUp(const VoiceSetup (&setup)[8]) {
        for (int i = 0; i < 8; ++i) {
            Voice& v = ens->voices[i];
            const VoiceSetup& s = setup[i];
            v.state.store(s.state);
            v.silenced.store(s.silenced);
            v.cancelled.store(false);
            v.note = v.queued.note = 40 + i;
            v.onsetTime = v.queued.time = s.queuedTime;
            v.releaseStartTime = s.releaseStart;
            v.queuedReleaseTime = s.releaseQueued;
        }
    }
};

} // namespace

// In the release-started-first case, voices 3 and 6 tie at 300 and the lower index, 3, wins. Voice
// 4's release was requested earlier, at 100, but it is passed over while a releasing voice exists.
// In the same-time-stamp case only voices 2 (400) and 5 (300) are candidates, and the older one,
// 5, is taken.
TEST_F(Allocator, PolyOnsetTakesAFreeVoiceElseStealsInOrder) {
    constexpr long long T = 1000;
    struct Case {
        const char* name;
        VoiceSetup voices[8];
        int lastAllocated;
        int expected; // -1: the note finds no voice
    };
    // clang-format off
    const Case cases[] = {
        {"round robin after the last allocated voice",
         {kIdle, active(1), kIdle, active(2), active(3), active(4), kIdle, active(5)}, 2, 6},
        {"round robin wraps around",
         {active(1), kIdle, kIdle, active(2), active(3), active(4), active(5), active(6)}, 6, 1},
        {"the voice whose release started first",
         {active(10), releasing(20, 500), active(30), releasing(40, 300), releaseQueued(50, 100), active(60),
          releasing(70, 300), active(80)},
         7, 3},
        {"else the release requested first",
         {active(10), releaseQueued(20, 700), active(30), releaseQueued(40, 400), active(50), releaseQueued(60, 400),
          active(70), active(80)},
         7, 3},
        {"else the oldest onset, ties to the lower index",
         {active(500), active(200), active(200), active(900), active(300), active(600), active(700), active(800)},
         7, 1},
        {"never a voice queued at the same time stamp",
         {active(T), active(T), active(400), active(T), active(T), active(300), active(T), active(T)}, 7, 5},
        {"never a voice that is silenced (its onset is still to run)",
         {{tul::kVoiceOnsetQueued, 100, 0, 0, true}, active(T), active(T), active(500), active(T), active(T),
          active(T), active(T)},
         7, 3},
        {"a chord at one time stamp finds nothing",
         {active(T), active(T), active(T), active(T), active(T), active(T), active(T), active(T)}, 7, -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        setUp(c.voices);
        alloc().lastAllocated = c.lastAllocated;
        ens->timbres[0].newestOnset = false;
        // State is snapshotted so the loop below can show that every voice except the chosen one
        // is left as it was.
        int before[8];
        for (int i = 0; i < 8; ++i)
            before[i] = ens->voices[i].state.load();

        // The arguments are note 90, previous note 33, velocity 0.6, time T and source 2. The
        // expectations below read each one back from the chosen voice's queued note.
        alloc().doOnsetVoice(90, 33, 0.6f, T, 2);

        for (int i = 0; i < 8; ++i) {
            const Voice& v = ens->voices[i];
            if (i == c.expected) {
                EXPECT_EQ(v.state.load(), tul::kVoiceOnsetQueued) << c.name;
                EXPECT_EQ(v.queued.note, 90) << c.name;
                EXPECT_EQ(v.queued.previousNote, 33);
                EXPECT_EQ(v.queued.velocity, 0.6f);
                EXPECT_EQ(v.queued.time, T);
                EXPECT_EQ(v.queued.source, 2);
                EXPECT_EQ(v.queued.voiceNumber, 0);
            } else {
                EXPECT_EQ(v.state.load(), before[i]) << c.name << " voice " << i;
            }
        }
        // lastAllocated moves only when an idle voice is taken. In the first case it goes from 2
        // to 6. A steal, such as the release case taking voice 3, or a dropped note leaves it at
        // its old value (7).
        const bool stolen = c.expected >= 0 && before[c.expected] != tul::kVoiceIdle;
        EXPECT_EQ(alloc().lastAllocated, stolen || c.expected < 0 ? c.lastAllocated : c.expected) << c.name;
        EXPECT_EQ(ens->timbres[0].newestOnset, c.expected >= 0) << c.name;
        if (c.expected >= 0) {
            EXPECT_EQ(ens->timbres[0].newestOnsetVoice, &ens->voices[c.expected]) << c.name;
        }
    }
}

// All nine onsets share stamp 5000. The first eight take the free voices 0 to 7 in turn, each
// counting the earlier queued ones as playing. The ninth finds only voices queued at its own stamp
// and is dropped.
TEST_F(Allocator, NinthNoteOfAChordIsDroppedAndPlayingCountsAreKept) {
    for (int n = 0; n < 9; ++n)
        alloc().doOnsetVoice(60 + n, -1, 1.0f, 5000, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ens->voices[i].state.load(), tul::kVoiceOnsetQueued);
        EXPECT_EQ(ens->voices[i].queued.note, 60 + i);
        EXPECT_EQ(ens->voices[i].queued.playingCount, i); // queued free voices count as playing
    }
    EXPECT_EQ(alloc().lastAllocated, 7);

    // Voices of another timbre are never considered.
    ens->voices[3].state.store(tul::kVoiceIdle);
    // With no owner, voice 3 is not timbre 0's voice. It stays idle even though it is free and the
    // note at 6000 could otherwise steal from the voices queued at 5000.
    ens->voices[3].owner = nullptr;
    alloc().doOnsetVoice(80, -1, 1.0f, 6000, 0);
    EXPECT_EQ(ens->voices[3].state.load(), tul::kVoiceIdle);
}

TEST_F(Allocator, ReleasesAndPlayingVoices) {
    // states:  2 playing, 1 silenced (queued on a free voice), 1 not silenced
    // (stolen, still fading), 3 legato, 3 cancelled, 5, 4, 0
    const VoiceSetup setup[8] = {active(1),
                                 {tul::kVoiceOnsetQueued, 2, 0, 0, true},
                                 {tul::kVoiceOnsetQueued, 3, 0, 0, false},
                                 {tul::kVoiceLegatoQueued, 4, 0, 0, false},
                                 {tul::kVoiceLegatoQueued, 5, 0, 0, false},
                                 releasing(6, 6),
                                 releaseQueued(7, 7),
                                 kIdle};
    setUp(setup);
    ens->voices[4].cancelled.store(true);
    // Playing means state 2, a silenced state 1 or a state 3 not cancelled. Voice 2, stolen and
    // still fading, and voice 4, cancelled, are not playing.
    const bool playing[8] = {true, true, false, true, false, false, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ens->voices[i].isPlaying(), playing[i]) << i;
    EXPECT_TRUE(alloc().anyVoicesActiveAndNotReleased());

    // Only the playing voices move to state 4, with release time 77 and velocity 0. Voices 2 and 4
    // keep states 1 and 3, and states 5, 4 and 0 are untouched.
    alloc().releaseAllVoices(77);
    const int after[8] = {4, 4, 1, 4, 3, 5, 4, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ens->voices[i].state.load(), after[i]) << i;
        if (playing[i]) {
            EXPECT_EQ(ens->voices[i].queuedReleaseTime, 77);
            EXPECT_EQ(ens->voices[i].queuedReleaseVelocity, 0.0f);
        }
    }
    EXPECT_FALSE(alloc().anyVoicesActiveAndNotReleased());

    // doReleaseVoice: queued notes in states 1 and 3, current notes in state
    // 2, every match; states 0, 4 and 5 are left alone.
    setUp(setup);
    for (int i = 0; i < 8; ++i)
        ens->voices[i].note = 50; // current notes
    ens->voices[1].queued.note = 62;
    ens->voices[3].queued.note = 62;
    alloc().doReleaseVoice(62, 0.3f, 99);
    // Voices 1 and 3 match 62 through their queued notes and go to 4. Voice 0 (current note 50)
    // stays in 2. Voices 2 and 4 keep queued notes 42 and 44, so they do not match.
    const int released[8] = {2, 4, 1, 4, 3, 5, 4, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ens->voices[i].state.load(), released[i]) << i;
    EXPECT_EQ(ens->voices[1].queuedReleaseVelocity, 0.3f);
    // Releasing 50 matches voice 0's current note in state 2. Voice 5 also carries note 50, but
    // its state 5 is left alone.
    alloc().doReleaseVoice(50, 0.0f, 100);
    EXPECT_EQ(ens->voices[0].state.load(), tul::kVoiceReleaseQueued);
    EXPECT_EQ(ens->voices[5].state.load(), tul::kVoiceReleasing);
}

// With high priority, 62 pressed under a sounding 64 changes nothing. Releasing 64 returns to the
// highest held key, 62, then to 60, and the last release ends in state 5. Within one block, 62 is
// judged against the queued 64, so the voice stays a queued legato (3) until the block runs.
TEST(AllocatorMono, PriorityLegatoAndReturnToHeldKey) {
    // d: key down, u: key up, s: key up while the sustain pedal is down (the
    // key stays sustained, no release). After each step: the note the voice
    // plays or is about to play, and its state after the step's block (or
    // right after the request when the step runs no block).
    struct Step {
        char action;
        int key;
        bool block;
        int note;
        int state;
    };
    struct Case {
        const char* name;
        int priority;
        bool returnToHeld;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"high: 60, 64, 62; release 64 returns to 62",
         1,
         true,
         {{'d', 60, true, 60, 2},
          {'d', 64, true, 64, 2},
          {'d', 62, true, 64, 2},
          {'u', 64, true, 62, 2},
          {'u', 62, true, 60, 2},
          {'u', 60, true, 60, 5}}},
        {"high without return: release of 64 releases",
         1,
         false,
         {{'d', 60, true, 60, 2}, {'d', 64, true, 64, 2}, {'d', 62, true, 64, 2}, {'u', 64, true, 64, 5}}},
        {"high, all keys within one block: judged against the queued note",
         1,
         true,
         {{'d', 60, false, 60, 1}, {'d', 64, false, 64, 3}, {'d', 62, false, 64, 3}, {'u', 62, true, 64, 2}}},
        {"low: 60, 55, 58; release 55 returns to 58",
         -1,
         true,
         {{'d', 60, true, 60, 2}, {'d', 55, true, 55, 2}, {'d', 58, true, 55, 2}, {'u', 55, true, 58, 2}}},
        {"last: the latest held key",
         0,
         true,
         {{'d', 60, true, 60, 2},
          {'d', 64, true, 64, 2},
          {'d', 62, true, 62, 2},
          {'u', 62, true, 64, 2},
          {'u', 64, true, 60, 2}}},
        {"last: a key held by the pedal is not returned to",
         0,
         true,
         {{'d', 60, true, 60, 2}, {'d', 64, true, 64, 2}, {'s', 60, true, 64, 2}, {'u', 64, true, 64, 5}}},
        {"a legato request released before its block: the sounding note releases",
         0,
         false,
         {{'d', 60, true, 60, 2}, {'d', 64, false, 64, 3}, {'u', 64, true, 60, 5}}},
    };
    for (const Case& c : cases) {
        auto rig = std::make_unique<sv1test::VoiceRig>();
        tul::Timbre& t = rig->timbre();
        t.performer.monoFlag = 1;
        tul::VoiceAllocator& a = rig->alloc();
        a.notePriority = c.priority;
        a.returnToHeldKey = c.returnToHeld;
        tul::NoteMap& keys = t.performer.keys;
        int previous = -1;
        int n = 0;
        for (const Step& s : c.steps) {
            // Each step gets a distinct, rising stamp above zero, so the most recent held key can
            // be told apart when 'last' priority picks a return.
            const long long now = rig->now() + n + 1; // a time stamp of 0 never wins a return
            if (s.action == 'd') {
                // Key state and onset time are written by the test because the release path reads
                // them from the NoteMap to choose a held key to return to.
                keys.keyState[s.key] = tul::NoteMap::kHeld;
                keys.noteOnTime[s.key] = static_cast<std::uint64_t>(now);
                a.doOnsetMonoVoice(s.key, previous, 1.0f, now, 0);
                EXPECT_EQ(a.lastMonoNote, s.key);
                previous = s.key;
            } else if (s.action == 's') {
                keys.keyState[s.key] = tul::NoteMap::kSustained;
            } else {
                keys.keyState[s.key] = tul::NoteMap::kUp;
                // A non-negative result is the note returned to, which becomes the previous note
                // for later onsets and releases.
                const int r = a.doReleaseMonoVoice(s.key, previous, 0.5f, &keys, now, 0);
                EXPECT_EQ(a.lastMonoNote, -1);
                if (r >= 0)
                    previous = r;
            }
            if (s.block)
                rig->block();
            const Voice& v = rig->voice(0);
            EXPECT_EQ(v.effectiveNote(), s.note) << c.name << ", step " << n;
            EXPECT_EQ(v.state.load(), s.state) << c.name << ", step " << n;
            ++n;
        }
        // Mono playing keeps to one voice.
        for (int i = 1; i < tul::kNumVoices; ++i)
            EXPECT_EQ(rig->voice(i).state.load(), tul::kVoiceIdle) << c.name;
    }
}

// The releasing voice is retaken first. If there is none, a free voice is used.
TEST(AllocatorMono, ReleasingVoiceIsRetakenElseAFreeVoice) {
    auto rig = std::make_unique<sv1test::VoiceRig>();
    rig->timbre().performer.monoFlag = 1;
    tul::VoiceAllocator& a = rig->alloc();
    a.returnToHeldKey = false;
    a.doOnsetMonoVoice(60, -1, 1.0f, rig->now(), 0);
    rig->block();
    a.doReleaseMonoVoice(60, -1, 0.0f, nullptr, rig->now(), 0);
    rig->block();
    ASSERT_EQ(rig->voice(0).state.load(), tul::kVoiceReleasing);

    // The releasing voice of voice number 0 restarts with the new note.
    a.doOnsetMonoVoice(67, 60, 1.0f, rig->now(), 0);
    EXPECT_EQ(rig->voice(0).state.load(), tul::kVoiceOnsetQueued);
    EXPECT_EQ(rig->voice(0).queued.note, 67);

    // A free voice otherwise, without moving the round robin.
    rig->voice(0).state.store(tul::kVoiceIdle);
    a.lastAllocated = 4;
    rig->voice(5).state.store(tul::kVoiceActive);
    // With voice 0 idle and voice 5 busy under another voice number, the first free voice after
    // lastAllocated 4 is 6. The mono path leaves lastAllocated at 4.
    rig->voice(5).queued.voiceNumber = 1; // another voice number: not a legato target
    a.doOnsetMonoVoice(70, -1, 1.0f, rig->now(), 0);
    EXPECT_EQ(rig->voice(6).state.load(), tul::kVoiceOnsetQueued);
    EXPECT_EQ(a.lastAllocated, 4);
}
