/*
 * Builds Scale values from static tables: scaleTemplates marks which semitone offsets above the
 * root belong to each type, and diatonicNames spells each pitch class in each major key. create()
 * reduces the root into 0 to 11, picks a spelling row from the type and root, then fills all 12
 * elements and counts the members. nextElementIdx() only reads what the constructor or create()
 * left, and both may run repeatedly on one object.
 */
#include "engine/scale.h"

namespace tul {

// The names follow the row order of scaleTemplates and diatonicPos, which create() indexes with
// the same type number.
const char* const Scale::TypeNames[kNumScaleTypes] = {
    "Chromatic",    "Whole Tone",   "Diminished",  "Maj Penta",  "Min Penta",     "Major",
    "Minor",        "Dorian",       "Phrygian",    "Lydian",     "Mixolydian",    "Locrian",
    "Melo Min Asc", "Harmonic Min", "Lydian Aug",  "Lydian Dom", "Mixolyd 6b",    "Half-Dim",
    "Altered",      "Blues Minor",  "Blues Major", "Octatonic",  "Min 3 + Min 2", "4th + Min 2",
};

namespace {
constexpr bool X = true;
constexpr bool o = false;
} // namespace

// clang-format off
const bool scaleTemplates[kNumScaleTypes][12] = {
    // 0  1  2  3  4  5  6  7  8  9 10 11
    {X, X, X, X, X, X, X, X, X, X, X, X}, // Chromatic
    {X, o, X, o, X, o, X, o, X, o, X, o}, // Whole Tone
    {X, o, o, X, o, o, X, o, o, X, o, o}, // Diminished
    {X, o, X, o, X, o, o, X, o, X, o, o}, // Maj Penta
    {X, o, o, X, o, X, o, X, o, o, X, o}, // Min Penta
    {X, o, X, o, X, X, o, X, o, X, o, X}, // Major
    {X, o, X, X, o, X, o, X, X, o, X, o}, // Minor
    {X, o, X, X, o, X, o, X, o, X, X, o}, // Dorian
    {X, X, o, X, o, X, o, X, X, o, X, o}, // Phrygian
    {X, o, X, o, X, o, X, X, o, X, o, X}, // Lydian
    {X, o, X, o, X, X, o, X, o, X, X, o}, // Mixolydian
    {X, X, o, X, o, X, X, o, X, o, X, o}, // Locrian
    {X, o, X, X, o, X, o, X, o, X, o, X}, // Melo Min Asc
    {X, o, X, X, o, X, o, X, X, o, o, X}, // Harmonic Min
    {X, o, X, o, X, o, X, o, X, X, o, X}, // Lydian Aug
    {X, o, X, o, X, o, X, X, o, X, X, o}, // Lydian Dom
    {X, o, X, o, X, X, o, X, X, o, X, o}, // Mixolyd 6b
    {X, o, X, X, o, X, X, o, X, o, X, o}, // Half-Dim
    {X, X, o, X, X, o, X, o, X, o, X, o}, // Altered
    {X, o, o, X, o, X, X, X, o, o, X, o}, // Blues Minor
    {X, o, X, X, X, o, o, X, o, X, o, o}, // Blues Major
    {X, o, X, X, o, X, X, o, X, X, o, X}, // Octatonic
    {X, o, o, X, X, o, o, X, X, o, o, X}, // Min 3 + Min 2
    {X, o, o, o, o, X, X, o, o, o, o, X}, // 4th + Min 2
};
// clang-format on

const int diatonicPos[kNumScaleTypes] = {0, 0, 0, 0, 9, 0, 9, 2, 4, 5, 7, 11, 0, 9, 10, 7, 7, 6, 11, 7, 0, 0, 10, 9};

// Row 0 spells the default scale and the chromatic and diminished types; create() chooses every
// other row.
const char* const diatonicNames[12][12] = {
    {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"},
    {"C", "Db", "D", "Eb", "Fb", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"},
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"},
    {"B#", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},
    {"B#", "C#", "Cx", "D#", "E", "E#", "F#", "Fx", "G#", "A", "A#", "B"},
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"},
    {"C", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"},
    {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},
    {"B#", "C#", "D", "D#", "E", "E#", "F#", "Fx", "G#", "A", "A#", "B"},
};

namespace {
// Unlike x % 12, this is never negative: -1 gives ((-1 % 12) + 12) % 12 = 11, and 25 gives 1.
int mod12(int x) { return ((x % 12) + 12) % 12; }
} // namespace

Scale::Scale() {
    for (int p = 0; p < 12; ++p)
        elements[p] = {false, diatonicNames[0][p]};
}

void Scale::create(int type, int rootArg) {
    const int r = mod12(rootArg);
    root = r;
    const int t = type < 0 ? 0 : (type >= kNumScaleTypes ? kNumScaleTypes - 1 : type);
    int row;
    // Chromatic and diminished always take row 0, and whole tone takes row 3 for odd roots and row
    // 0 for even ones. Every other type is spelled in the major key that diatonicPos places below
    // its root: Dorian (type 7, diatonicPos 2) on D (root 2) gives row mod12(2 - 2) = 0.
    if (t == 0 || t == 2)
        row = 0;
    else if (t == 1)
        row = (r % 2 == 1) ? 3 : 0;
    else
        row = mod12(r - diatonicPos[t]);
    // Reset here because create() may refill a scale that already holds members.
    count = 0;
    for (int p = 0; p < 12; ++p) {
        // The template is read at p's offset above the root: for root 2 and p = 1, mod12(-1) = 11.
        const bool in = scaleTemplates[t][mod12(p - r)];
        elements[p] = {in, diatonicNames[row][p]};
        if (in)
            ++count;
    }
}

int Scale::nextElementIdx(int note) const {
    const int start = mod12(note);
    // k = 0 tests the note itself first, so a note already in the scale comes back unchanged; C
    // major with note 13 starts at 1, skips C# and returns 2.
    for (int k = 0; k < 12; ++k) {
        const int p = (start + k) % 12;
        if (elements[p].inScale)
            return p;
    }
    return -1;
}

} // namespace tul
