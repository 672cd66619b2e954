/*
 * Tests how tul::Tuning turns the "audio" group of the config store into a note-to-pitch table
 * that pitchForNote answers from. The fixture binds the store and empties every cached group, and
 * each test then writes the keys it needs. Keys cover the transpose, the standard frequency, the
 * tuning name, the root and per-note user tuning entries. prepared() then builds a fresh Tuning
 * and runs initFromConfig, as an ensemble's preparation does. The tests cover range checks and
 * write-back, built-in temperaments, user tuning patterns that repeat by a period, values that
 * give no pitch, and user tuning names.
 */
#include "engine/config.h"
#include "engine/tuning.h"
#include "support/capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using sv1test::logRingContents;
using sv1test::StdoutCapture;

namespace {

// A bound, empty store whose "audio" group the tests fill in memory.
class TuningTest : public ::testing::Test {
protected:
    // Emptying the cache removes every key a previous test or loop case wrote, so defaults are
    // what initFromConfig sees.
    void SetUp() override {
        tul::Config::bindStore();
        for (auto& g : tul::sConfigCache)
            g.clear();
    }
    // The ASSERT only leaves this helper, not the test, when the store refuses the write.
    static void set(const std::string& name, const std::string& value) {
        ASSERT_TRUE(tul::Config::write(tul::kConfigAudio, name.c_str(), value.c_str()));
    }
    // k is the zero-based user tuning index: note(1, 60, "root") writes UserTuning1Note60, which
    // belongs to the tuning named "User 2".
    static void note(int k, int n, const std::string& value) {
        set("UserTuning" + std::to_string(k) + "Note" + std::to_string(n), value);
    }
    // An absent key gives "<missing>", so a comparison with an expected string fails instead of
    // reading a null pointer.
    static std::string stored(const char* name) {
        const char* v = tul::sConfigCache[tul::kConfigAudio].find(name);
        return v ? v : "<missing>";
    }
    // A tuning prepared from the store, as an ensemble's preparation does it.
    static std::unique_ptr<tul::Tuning> prepared() {
        auto t = std::make_unique<tul::Tuning>();
        t->initFromConfig();
        return t;
    }
};

// For example, 5/4 gives about 3.863 semitones, so a 5/4 entry over root 60 plays 63.863.
float semitones(double ratio) { return static_cast<float>(12.0 * std::log2(ratio)); }

} // namespace

TEST_F(TuningTest, TemperamentsTurnedToARootGiveTheTablePitch) {
    struct Case {
        const char* name;
        int root;
        int note;
        float pitch;
    };
    const Case cases[] = {
        {"Equal", 5, 61, 61.0f},
        {"Werckmeister III", 0, 60, 60.1173f},
        {"Werckmeister III", 0, 69, 69.0f},
        {"1/4 Meantone", 0, 64, 63.96579f},
        {"Kirnberger III", 7, 60, 60.04888f},
        {"Pythagorean", 2, 62, 61.98045f},
        {"Vallotti", 11, 0, -0.05865f}, // degree (0 - 11) mod 12 = 1
        {"Rameau", 3, 127, 127.01467f},
    };
    // Each case stores a name and a root, then checks that the name looks up back to itself, that
    // the root was kept and the pitch of one note within 2e-5.
    for (const Case& c : cases) {
        set("Tuning", c.name);
        set("TuningRoot", std::to_string(c.root));
        auto t = prepared();
        EXPECT_STREQ(t->tuningName(t->tuningIndex), c.name);
        EXPECT_EQ(t->root, c.root);
        EXPECT_NEAR(t->pitchForNote(c.note), c.pitch, 2e-5f) << c.name << " root " << c.root << " note " << c.note;
    }
}

