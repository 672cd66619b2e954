/*
 * Turns note numbers into pitches in semitones for one ensemble. initFromConfig reads the
 * transpose, the eight user tunings, the chosen tuning and its root from the "audio" group of the
 * configuration store, fills the temperament table when a temperament is chosen, and writes the
 * applied values back. Each user tuning parses one text value per note: values before the first
 * "root" or "skip" go straight into its table, and later ones become pattern entries that
 * computeFromPattern expands over all 128 notes. pitchForNote then reads whichever table
 * currentTable picks and adds the transpose.
 */
#include "engine/tuning.h"

#include "engine/config.h"
#include "engine/debug.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tul {

// clang-format off
const float Tunings[kNumTuningChoices][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, -23.951f, -6.843f, 10.265f, -13.686f, 3.422f, -20.529f, -3.422f, -27.373f, -10.265f, 6.843f, -17.108f},
    {0, -9.775f, -7.82f, -5.865f, -9.775f, -1.955f, -11.73f, -3.91f, -7.82f, -11.73f, -3.91f, -7.82f},
    {0, -17.594f, -3.91f, -5.865f, -7.82f, -1.955f, -11.73f, -5.865f, -15.639f, -9.775f, 3.91f, -13.685f},
    {0, -7.821f, 3.91f, -5.865f, -13.686f, -1.955f, -9.776f, 1.995f, -5.866f, -4.888f, -3.91f, -11.731f},
    {0, -7.821f, -6.843f, -5.865f, -13.686f, -1.955f, -9.776f, -3.442f, -5.866f, -10.265f, -3.91f, -11.731f},
    {0, -13.198f, -6.843f, -2.2f, -13.686f, 3.422f, -15.153f, -3.422f, -11.243f, -10.265f, 6.843f, -17.108f},
    {0, -5.865f, -3.91f, -1.955f, -7.82f, 1.955f, -7.82f, -1.955f, -3.91f, -5.865f, 0, -9.775f},
    {0, 13.685f, 3.91f, -5.865f, 7.82f, -1.955f, 11.73f, 1.955f, 15.64f, 5.865f, -3.91f, 9.775f},
    {}, {}, {}, {}, {}, {}, {}, {},
};
// clang-format on

const char* const Tuning::TemperamentNames[kNumTemperaments] = {
    "Equal",          "1/4 Meantone", "Werckmeister III", "Werckmeister IV", "Kirnberger II",
    "Kirnberger III", "Rameau",       "Vallotti",         "Pythagorean",
};

namespace {

// Pitch class of any int, also of negative ones.
int mod12(int x) { return ((x % 12) + 12) % 12; }

// Used to bring the tuning index into 0 to 16 and the root into 0 to 11.
int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A decimal text as a number; an unreadable text counts as 0.
float parseNumber(const char* text) { return std::strtof(text, nullptr); }

// Unreadable text gives 0; a long beyond the int range is saturated to INT_MAX or INT_MIN instead
// of wrapping.
int parseIntPart(const char* text) {
    const long v = std::strtol(text, nullptr, 10);
    return v > 2147483647L ? 2147483647 : (v < -2147483647L - 1 ? -2147483647 - 1 : static_cast<int>(v));
}

// n/d read as the integer before and the integer after the "/".
void parseRatio(const char* text, int& n, int& d) {
    // Example: "3/2" gives n = 3 and d = 2; "/4" gives n = 0, which ratioGivesPitch then rejects.
    n = parseIntPart(text);
    const char* slash = std::strchr(text, '/');
    d = slash ? parseIntPart(slash + 1) : 0;
}

// Only a positive ratio gives a finite pitch.
bool ratioGivesPitch(int n, int d) { return n > 0 && d > 0; }

// Example: 3/2 gives 12 × log2(1.5) ≈ 7.02 semitones, and 2/1 gives exactly 12.
float ratioSemitones(int n, int d) {
    return static_cast<float>(12.0 * std::log2(static_cast<double>(n) / static_cast<double>(d)));
}

void logSkipped(const char* value, int note, int k) {
    Debug::log(2, "UserTuning::loadFromConfig: Value %s of note %d in user tuning %d gives no pitch, skipped!\n", value,
               note, k);
}

} // namespace

// --- UserTuning -----------------------------------------------------------------

Tuning::UserTuning::UserTuning() { reset(); }

// Identity table: note n has pitch n, so an empty or failed load leaves the equal-tempered
// pitches.
void Tuning::UserTuning::reset() {
    period = 0;
    root = -1;
    repeatInterval = 0.0f;
    for (int n = 0; n < kNumNotes; ++n) {
        table[n] = static_cast<float>(n);
        entries[n] = {kNone, 0.0f, 0, 0};
    }
    name[0] = 0;
}

