// The performer's generator section: key orders, the arpeggiator's walks,
// the sequencer's steps and scales, and the tracks' step clock on the
// timbre's tempo and sample clock.
#include "engine/notemap.h"
#include "engine/performer.h"
#include "engine/player.h"
#include "support/ensemblerig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using sv1test::EnsembleRig;
using tul::NoteMap;

namespace {

// Note numbers for the keys pressed throughout; C, E and G make the three-key chord most
// arpeggiator and clock cases walk.
constexpr int C = 60, D = 62, E = 64, G = 67;

// One key to press: its note number and its velocity, which the velocity orders and velocity modes
// read.
struct Key {
    int note;
    float velocity;
};

// A prepared ensemble with an empty configuration store.
class PerformerTest : public ::testing::Test {
protected:
    // The store is bound and every cache group cleared before the rig is prepared, so each test
    // starts from the empty configuration the fixture comment describes.
    void SetUp() override {
        tul::Config::bindStore();
        for (auto& g : tul::sConfigCache)
            g.clear();
        rig.prepare();
    }

    // Keys pressed one after the other, 100 samples apart.
    void press(std::initializer_list<Key> keys) {
        for (const Key& k : keys) {
            // The clock moves forward before each key, so keys in one list get distinct, rising
            // press times; the "pressed first" and "pressed last" orders depend on this.
            rig.now += 100;
            rig.on(k.note, k.velocity);
        }
    }

    tul::Player& player() { return rig.performer().player; }
    tul::ArpNoteGenerator& arp() { return player().arpeggiator; }
    tul::Sequencer& seq() { return player().sequencer; }

    // The first note of each of n arpeggiator steps.
    std::vector<int> arpNotes(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            int notes[16], offsets[16], count = 0;
            float velocities[16], gate = 0.0f;
            // hold starts true so that a later check can see getNotes clear it.
            bool hold = true;
            arp().getNotes(notes, offsets, velocities, count, hold, gate);
            out.push_back(count > 0 ? notes[0] : -1);
        }
        return out;
    }

    // A snapshot of one sequencer step; position is read after getNotes, so it is the step just
    // played rather than the next one.
    struct Step {
        int count;
        int note;
        bool hold;
        float velocity;
        float gate;
        int position; // the step played
    };
    Step seqStep() {
        // The arrays are zeroed so notes[0] and velocities[0] are defined even when a step yields
        // no note.
        int notes[16] = {}, offsets[16] = {}, count = 0;
        float velocities[16] = {}, gate = 0.0f;
        bool hold = false;
        seq().getNotes(notes, offsets, velocities, count, hold, gate);
        return {count, notes[0], hold, velocities[0], gate, seq().currentStep};
    }
    // Each step owns 12 consecutive parameters from kFirstStepPid, and value selects one of them;
    // for example, step 1 value 11 is kFirstStepPid + 23. The tests use value 0 for the step kind,
    // 1 for the note value, 2 for velocity, 3 for gate, and 4 and 11 for lanes.
    void setStep(int step, int value, float v) {
        rig.setPerformer(tul::Sequencer::kFirstStepPid + 12 * step + value, v);
    }

    // Switches the section on with the given generator type.
    void sectionOn(int type) {
        // The generator type is set before the section is switched on, and one block is then run
        // so the switch takes effect before any key arrives.
        rig.setPerformer(tul::Player::kGeneratorTypePid, static_cast<float>(type));
        rig.setPerformer(tul::Performer::kSectionPid, 1.0f);
        rig.block();
    }

    // Runs blocks until the sample clock reaches end; returns the onsets.
    struct Onset {
        int note;
        long long time;
    };
    // Only one onset is taken per block, so callers keep steps longer than a block and expect at
    // most one onset from each.
    std::vector<Onset> runUntil(long long end) {
        std::vector<Onset> out;
        while (static_cast<long long>(rig.timbre().time.sampleClock) < end) {
            rig.block();
            long long t = 0;
            const int note = rig.takeOnset(&t);
            if (note >= 0)
                out.push_back({note, t});
        }
        return out;
    }

