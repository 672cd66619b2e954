#include "engine/scale.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

TEST(Scale, EveryTypeHasItsNameAndPositions) {
    struct Type {
        const char* name;
        std::vector<int> positions;
    };
    const Type types[tul::kNumScaleTypes] = {
        {"Chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"Whole Tone", {0, 2, 4, 6, 8, 10}},
        {"Diminished", {0, 3, 6, 9}},
        {"Maj Penta", {0, 2, 4, 7, 9}},
        {"Min Penta", {0, 3, 5, 7, 10}},
        {"Major", {0, 2, 4, 5, 7, 9, 11}},
        {"Minor", {0, 2, 3, 5, 7, 8, 10}},
        {"Dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"Phrygian", {0, 1, 3, 5, 7, 8, 10}},
        {"Lydian", {0, 2, 4, 6, 7, 9, 11}},
        {"Mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"Locrian", {0, 1, 3, 5, 6, 8, 10}},
        {"Melo Min Asc", {0, 2, 3, 5, 7, 9, 11}},
        {"Harmonic Min", {0, 2, 3, 5, 7, 8, 11}},
        {"Lydian Aug", {0, 2, 4, 6, 8, 9, 11}},
        {"Lydian Dom", {0, 2, 4, 6, 7, 9, 10}},
        {"Mixolyd 6b", {0, 2, 4, 5, 7, 8, 10}},
        {"Half-Dim", {0, 2, 3, 5, 6, 8, 10}},
        {"Altered", {0, 1, 3, 4, 6, 8, 10}},
        {"Blues Minor", {0, 3, 5, 6, 7, 10}},
        {"Blues Major", {0, 2, 3, 4, 7, 9}},
        {"Octatonic", {0, 2, 3, 5, 6, 8, 9, 11}},
        {"Min 3 + Min 2", {0, 3, 4, 7, 8, 11}},
        {"4th + Min 2", {0, 5, 6, 11}},
    };
    for (int type = 0; type < tul::kNumScaleTypes; ++type) {
        EXPECT_STREQ(tul::Scale::TypeNames[type], types[type].name);
        // Turned to root 5, position i lands on pitch class (i + 5) mod 12.
        tul::Scale s;
        s.create(type, 5);
        std::set<int> expected;
        for (int pos : types[type].positions)
            expected.insert((pos + 5) % 12);
        std::set<int> got;
        for (int p = 0; p < 12; ++p)
            if (s.elements[p].inScale)
                got.insert(p);
        EXPECT_EQ(got, expected) << types[type].name;
        EXPECT_EQ(s.count, static_cast<int>(expected.size())) << types[type].name;
        EXPECT_EQ(s.root, 5);
    }
}

TEST(Scale, PitchClassesAreSpelledInTheScalesKey) {
    struct Case {
        int type;
        int root;
        int pitchClass;
        const char* name;
    };
    const Case cases[] = {
        {6, 9, 6, "F#"},   {6, 9, 10, "Bb"},                    // A minor, from C major
        {1, 1, 1, "Db"},   {1, 7, 6, "Gb"},  {1, 2, 1, "C#"},   // whole tone: flats on odd roots only
        {1, 2, 8, "G#"},   {2, 5, 3, "Eb"},                     // diminished always from C
        {5, 6, 5, "E#"},   {5, 6, 2, "Cx"},                     // F# major
        {18, 0, 1, "Db"},  {18, 0, 4, "Fb"}, {18, 0, 11, "Cb"}, // C altered, from Db major
        {7, 0, 3, "Eb"},   {7, 0, 6, "F#"},                     // C dorian, from Bb major
        {14, 3, 8, "Ab"},  {14, 3, 1, "C#"},                    // Eb lydian augmented, from F
        {23, 2, 8, "Ab"},                                       // "4th + Min 2" on D, from F
        {11, 0, 11, "Cb"},                                      // C locrian, from Db major
        {8, 1, 5, "E#"},                                        // C# phrygian, from A major
        {6, -3, 10, "Bb"},                                      // a negative root counts down from C
        {9, 29, 11, "B"},                                       // root 29 is F: F lydian, from C
    };
    for (const Case& c : cases) {
        tul::Scale s;
        s.create(c.type, c.root);
        EXPECT_STREQ(s.elements[c.pitchClass].name, c.name)
            << "type " << c.type << " root " << c.root << " pc " << c.pitchClass;
    }
}

TEST(Scale, MinorOnAHasTheWhiteKeys) {
    tul::Scale s;
    s.create(6, 9);
    EXPECT_EQ(s.root, 9);
    EXPECT_EQ(s.count, 7);
    for (int p : {9, 11, 0, 2, 4, 5, 7})
        EXPECT_TRUE(s.elements[p].inScale) << p;
    EXPECT_STREQ(s.elements[6].name, "F#");
    EXPECT_STREQ(s.elements[10].name, "Bb");
}

TEST(Scale, NextElementSearchesUpwardsAndWraps) {
    tul::Scale s;
    s.create(0, 0);
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ(s.nextElementIdx(n), n % 12);

    s.create(5, 0); // C major
    struct Case {
        int note;
        int next;
    };
    for (const Case& c : {Case{59, 11}, Case{61, 2}, Case{66, 7}, Case{60, 0}, Case{70, 11},
                          // negative notes (no key present) are taken modulo 12: -1 is B
                          Case{-1, 11}, Case{-2, 11}, Case{-13, 11}, Case{-6, 7}, Case{INT_MIN, 4}, Case{INT_MAX, 7}})
        EXPECT_EQ(s.nextElementIdx(c.note), c.next) << c.note;

    s.create(23, 0); // 0 5 6 11: from 7 the search wraps to 11, from 0 stays
    EXPECT_EQ(s.nextElementIdx(7), 11);
    EXPECT_EQ(s.nextElementIdx(12), 0);
}

TEST(Scale, EmptyUntilCreatedAndTypesClamped) {
    tul::Scale s;
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.nextElementIdx(60), -1);
    EXPECT_EQ(s.nextElementIdx(-1), -1);
    for (const auto& e : s.elements)
        EXPECT_NE(e.name, nullptr);

    s.create(-5, 0);
    EXPECT_EQ(s.count, 12); // "Chromatic"
    s.create(40, 0);
    EXPECT_EQ(s.count, 4); // "4th + Min 2"
    EXPECT_TRUE(s.elements[6].inScale);
    s.create(5, INT_MIN);
    EXPECT_GE(s.root, 0);
    EXPECT_LT(s.root, 12);
}