TEST_F(TuningTest, EveryTemperamentKeepsAOnItsEqualPitch) {
    tul::Tuning t;
    // Every temperament on every root must leave note 69 exactly at 69 and note 9, five octaves
    // below it, exactly at 9.
    for (int index = 0; index < tul::kNumTemperaments; ++index) {
        for (int root = 0; root < 12; ++root) {
            t.tuningIndex = index;
            t.root = root;
            t.computeTemperament();
            EXPECT_EQ(t.pitchForNote(69), 69.0f) << index << " " << root;
            EXPECT_EQ(t.pitchForNote(69 - 12 * 5), 9.0f) << index << " " << root;
        }
    }
    // Equal temperament on any root is the identity.
    t.tuningIndex = 0;
    t.root = 7;
    t.computeTemperament();
    for (int n = 0; n < tul::kNumNotes; ++n)
        ASSERT_EQ(t.pitchForNote(n), static_cast<float>(n));
}

// -12 is in range and kept, so note 60 plays 48; an unknown name falls back to index 0, stored
// back as "Equal"; root 15 is clamped to 11, and -3 below to 0; StandardFreq is written back with
// three decimals.
TEST_F(TuningTest, SettingsAreRangeCheckedAndWrittenBack) {
    set("Transpose", "-12");
    set("StandardFreq", "442.5");
    set("Tuning", "No such tuning");
    set("TuningRoot", "15");
    auto t = prepared();
    EXPECT_EQ(t->transpose, -12.0f);
    EXPECT_EQ(t->pitchForNote(60), 48.0f);
    EXPECT_EQ(t->standardFreq, 442.5f);
    EXPECT_EQ(t->tuningIndex, 0);
    EXPECT_EQ(t->root, 11);
    EXPECT_EQ(stored("Transpose"), "-12");
    EXPECT_EQ(stored("StandardFreq"), "442.500");
    EXPECT_EQ(stored("Tuning"), "Equal");
    EXPECT_EQ(stored("TuningRoot"), "11");

    // Out of range or missing: the transpose stays; empty: 0.
    set("Transpose", "13");
    // 13 is out of range, so the previous -12 stays.
    t->initFromConfig();
    EXPECT_EQ(t->transpose, -12.0f);
    set("Transpose", "");
    t->initFromConfig();
    EXPECT_EQ(t->transpose, 0.0f);
    set("TuningRoot", "-3");
    t->initFromConfig();
    EXPECT_EQ(t->root, 0);
}

// The transpose of 2 moves note 60 to 62, but notes 130 and -1 answer 127 and 0 untransposed, and
// each logs one line.
TEST_F(TuningTest, NotesOutOfRangeAnswerFromTheEndsWithoutTranspose) {
    set("Transpose", "2");
    auto t = prepared();
    // The log is taken first so only the lines these two calls add are compared.
    const std::string before = logRingContents();
    EXPECT_EQ(t->pitchForNote(60), 62.0f);
    EXPECT_EQ(t->pitchForNote(130), 127.0f);
    EXPECT_EQ(t->pitchForNote(-1), 0.0f);
    EXPECT_EQ(logRingContents(), before + "[0] Tuning::pitchForNote: Note out of range 130!\n" +
                                     "[0] Tuning::pitchForNote: Note out of range -1!\n");
}

TEST_F(TuningTest, JustIntonationPatternRepeatsByOctaves) {
    // Thirteen entries from note 60 up to a repeat at note 72 give a period of 12, with 2/1 as the
    // step of each period.
    const char* values[] = {"root", "skip", "9/8", "skip", "5/4",  "4/3",       "skip",
                            "3/2",  "skip", "5/3", "skip", "15/8", "repeat:2/1"};
    for (int i = 0; i < 13; ++i)
        note(0, 60 + i, values[i]);
    set("Tuning", "User 1");
    auto t = prepared();
    ASSERT_EQ(t->tuningIndex, 9);
    const tul::Tuning::UserTuning& u = t->userTunings[0];
    EXPECT_EQ(u.period, 12);
    EXPECT_EQ(u.root, 60);
    EXPECT_STREQ(u.name, "User 1");

    // Note 64 is the 5/4 entry at 63.863; note 76 is one period up at plus 12, note 52 one period
    // down at minus 12.
    EXPECT_NEAR(t->pitchForNote(64), 60.0f + semitones(1.25), 1e-5f);
    EXPECT_NEAR(t->pitchForNote(64), 63.863f, 1e-3f);
    EXPECT_NEAR(t->pitchForNote(76), 75.863f, 1e-3f);
    EXPECT_NEAR(t->pitchForNote(52), 51.863f, 1e-3f);
    EXPECT_EQ(t->pitchForNote(63), t->pitchForNote(62)); // a skip plays the entry before
    // The skip at 61 follows the root, so it plays the root's 60.
    EXPECT_EQ(t->pitchForNote(61), 60.0f);
    EXPECT_EQ(t->pitchForNote(48), 48.0f);
    EXPECT_EQ(t->pitchForNote(72), 72.0f);
    EXPECT_NEAR(t->pitchForNote(71), 60.0f + semitones(15.0 / 8.0), 1e-5f);
}

