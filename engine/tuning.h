// Note-to-pitch conversion of an ensemble: a temperament turned to a root
// key, or a user tuning described in the engine configuration, plus a
// transpose. Pitches are in semitones (note numbers as floats).
#pragma once

namespace tul {

constexpr int kNumNotes = 128;
constexpr int kNumTemperaments = 9;
constexpr int kNumUserTunings = 8;
constexpr int kNumTuningChoices = kNumTemperaments + kNumUserTunings; // 17

// Cents per scale degree (degree 0 = the root). Rows 9 to 16 are zero: user
// tunings use their own tables.
extern const float Tunings[kNumTuningChoices][12];

class Tuning {
public:
    class UserTuning {
    public:
        enum Kind {
            kNone = 0,
            kRoot = 1,
            kRepeatSemitones = 2,
            kRepeatRatio = 3,
            kAbsolute = 4,
            kRelative = 5,
            kRatio = 6,
            kSkip = 7,
        };
        struct Entry {
            int kind;
            float value;
            int numerator;
            int denominator;
        };

        UserTuning();

        Entry entries[kNumNotes];
        int period = 0; // entries in one repetition; 0 = no pattern
        int root = -1;  // note of the pattern's root; -1 = none
        float repeatInterval = 0.0f;
        float table[kNumNotes]; // pitch of each note
        char name[128];

        // Rebuilds user tuning k (0 to 7) from the "audio" group of the
        // configuration store. Values that would give no finite, positive
        // pitch (a ratio such as "3/0", "inf") are skipped with a level-2
        // log message.
        void loadFromConfig(int k);

        // Back to identity, no pattern, no name.
        void reset();

    private:
        void computeFromPattern();
    };

    Tuning();

    float standardFreq = 440.0f; // read from the configuration; changes no pitch
    float temperament[kNumNotes];
    float transpose = 0.0f;
    int tuningIndex = 0; // 0 to 8 temperaments, 9 to 16 user tunings 0 to 7
    int root = 0;        // pitch class the temperament is turned to
    UserTuning userTunings[kNumUserTunings];

    // Names of the 9 temperaments.
    static const char* const TemperamentNames[kNumTemperaments];

    // Name of tuning choice index (0 to 16): a temperament name or this
    // tuning's own user-tuning name; "" outside the range. Each ensemble
    // owns its names, so they live exactly as long as the ensemble.
    const char* tuningName(int index) const;

    // Pitch of a note in the current tuning. Notes outside 0 to 127 log at
    // level 2 and get the pitch of note 0 or 127 without the transpose.
    float pitchForNote(int note) const;

    // The table in use: the temperament, or the chosen user tuning's table.
    const float* currentTable() const;

    // Fills the temperament table for tuningIndex (0 to 8) and root.
    void computeTemperament();

    // Applies the tuning keys of the configuration store ("Transpose",
    // "StandardFreq", the user tunings, "Tuning", "TuningRoot") and writes
    // the values applied back into the store in memory. Called by the
    // ensemble at every preparation.
    void initFromConfig();
};

} // namespace tul