// c counts pattern entries and only grows once a "root" or "skip" has been read; before that,
// numbers write directly into table[i], and a ratio before the pattern is dropped silently.
void Tuning::UserTuning::loadFromConfig(int k) {
    reset();
    // An out-of-range k keeps the reset state, with an empty name.
    if (k < 0 || k >= kNumUserTunings)
        return;
    char key[64];
    char v[kConfigTextSize];
    if (!Config::isBound()) {
        // One lookup for the store's own message; every other one would only
        // repeat it.
        std::snprintf(key, sizeof key, "UserTuning%dName", k);
        Config::read(kConfigAudio, key, v, sizeof v);
        std::snprintf(name, sizeof name, "User %d", k + 1);
        return;
    }

    int c = 0;
    for (int i = 0; i < kNumNotes; ++i) {
        std::snprintf(key, sizeof key, "UserTuning%dNote%d", k, i);
        // A note without a key adds no entry, so entry indices count only the notes that have
        // values.
        if (!Config::read(kConfigAudio, key, v, sizeof v))
            continue;
        if (std::strcmp(v, "root") == 0) {
            // If "root" appears more than once, the last note holding it becomes the root.
            root = i;
            entries[c++] = {kRoot, 0.0f, 0, 0};
        } else if (std::strcmp(v, "skip") == 0) {
            entries[c++].kind = kSkip;
        } else if (c > 0 && std::strncmp(v, "repeat:", 7) == 0) {
            const char* rest = v + 7;
            if (std::strchr(rest, '/')) {
                int n, d;
                parseRatio(rest, n, d);
                if (!ratioGivesPitch(n, d)) {
                    logSkipped(v, i, k);
                    continue;
                }
                entries[c] = {kRepeatRatio, 0.0f, n, d};
                repeatInterval = ratioSemitones(n, d);
            } else {
                const float x = parseNumber(rest);
                if (!std::isfinite(x)) {
                    logSkipped(v, i, k);
                    continue;
                }
                entries[c] = {kRepeatSemitones, x, 0, 0};
                repeatInterval = x;
            }
            period = c++;
        } else if (v[0] == '+' || v[0] == '-') {
            const float x = parseNumber(v);
            if (!std::isfinite(x)) {
                logSkipped(v, i, k);
                continue;
            }
            if (c > 0) {
                entries[c++] = {kRelative, x, 0, 0};
            } else if (i > 0) {
                // Before the pattern: the previous note's pitch, or 0 when the
                // step would lead below note 0.
                table[i] = (static_cast<float>(i) + x > 0.0f) ? table[i - 1] : 0.0f;
            } else {
                // Note 0 has no previous note: it keeps pitch 0 whatever the step.
                table[0] = 0.0f;
            }
        } else if (std::strchr(v, '/')) {
            if (c > 0) {
                int n, d;
                parseRatio(v, n, d);
                if (!ratioGivesPitch(n, d)) {
                    logSkipped(v, i, k);
                    continue;
                }
                entries[c++] = {kRatio, 0.0f, n, d};
            }
        } else {
            const float x = parseNumber(v);
            if (!std::isfinite(x)) {
                logSkipped(v, i, k);
                continue;
            }
            // Inside the pattern an absolute value is measured from the root, because
            // computeFromPattern adds root to it.
            if (c > 0)
                entries[c++] = {kAbsolute, x, 0, 0};
            else
                table[i] = x;
        }
    }

    // Both a repeat and a root are needed to expand the pattern; otherwise the table keeps the
    // identity values and any direct values written before the pattern.
    if (period > 0 && root >= 0)
        computeFromPattern();

    // A missing name key falls back to "User k+1", e.g. "User 1" for k = 0.
    std::snprintf(key, sizeof key, "UserTuning%dName", k);
    if (!Config::read(kConfigAudio, key, name, sizeof name))
        std::snprintf(name, sizeof name, "User %d", k + 1);
}

void Tuning::UserTuning::computeFromPattern() {
    // The entry at index period is the repeat last read, so repeatInterval always matches it.
    const Entry& repeat = entries[period];
    if (repeat.kind == kRepeatSemitones)
        repeatInterval = repeat.value;
    else if (repeat.kind == kRepeatRatio)
        repeatInterval = ratioSemitones(repeat.numerator, repeat.denominator);

    for (int n = 0; n < kNumNotes; ++n) {
        // Offset by whole periods so that t stays positive below the root.
        const int t = n - root + 1000 * period;
        const int octave = t / period - 1000;
        int e = t % period;
        double offset = 0.0;
        double found = 0.0;
        // Walks back from entry e. A skip takes the pitch of an earlier entry, and a relative
        // entry adds its step to it. The walk stops at the first root, absolute, ratio or repeat
        // entry, or at entry 0; a root entry contributes 0.
        for (;;) {
            const Entry& entry = entries[e];
            if (entry.kind == kSkip) {
                if (e == 0)
                    break;
                --e;
            } else if (entry.kind == kRelative) {
                if (e == 0)
                    break;
                offset += entry.value;
                --e;
            } else {
                if (entry.kind == kAbsolute)
                    found = entry.value;
                else if (entry.kind == kRatio)
                    found = ratioSemitones(entry.numerator, entry.denominator);
                else if (entry.kind == kRepeatSemitones || entry.kind == kRepeatRatio)
                    found = repeatInterval;
                break;
            }
        }
        // Example: root 60, repeat 12, n = 59 with an absolute entry of 11.0 gives −12 + 60 + 0 +
        // 11 = 59.
        const double pitch = octave * static_cast<double>(repeatInterval) + root + offset + found;
        // NaN fails this test as well, so any non-finite or overflowing pitch keeps the identity
        // value n.
        if (std::fabs(pitch) <= FLT_MAX) {
            table[n] = static_cast<float>(pitch);
        } else {
            Debug::log(2, "UserTuning::computeFromPattern: Note %d gives no finite pitch, kept at %d!\n", n, n);
            table[n] = static_cast<float>(n);
        }
    }
}