TEST_F(TuningTest, RelativeAbsoluteAndSemitoneRepeatEntries) {
    // A 3.5-semitone period of four entries on note 60.
    note(1, 60, "root");
    note(1, 61, "1.5");
    note(1, 62, "+0.25");
    note(1, 63, "skip");
    note(1, 64, "repeat:3.5");
    set("Tuning", "User 2");
    auto t = prepared();
    ASSERT_EQ(t->tuningIndex, 10);
    EXPECT_EQ(t->userTunings[1].period, 4);
    struct Case {
        int note;
        float pitch;
    };
    // Traced: 65 is entry 1 one period up, 61.5 + 3.5 = 65; 59 is entry 3 one period down, 61.75 -
    // 3.5 = 58.25; 56 is entry 0 one period down, 60 - 3.5 = 56.5.
    for (const Case& c : {Case{60, 60.0f}, Case{61, 61.5f}, Case{62, 61.75f}, Case{63, 61.75f}, Case{64, 63.5f},
                          Case{65, 65.0f}, Case{59, 58.25f}, Case{56, 56.5f}})
        EXPECT_FLOAT_EQ(t->pitchForNote(c.note), c.pitch) << c.note;
}

TEST_F(TuningTest, WithoutRepeatOnlyNotesBeforeThePatternMove) {
    note(0, 10, "10.5");
    note(0, 19, "30");
    note(0, 20, "+1"); // takes note 19's pitch
    note(0, 5, "-7");  // 5 - 7 is not above 0: pitch 0
    note(0, 0, "+3");  // note 0 has no previous note: stays 0
    note(0, 60, "root");
    // Without a repeat entry the pattern from the root on is not used, so 60, 62 and 64 keep their
    // own pitches.
    note(0, 62, "9/8"); // no repeat entry: the pattern is not used
    note(0, 64, "70");
    auto t = prepared();
    const tul::Tuning::UserTuning& u = t->userTunings[0];
    // A period of 0 marks a pattern that is not used.
    EXPECT_EQ(u.period, 0);
    for (int n = 0; n < tul::kNumNotes; ++n) {
        float expected = static_cast<float>(n);
        if (n == 10)
            expected = 10.5f;
        else if (n == 19 || n == 20)
            expected = 30.0f;
        else if (n == 5)
            expected = 0.0f;
        // The raw table is compared, so pitchForNote's transpose and range handling play no part.
        EXPECT_EQ(u.table[n], expected) << n;
    }
}

TEST_F(TuningTest, ValuesThatGiveNoPitchAreSkippedWithAMessage) {
    // Each bad value sits between the root and a 5/4 entry; being skipped,
    // it leaves the 5/4 as entry 1 of a two-entry octave pattern.
    for (const char* bad : {"3/0", "0/4", "2/-3", "inf", "nan", "1e39", "repeat:3/0", "repeat:0/1", "repeat:inf"}) {
        // The fixture runs SetUp once per test, so each case calls it to empty the store again.
        SetUp();
        note(0, 60, "root");
        note(0, 61, bad);
        note(0, 62, "5/4");
        note(0, 63, "repeat:2/1");
        set("Tuning", "User 1");
        auto t = prepared();
        EXPECT_NE(logRingContents().find("Value " + std::string(bad) + " of note 61 in user tuning 0 gives no pitch"),
                  std::string::npos)
            << bad;
        EXPECT_EQ(t->userTunings[0].period, 2) << bad;
        EXPECT_NEAR(t->pitchForNote(61), 60.0f + semitones(1.25), 1e-5f) << bad;
        for (int n = 0; n < tul::kNumNotes; ++n)
            ASSERT_TRUE(std::isfinite(t->pitchForNote(n))) << bad << " note " << n;
    }
}