    // The first generated note: the tracks start at the beat position, and
    // the first step waits for the block whose beat position, in float
    // precision, has reached it.
    int firstOnset() {
        // Two blocks are allowed because the first step can fall in the block after the one where
        // the tracks start.
        for (int b = 0; b < 2; ++b) {
            rig.block();
            const int note = rig.takeOnset();
            if (note >= 0)
                return note;
        }
        return -1;
    }

    EnsembleRig rig;
};

} // namespace

// NoteOrder is driven directly on a NoteMap here, with no rig, so only the three arrays written
// below define the key set.
TEST(NoteOrder, OrdersThePresentKeys) {
    NoteMap keys;
    keys.reset();
    struct Press {
        int key;
        std::uint64_t time;
        float velocity;
    };
    // 60 and 62 pressed at the same time; 64 and 67 equally loud.
    for (const Press& p : {Press{64, 100, 0.5f}, Press{60, 300, 0.9f}, Press{67, 200, 0.5f}, Press{62, 300, 0.2f}}) {
        keys.keyState[p.key] = NoteMap::kHeld;
        keys.noteOnTime[p.key] = p.time;
        keys.velocity[p.key] = p.velocity;
    }
    keys.keyState[70] = NoteMap::kUp; // released keys are not walked
    keys.velocity[70] = 0.7f;

    const std::vector<int> sequences[6] = {
        {64, 67, 60, 62}, // pressed first first, ties: lower key
        {62, 60, 67, 64}, // pressed last first, ties: higher key
        {60, 62, 64, 67}, // ascending
        {67, 64, 62, 60}, // descending
        {62, 64, 67, 60}, // softest first, ties: lower key
        {60, 67, 64, 62}, // loudest first, ties: higher key
    };
    // Each order is walked forward from getFirstNote until -1, then backward from getLastNote
    // until -1. Inserting at the front puts the backward walk in forward order, so both walks can
    // be compared with the same expected list.
    for (int order = 0; order < 6; ++order) {
        tul::NoteOrder o;
        o.keys = &keys;
        o.order = order;
        std::vector<int> forward{o.getFirstNote()};
        for (int k = o.getNextNote(); k != -1; k = o.getNextNote())
            forward.push_back(k);
        EXPECT_EQ(forward, sequences[order]) << "order " << order;
        std::vector<int> backward{o.getLastNote()};
        for (int k = o.getPrevNote(); k != -1; k = o.getPrevNote())
            backward.insert(backward.begin(), k);
        EXPECT_EQ(backward, sequences[order]) << "order " << order;
        // A walk that has run off its end leaves current at -1, and a further step stays at -1.
        EXPECT_EQ(o.current, -1); // stored as the current key too
        EXPECT_EQ(o.getNextNote(), -1);
    }

    // Order 6 reports only two keys, with no step in either direction: its first is 64 and its
    // last is 62, the same keys earliestKey and latestKey give below.
    tul::NoteOrder chord;
    chord.keys = &keys;
    chord.order = 6;
    EXPECT_EQ(chord.getFirstNote(), 64);
    EXPECT_EQ(chord.getNextNote(), -1);
    EXPECT_EQ(chord.getLastNote(), 62);
    EXPECT_EQ(chord.getPrevNote(), -1);

    // Order 7 keeps returning whatever key is in current, here 61, even though 61 is not held.
    tul::NoteOrder other;
    other.keys = &keys;
    other.order = 7;
    other.current = 61;
    EXPECT_EQ(other.getFirstNote(), 61);
    EXPECT_EQ(other.getNextNote(), 61);

    // The velocity walks break ties by key: 64 and 67 are both 0.5, so the next louder key after
    // 64 is 67. Nothing is louder than 60 (0.9), so that walk returns -1.
    EXPECT_EQ(keys.getNextHigherVeloNote(64), 67);
    EXPECT_EQ(keys.getNextHigherVeloNote(60), -1);
    EXPECT_EQ(keys.getNextLowerVeloNote(67), 64);
    // 70 is released, but its velocity 0.7 still places the walk, and the next softer held key is
    // 67 (0.5, the higher of the tie).
    EXPECT_EQ(keys.getNextLowerVeloNote(70), 67); // the walk may start from a key not present
    // Keys outside 0..127 give -1 instead of indexing the maps.
    for (int out : {-1, 128})
        EXPECT_EQ(keys.getNextHigherVeloNote(out), -1);
    EXPECT_FALSE(keys.allOff());
    EXPECT_EQ(keys.earliestKey(), 64);
    EXPECT_EQ(keys.latestKey(), 62);
}