// --- Tuning -----------------------------------------------------------------------

Tuning::Tuning() {
    for (int n = 0; n < kNumNotes; ++n)
        temperament[n] = static_cast<float>(n);
}

// Indices 9 to 16 map to user tunings 0 to 7, and the returned text belongs to this Tuning's own
// storage.
const char* Tuning::tuningName(int index) const {
    if (index >= 0 && index < kNumTemperaments)
        return TemperamentNames[index];
    if (index >= kNumTemperaments && index < kNumTuningChoices)
        return userTunings[index - kNumTemperaments].name;
    return "";
}

// An index outside the user range, including any temperament, selects the temperament table.
const float* Tuning::currentTable() const {
    if (tuningIndex >= kNumTemperaments && tuningIndex < kNumTuningChoices)
        return userTunings[tuningIndex - kNumTemperaments].table;
    return temperament;
}

// Example: transpose 2 on an identity table gives note 60 → 62. Clamped notes return the table
// value without the transpose.
float Tuning::pitchForNote(int note) const {
    const float* table = currentTable();
    if (note < 0) {
        Debug::log(2, "Tuning::pitchForNote: Note out of range %d!\n", note);
        return table[0];
    }
    if (note >= kNumNotes) {
        Debug::log(2, "Tuning::pitchForNote: Note out of range %d!\n", note);
        return table[kNumNotes - 1];
    }
    return transpose + table[note];
}

// An out-of-range index falls back to row 0. Cents are scaled by 0.01 to semitones.
void Tuning::computeTemperament() {
    const int t = (tuningIndex >= 0 && tuningIndex < kNumTuningChoices) ? tuningIndex : 0;
    const int r = mod12(root);
    // Every temperament keeps A at its equal-tempered pitch.
    const double base = Tunings[t][mod12(9 - r)];
    for (int n = 0; n < kNumNotes; ++n)
        temperament[n] = static_cast<float>(n + (Tunings[t][mod12(n - r)] - base) * 0.01);
}

void Tuning::initFromConfig() {
    // One consistent view of the store, even while another instance prepares.
    Config::Lock lock;
    // The transpose changes only when the key is read and lies within −12 to 12; otherwise the
    // previous value stays.
    int transposeSetting = 0;
    if (Config::readInt(kConfigAudio, "Transpose", transposeSetting) && transposeSetting >= -12 &&
        transposeSetting <= 12)
        transpose = static_cast<float>(transposeSetting);

    Config::readFloat(kConfigAudio, "StandardFreq", standardFreq);

    // User tunings load before the names are collected, so the "Tuning" key can match this
    // ensemble's current user-tuning names.
    for (int k = 0; k < kNumUserTunings; ++k)
        userTunings[k].loadFromConfig(k);

    // Compared with this ensemble's own user-tuning names, just loaded.
    const char* names[kNumTuningChoices];
    for (int i = 0; i < kNumTuningChoices; ++i)
        names[i] = tuningName(i);
    // index starts at 0, the first temperament, and is clamped after the read.
    int index = 0;
    Config::readIndexedString(kConfigAudio, "Tuning", names, kNumTuningChoices, index);
    // Starts from the current root, so that value is kept when the key is absent.
    int rootSetting = root;
    Config::readInt(kConfigAudio, "TuningRoot", rootSetting);
    tuningIndex = clampInt(index, 0, kNumTuningChoices - 1);
    root = clampInt(rootSetting, 0, 11);
    // For a user tuning the temperament table is left as it was; currentTable reads the user table
    // instead.
    if (tuningIndex < kNumTemperaments)
        computeTemperament();

    // The transpose only ever holds whole semitones from -12 to 12.
    const int appliedTranspose =
        (transpose >= -12.0f && transpose <= 12.0f) ? static_cast<int>(std::lround(transpose)) : 0;
    // Writes back what is in effect, storing the tuning by name rather than by index.
    Config::writeInt(kConfigAudio, "Transpose", appliedTranspose);
    Config::writeFloat(kConfigAudio, "StandardFreq", standardFreq);
    Config::write(kConfigAudio, "Tuning", tuningName(tuningIndex));
    Config::writeInt(kConfigAudio, "TuningRoot", root);
}

} // namespace tul