TEST_F(TuningTest, PitchesBeyondFloatRangeKeepTheNote) {
    note(0, 60, "root");
    // A repeat at note 61 gives a period of 1 and a step of 3e38, so note 61 plays 60 + 3e38 in
    // float.
    note(0, 61, "repeat:3e38");
    set("Tuning", "User 1");
    auto t = prepared();
    EXPECT_EQ(t->pitchForNote(61), 3e38f + 60.0f);
    EXPECT_EQ(t->pitchForNote(62), 62.0f); // 6e38 does not fit a float
    EXPECT_NE(logRingContents().find("Note 62 gives no finite pitch"), std::string::npos);
    for (int n = 0; n < tul::kNumNotes; ++n)
        ASSERT_TRUE(std::isfinite(t->pitchForNote(n))) << n;
}

// User tuning k answers to table index 9 + k.
TEST_F(TuningTest, EachTuningMatchesItsOwnUserTuningNames) {
    // A named user tuning is found on the very first preparation: the names
    // are loaded before "Tuning" is compared with them.
    set("UserTuning2Name", "Just");
    note(2, 60, "root");
    set("Tuning", "Just");
    auto first = prepared();
    // The name "Just" for user tuning 2 is matched on the first preparation, at index 11.
    EXPECT_EQ(first->tuningIndex, 11);
    EXPECT_STREQ(first->tuningName(11), "Just");
    EXPECT_STREQ(first->tuningName(12), "User 4");

    // A second ensemble prepared from another configuration has its own
    // names; the first keeps its own, also once the second is gone.
    set("UserTuning2Name", "Other");
    set("Tuning", "User 3");
    auto second = prepared();
    // Once user tuning 2 is renamed "Other", "User 3" matches no name and falls back to index 0.
    EXPECT_EQ(second->tuningIndex, 0);
    EXPECT_STREQ(second->tuningName(11), "Other");
    second.reset();
    EXPECT_STREQ(first->tuningName(11), "Just");
    // An index outside the table, above or below, gives an empty name.
    EXPECT_STREQ(first->tuningName(17), "");
    EXPECT_STREQ(first->tuningName(-1), "");

    // Without a name key user tuning 2 answers to "User 3".
    tul::sConfigCache[tul::kConfigAudio].clear();
    set("Tuning", "User 3");
    EXPECT_EQ(prepared()->tuningIndex, 11);
}

TEST_F(TuningTest, UnboundStoreLeavesIdentityAndReports) {
    // With the store unbound, every read fails and is reported on stdout, which is captured here.
    tul::gConfig = false;
    tul::ConfigCacheGroup::ConfigCache = nullptr;
    StdoutCapture out;
    auto t = prepared();
    const std::string text = out.text();
    // The store is bound again before any check, so a failing ASSERT in the loop below still
    // leaves it bound for later tests.
    tul::Config::bindStore();
    EXPECT_NE(text.find("Config::read: Bad group id 4\n"), std::string::npos);
    EXPECT_NE(text.find("Config::readInt: Bad group id 4\n"), std::string::npos);
    // With nothing read, the defaults hold: index 0, no transpose, 440, default user names and an
    // identity table.
    EXPECT_EQ(t->tuningIndex, 0);
    EXPECT_EQ(t->transpose, 0.0f);
    EXPECT_EQ(t->standardFreq, 440.0f);
    for (int k = 0; k < tul::kNumUserTunings; ++k)
        EXPECT_EQ(std::string(t->tuningName(9 + k)), "User " + std::to_string(k + 1));
    for (int n = 0; n < tul::kNumNotes; ++n)
        ASSERT_EQ(t->pitchForNote(n), static_cast<float>(n));
}