// Directions 0 to 6 cover up, down, two forms of up-and-down, two forms of down-and-up, and
// random; octaves counts the extra octaves added to each walk.
TEST_F(PerformerTest, ArpeggiatorWalksTheKeysInEachDirectionMode) {
    struct Case {
        const char* name;
        int direction;
        int octaves; // extra octaves
        int order;
        std::vector<Key> keys;
        std::vector<int> notes;
    };
    const std::vector<Key> ceg{{C, 0.5f}, {E, 0.5f}, {G, 0.5f}};
    const std::vector<Key> gce{{G, 0.5f}, {C, 0.5f}, {E, 0.5f}};
    const std::vector<Key> loudness{{C, 0.9f}, {E, 0.2f}, {G, 0.5f}};
    const Case cases[] = {
        {"up", 0, 0, 2, ceg, {C, E, G, C, E, G}},
        {"down", 1, 0, 2, ceg, {G, E, C, G, E, C}},
        {"up and down", 2, 0, 2, ceg, {C, E, G, E, C, E, G}},
        {"up and down, ends repeated", 3, 0, 2, ceg, {C, E, G, G, E, C, C, E, G}},
        {"down and up", 4, 0, 2, ceg, {G, E, C, E, G, E, C}},
        {"down and up, ends repeated", 5, 0, 2, ceg, {G, E, C, C, E, G, G, E}},
        {"up, two octaves", 0, 1, 2, ceg, {C, E, G, C + 12, E + 12, G + 12, C}},
        {"down, two octaves", 1, 1, 2, ceg, {G + 12, E + 12, C + 12, G, E, C, G + 12}},
        {"one key, two octaves, up and down", 2, 1, 2, {{C, 0.5f}}, {C, C + 12, C, C + 12, C}},
        {"random, one key", 6, 0, 2, {{D, 0.5f}}, {D, D, D, D}},
        {"pressed first first", 0, 0, 0, gce, {G, C, E, G}},
        {"pressed last first", 0, 0, 1, gce, {E, C, G, E}},
        {"descending", 0, 0, 3, ceg, {G, E, C, G}},
        {"softest first", 0, 0, 4, loudness, {E, G, C, E}},
        {"loudest first", 0, 0, 5, loudness, {C, G, E, C}},
        {"above 127: the top note of the pitch class", 0, 3, 2, {{100, 0.5f}}, {100, 112, 124, 124, 100}},
        {"unknown direction walks up", 9, 0, 2, ceg, {C, E, G, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly prepared rig before its settings and keys are applied.
        rig.prepare();
        rig.setPerformer(tul::ArpNoteGenerator::kDirectionPid, static_cast<float>(c.direction));
        rig.setPerformer(tul::ArpNoteGenerator::kOctavesPid, static_cast<float>(c.octaves));
        rig.setPerformer(tul::ArpNoteGenerator::kOrderPid, static_cast<float>(c.order));
        for (const Key& k : c.keys) {
            rig.now += 100;
            rig.on(k.note, k.velocity);
        }
        EXPECT_EQ(arpNotes(static_cast<int>(c.notes.size())), c.notes);
    }
}

TEST_F(PerformerTest, ArpeggiatorVelocityChordAndNoKeys) {
    // With no key held, every step yields no note.
    EXPECT_EQ(arpNotes(2), (std::vector<int>{-1, -1})); // no key: no note

    press({{C, 0.3f}, {E, 0.6f}, {G, 0.9f}});
    int notes[16], offsets[16], count = 0;
    float velocities[16], gate = 0.0f;
    bool hold = true;
    // Velocity mode 0 gives each key its own velocity; modes 1 and 2 repeat one value on every
    // step, 0.3 and 0.9 here.
    const float expected[3][3] = {{0.3f, 0.6f, 0.9f}, {0.3f, 0.3f, 0.3f}, {0.9f, 0.9f, 0.9f}};
    for (int mode = 0; mode < 3; ++mode) {
        rig.setPerformer(tul::ArpNoteGenerator::kVelocityModePid, static_cast<float>(mode));
        // reset is called for each mode so all three modes start their walk from the first key.
        arp().reset();
        for (int i = 0; i < 3; ++i) {
            arp().getNotes(notes, offsets, velocities, count, hold, gate);
            EXPECT_FLOAT_EQ(velocities[0], expected[mode][i]) << "mode " << mode << " step " << i;
        }
    }
    // getNotes overwrote the initial hold = true and gate = 0 with false and 1.
    EXPECT_FALSE(hold);
    EXPECT_FLOAT_EQ(gate, 1.0f);

    // The chord runs upwards from the softest key: C, below it, is left out.
    rig.prepare();
    // E is the softest key (0.3), so the chord starts at E and takes G above it but not C below
    // it.
    press({{C, 0.5f}, {E, 0.3f}, {G, 0.9f}});
    rig.setPerformer(tul::ArpNoteGenerator::kOrderPid, 6.0f);
    rig.setPerformer(tul::ArpNoteGenerator::kOctavesPid, 1.0f);
    arp().getNotes(notes, offsets, velocities, count, hold, gate);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(notes[0], E);
    EXPECT_EQ(notes[1], G);
    EXPECT_EQ(offsets[1], 0);
    // The second chord step is the same chord one octave up, and offsets[0] holds that 12-semitone
    // shift, while the first step's offsets were 0.
    arp().getNotes(notes, offsets, velocities, count, hold, gate);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(notes[0], E + 12);
    EXPECT_EQ(offsets[0], 12);
}

// Play modes 0 to 5 are forward, backward, back and forth without repeated ends, back and forth
// with repeated ends, once, and one step per key; -1 marks a step with no note.
TEST_F(PerformerTest, SequencerPlayModesStepThroughThePattern) {
    struct Case {
        int playMode;
        int stepCount;
        std::vector<int> positions; // -1: no note
    };
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3, 0, 1, 2, 3}},
        {1, 4, {3, 2, 1, 0, 3, 2, 1, 0}},
        {2, 4, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {3, 4, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
        {4, 4, {0, 1, 2, 3, -1, -1}},
        {5, 4, {0, -1, -1}},
        {0, 1, {0, 0, 0}},
        {2, 2, {0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("play mode " + std::to_string(c.playMode) + ", " + std::to_string(c.stepCount) + " steps");
        rig.prepare();
        rig.setPerformer(tul::Sequencer::kPlayModePid, static_cast<float>(c.playMode));
        // The parameter holds the step count minus one, so a count of 4 is written as 3;
        // stepCount() reads it back as 4.
        rig.setPerformer(tul::Sequencer::kStepCountPid, static_cast<float>(c.stepCount - 1));
        EXPECT_EQ(seq().stepCount(), c.stepCount);
        press({{C, 0.5f}});
        seq().start();
        std::vector<int> positions;
        for (size_t i = 0; i < c.positions.size(); ++i) {
            const Step s = seqStep();
            positions.push_back(s.count > 0 ? s.position : -1);
        }
        EXPECT_EQ(positions, c.positions);
    }

    // Once and one-step-per-key modes start again for a new latest key.
    for (int mode : {4, 5}) {
        rig.prepare();
        rig.setPerformer(tul::Sequencer::kPlayModePid, static_cast<float>(mode));
        rig.setPerformer(tul::Sequencer::kStepCountPid, 1.0f);
        press({{C, 0.5f}});
        seq().start();
        for (int i = 0; i < 3; ++i)
            seqStep();
        press({{E, 0.5f}});
        const Step s = seqStep();
        EXPECT_EQ(s.count, 1) << "mode " << mode;
        EXPECT_EQ(s.position, mode == 4 ? 0 : 1) << "mode " << mode;
    }
}

// A note value of 24 means the key itself. A root value of 0 makes the played key the scale root;
// otherwise, in these cases, 1 is C and 8 is G.
TEST_F(PerformerTest, SequencerNotesFollowTheScale) {
    struct Case {
        const char* name;
        int scaleType; // -1: never set up
        int rootValue; // 0: the played key is the root
        int key;       // -1: no key present
        int noteValue; // offset + 24
        int note;
    };
    const Case cases[] = {
        {"empty scale, fixed root", -1, 0, E, 24, E + 11 - 4},
        {"empty scale, fixed root, C", -1, 0, C, 24, C + 11},
        {"chromatic: the key itself", 0, 1, E, 24, E},
        {"chromatic: an octave up", 0, 1, E, 36, E + 12},
        {"chromatic: a semitone down", 0, 1, E, 23, E - 1},
        {"chromatic: raised to 24 first", 0, 1, C, 0, C - 24},
        {"C major, fixed: E + 1 is F", 5, 1, E, 25, 65},
        {"C major, fixed: E + 2 moves up to G", 5, 1, E, 26, G},
        {"major on the played key: E + 3 moves up to G#", 5, 0, E, 27, 68},
        {"G major, fixed: C + 5 moves up to F#", 5, 8, C, 29, 66},
        {"no key: steps from key -1", 0, 1, -1, 24, 11},
        // -30 reads as -29: integer settings add 0.0001 before truncating.
        {"negative note value: 53 below the key", 0, 1, E, -30, E - 53},
        {"far above 127 folds down", 0, 1, 120, 60, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.prepare();
        if (c.scaleType >= 0) {
            rig.setPerformer(tul::Sequencer::kScaleTypePid, static_cast<float>(c.scaleType));
            rig.setPerformer(tul::Sequencer::kScaleRootPid, static_cast<float>(c.rootValue));
        }
        setStep(0, 1, static_cast<float>(c.noteValue));
        if (c.key >= 0)
            press({{c.key, 0.5f}});
        seq().start();
        const Step s = seqStep();
        EXPECT_EQ(s.count, 1);
        EXPECT_EQ(s.note, c.note);
        // relativeRoot is set only when a scale was set up with root value 0.
        EXPECT_EQ(seq().relativeRoot, c.scaleType >= 0 && c.rootValue == 0);
    }
}

TEST_F(PerformerTest, SequencerStepKindsVelocityGateAndLanes) {
    // A step count parameter of 2 gives three steps; step 2 is left at its defaults and plays a
    // plain note.
    rig.setPerformer(tul::Sequencer::kStepCountPid, 2.0f);
    setStep(0, 0, 1.0f); // rest
    setStep(1, 0, 2.0f); // tie
    setStep(1, 1, 24.0f);
    setStep(1, 2, 0.7f);
    setStep(1, 3, 0.25f);
    setStep(1, 4, 1.0f);
    setStep(1, 11, 0.75f);
    press({{D, 0.5f}});
    seq().start();
    const Step rest = seqStep();
    EXPECT_EQ(rest.count, 0);
    EXPECT_FALSE(rest.hold);
    const Step tie = seqStep();
    EXPECT_EQ(tie.count, 1);
    EXPECT_TRUE(tie.hold);
    EXPECT_FLOAT_EQ(tie.velocity, 0.7f);
    EXPECT_FLOAT_EQ(tie.gate, 0.25f);
    // The lane values here fit 2v - 1: value 4 at 1.0 gives lane 0 = 1, value 5 unset gives lane 1
    // = -1, and value 11 at 0.75 gives lane 7 = 0.5.
    EXPECT_FLOAT_EQ(seq().lanes[0], 1.0f);
    EXPECT_FLOAT_EQ(seq().lanes[1], -1.0f);
    EXPECT_FLOAT_EQ(seq().lanes[7], 0.5f);
    const Step play = seqStep();
    EXPECT_EQ(play.position, 2);
    EXPECT_EQ(play.count, 1);
    EXPECT_FALSE(play.hold);

    // Start mode 2 starts at a random step of the pattern.
    rig.setPerformer(tul::Sequencer::kStartModePid, 2.0f);
    // Each reset draws a new start step, and every draw must fall among the three steps, 0 to 2.
    for (int i = 0; i < 20; ++i) {
        seq().reset();
        EXPECT_GE(seq().position, 0);
        EXPECT_LT(seq().position, 3);
    }
}

// With the section off, the key sounds at once, and no generated onset follows for 200000 samples.
TEST_F(PerformerTest, WithTheSectionOffKeysPlayTheVoicesDirectly) {
    rig.block();
    EXPECT_FALSE(player().running);
    press({{C, 0.5f}});
    EXPECT_EQ(rig.takeOnset(), C);
    EXPECT_EQ(runUntil(200000).size(), 0u);
}

TEST_F(PerformerTest, StepClockFollowsTempoAndSampleClock) {
    struct Case {
        const char* name;
        bool sync;
        double hostTempo;
        int stepValue;
        double samplesPerStep;
    };
    // The expected step lengths imply 250000 samples per second: at 120 bpm, one beat is 125000
    // samples and an eighth (step value 7) is 62500. Step value 15 is a twelfth of a beat. The
    // internal cases pass a host tempo that must be ignored.
    const Case cases[] = {
        {"internal 120 bpm, eighths", false, 200.0, 7, 62500.0},
        {"host 90 bpm, eighths", true, 90.0, 7, 250000.0 * 60.0 / 90.0 / 2.0},
        {"internal 120 bpm, sixteenth triplets", false, 60.0, 15, 125000.0 / 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.prepare();
        rig.host.tempo = c.hostTempo;
        // Only the sync cases set this timbre parameter to 1, so only they follow rig.host.tempo.
        rig.timbre().setParam(617, c.sync ? 1.0f : 0.0f);
        rig.setPerformer(tul::RhythmGenerator::kStepValuePid, static_cast<float>(c.stepValue));
        rig.setPerformer(tul::RhythmGenerator::kSwingPid, 0.5f); // even steps (the default 0 swings hard)
        sectionOn(1);
        press({{C, 0.5f}, {E, 0.5f}});
        const long long start = static_cast<long long>(rig.timbre().time.sampleClock);
        // Running to 10.5 steps takes onsets 0 to 10, which is 11 onsets, without reaching step
        // 11.
        const std::vector<Onset> onsets = runUntil(start + static_cast<long long>(10.5 * c.samplesPerStep));
        ASSERT_EQ(onsets.size(), 11u);
        for (size_t k = 0; k < onsets.size(); ++k) {
            const double due = start + k * c.samplesPerStep;
            // Each step starts in the first block whose beat position, in
            // float precision, has reached the step's beat.
            EXPECT_GE(onsets[k].time, due - 1.0) << "step " << k;
            EXPECT_LT(onsets[k].time, due + 32.0) << "step " << k;
            // With two keys ascending, the steps alternate C and E, starting on C.
            EXPECT_EQ(onsets[k].note, k % 2 ? E : C);
        }
    }
}

TEST_F(PerformerTest, RhythmPatternsAndSwingShapeTheSteps) {
    struct Case {
        const char* name;
        int pattern;
        float swing;
        std::vector<double> onsetSteps; // in base step lengths from the start
    };
    const Case cases[] = {
        {"pattern 0 plays every step", 0, 0.5f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"pattern 27: steps 1, 4, 7, 10, 13, 16", 27, 0.5f, {0, 3, 6, 9, 12, 15, 16}},
        {"pattern 28 ties where 27 rests", 28, 0.5f, {0, 3, 6, 9, 12, 15, 16}},
        {"swing 0: 0.1 and 1.9 steps", 0, 0.0f, {0, 0.1, 2, 2.1, 4, 4.1, 6, 6.1, 8}},
        {"swing 1: 1.9 and 0.1 steps", 0, 1.0f, {0, 1.9, 2, 3.9, 4, 5.9, 6, 7.9, 8}},
    };
    // About 7812.5 samples per step.
    constexpr double kStep = 250000.0 * 60.0 / 120.0000036 / 16.0; // step value 16: 1/16 beat
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.prepare();
        rig.setPerformer(tul::RhythmGenerator::kStepValuePid, 16.0f);
        rig.setPerformer(tul::RhythmGenerator::kPatternPid, static_cast<float>(c.pattern));
        rig.setPerformer(tul::RhythmGenerator::kSwingPid, c.swing);
        sectionOn(1);
        press({{C, 0.5f}});
        const long long start = static_cast<long long>(rig.timbre().time.sampleClock);
        const std::vector<Onset> onsets =
            runUntil(start + static_cast<long long>((c.onsetSteps.back() + 0.05) * kStep));
        ASSERT_EQ(onsets.size(), c.onsetSteps.size());
        for (size_t k = 0; k < onsets.size(); ++k) {
            const double due = start + c.onsetSteps[k] * kStep;
            EXPECT_GE(onsets[k].time, due - 1.0) << "onset " << k;
            EXPECT_LT(onsets[k].time, due + 32.0) << "onset " << k;
        }
    }
}

TEST_F(PerformerTest, TracksReleaseWithTheGateAndResetAfterSteps) {
    rig.setPerformer(tul::RhythmGenerator::kStepValuePid, 16.0f);
    rig.setPerformer(tul::RhythmGenerator::kGatePid, 0.5f);
    rig.setPerformer(tul::ArpNoteGenerator::kOrderPid, 2.0f);
    // Writing 3 means a reset after 4 sounding steps: C E G C, then the walk starts again at C, so
    // 9 steps give C E G C C E G C C.
    rig.setPerformer(tul::ArpNoteGenerator::kResetAfterPid, 3.0f); // reset after 4 sounding steps
    sectionOn(1);
    press({{C, 0.5f}, {E, 0.5f}, {G, 0.5f}});
    std::vector<int> notes;
    // 8 steps of about 7812 samples plus a margin covers onsets 0 to 8.
    for (const Onset& o : runUntil(8 * 7812 + 100))
        notes.push_back(o.note);
    EXPECT_EQ(notes, (std::vector<int>{C, E, G, C, C, E, G, C, C}));

    // Half a step after an onset its voice is asked to release (even steps).
    rig.prepare();
    rig.setPerformer(tul::RhythmGenerator::kStepValuePid, 16.0f);
    rig.setPerformer(tul::RhythmGenerator::kGatePid, 0.5f);
    rig.setPerformer(tul::RhythmGenerator::kSwingPid, 0.5f);
    sectionOn(1);
    press({{C, 0.5f}});
    ASSERT_EQ(firstOnset(), C);
    const int v = rig.timbre().newestOnsetVoice->index;
    // With gate 0.5 the release is due at about 3906 samples: at 3800 the voice still holds its
    // onset, and by 4000 its release is queued.
    runUntil(3800);
    EXPECT_EQ(rig.state(v), tul::kVoiceOnsetQueued);
    runUntil(4000);
    EXPECT_EQ(rig.state(v), tul::kVoiceReleaseQueued);
    EXPECT_EQ(rig.performer().player.generatedNotes[C], 2);
}

TEST_F(PerformerTest, SectionDrivesTheVoicesUntilSwitchedOff) {
    sectionOn(1);
    EXPECT_TRUE(player().running);
    EXPECT_TRUE(rig.performer().drive);
    press({{C, 0.5f}});
    // With the section driving, a key-down produces no onset of its own; the note comes from the
    // generator on the next blocks.
    EXPECT_EQ(rig.takeOnset(), -1); // the key only enters the key map
    EXPECT_EQ(firstOnset(), C);     // the arpeggiator plays it
    EXPECT_TRUE(player().active);
    EXPECT_EQ(player().generatedNotes[C], 100);

    // Released keys stop the tracks and release what they started.
    rig.off(C);
    rig.block();
    EXPECT_FALSE(player().active);
    // Releasing the key stops the tracks, and exactly one of the 8 voices has a release queued,
    // the one the arpeggiator started.
    int queuedReleases = 0;
    for (int n = 0; n < 8; ++n)
        queuedReleases += rig.state(n) == tul::kVoiceReleaseQueued;
    EXPECT_EQ(queuedReleases, 1);

    // Switched off: keys play the voices again.
    rig.setPerformer(tul::Performer::kSectionPid, 0.0f);
    rig.block();
    EXPECT_FALSE(player().running);
    EXPECT_FALSE(rig.performer().drive);
    press({{E, 0.5f}});
    EXPECT_EQ(rig.takeOnset(), E);
}

TEST_F(PerformerTest, GeneratorTypeThreeStepsTheSequencerOnKeyDowns) {
    rig.setPerformer(tul::Player::kGeneratorTypePid, 3.0f);
    rig.setPerformer(tul::Sequencer::kStepCountPid, 3.0f);
    // At 250 samples per millisecond, 3000 samples is 12 ms and 10000 samples is 40 ms; only the
    // later key-down advances the sequencer a second time.
    rig.now = 100000;
    rig.on(C);
    EXPECT_EQ(rig.takeOnset(), C); // the key still plays its voice
    EXPECT_EQ(seq().position, 1);
    rig.now += 3000; // 12 ms later: no second trigger
    rig.on(E);
    EXPECT_EQ(seq().position, 1);
    rig.now += 7000; // 40 ms after the trigger
    rig.on(G);
    EXPECT_EQ(seq().position, 2);
    EXPECT_EQ(seq().lastKey, G);
}

TEST_F(PerformerTest, GoingMonoKeepsOnlyTheNewestVoice) {
    press({{C, 0.5f}, {E, 0.5f}, {G, 0.5f}});
    // calc16 is run on the three voices before going mono, so the test checks their states after
    // each voice has been processed.
    for (int n = 0; n < 3; ++n)
        rig.voice(n).calc16();
    rig.setPerformer(tul::Performer::kMonoPid, 1.0f);
    rig.block();
    EXPECT_EQ(rig.performer().monoFlag, 1);
    // Going mono queues releases on voices 0 and 1 and leaves voice 2, the newest, active.
    EXPECT_EQ(rig.state(0), tul::kVoiceReleaseQueued);
    EXPECT_EQ(rig.state(1), tul::kVoiceReleaseQueued);
    EXPECT_EQ(rig.state(2), tul::kVoiceActive);

    // Mono key-downs move the one voice legato.
    rig.on(D);
    // A key-down in mono mode queues a legato move on the remaining voice, with the new note D,
    // instead of starting another voice.
    EXPECT_EQ(rig.state(2), tul::kVoiceLegatoQueued);
    EXPECT_EQ(rig.voice(2).queued.note, D);
}
