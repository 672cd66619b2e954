// A musical scale over the 12 pitch classes: which pitch classes belong to
// it and how each is spelled in the scale's key. A small value type without
// engine state, safe to build on any thread.
#pragma once

namespace tul {

constexpr int kNumScaleTypes = 24;

class Scale {
public:
    struct Element {
        bool inScale;
        const char* name; // static text, never freed
    };

    // Empty: no pitch class belongs to it; spelled as C major.
    Scale();

    Element elements[12];
    int root = 0;  // root pitch class, 0 (C) to 11 (B)
    int count = 0; // pitch classes in the scale

    // Fills the scale for type (clamped to 0 to 23) and root (any int, taken
    // modulo 12 into 0 to 11, so negative roots count down from C).
    void create(int type, int root);

    // First pitch class from note modulo 12 upwards (wrapping after B) that
    // belongs to the scale; -1 for an empty scale. A negative note is taken
    // modulo 12 into 0 to 11 as well (-1 starts at B).
    int nextElementIdx(int note) const;

    static const char* const TypeNames[kNumScaleTypes];
};

// Per type, one flag per position i semitones above the root.
extern const bool scaleTemplates[kNumScaleTypes][12];

// Per type, the position of the scale's root above the major key that spells
// it (the mode's degree in its parent major scale).
extern const int diatonicPos[kNumScaleTypes];

// Spellings per major key (row = the key's pitch class), per pitch class.
extern const char* const diatonicNames[12][12];

} // namespace tul
