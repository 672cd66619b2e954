// Constants of the computed wavetables and the default tuning block.
#include "detmath.h"
#include "wavegen.h"

#include <cmath>

namespace wavegen {

namespace {

std::uint8_t clampByte(long v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

double halfSine(int j, double offset) { return dsin(kPi * (j + offset) / 64.0); }

} // namespace

// "FuzzWave": a 128-sample cycle of a sine with some third harmonic, stored
// as two's-complement bytes. The table slides a 64-sample window over it and
// smooths it with an average taken on the unsigned bytes, so each zero
// crossing of the signal becomes a burst of fuzz that wanders with the
// window.
std::array<std::uint8_t, 128> wloadData() {
    std::array<std::uint8_t, 128> d{};
    for (int j = 0; j < 128; ++j) {
        const double x = 96.0 * dsin(2.0 * kPi * j / 128.0) + 28.0 * dsin(6.0 * kPi * j / 128.0);
        d[j] = static_cast<std::uint8_t>(((roundHalfAway(x) % 256) + 256) % 256);
    }
    return d;
}

// "Distortd": a hard-driven sine half wave, tanh(4 sin), starting where the
// table's first four samples leave it; the growing stretch of the sine table
// in front of it turns the wave ever more lopsided. Entries 60-63 are never
// read.
std::array<std::uint8_t, 64> fixedWtData() {
    std::array<std::uint8_t, 64> d{};
    for (int j = 0; j < 64; ++j)
        d[j] = clampByte(128 + roundHalfAway(120.0 * dtanh(4.0 * halfSine(j, 4.5)) / dtanh(4.0)));
    return d;
}

// "FuzzSync": a fuzz half wave, tanh(6 sin) with a ripple at harmonic 9.
// The table plays ever shorter pieces of it, like a synced slave.
std::array<std::uint8_t, 64> oktWtData() {
    std::array<std::uint8_t, 64> d{};
    for (int j = 0; j < 64; ++j) {
        const double x = 108.0 * dtanh(6.0 * halfSine(j, 0.5)) / dtanh(6.0) + 10.0 * dsin(9.0 * kPi * (j + 0.5) / 64.0);
        d[j] = clampByte(128 + roundHalfAway(x));
    }
    return d;
}

// A sine of amplitude 50 and period 250 entries. Entries 61-124 (the falling
// quarter, which the "Distortd" table reads) are fixed; the rest follows by
// symmetry: 1-60 mirror them about 62.5, 125-249 are the negated 0-124, and
// 250-255 start the next period.
std::array<std::int8_t, 256> spwtSin() {
    static const int fallingQuarter[64] = {50, 50, 50, 50, 50, 50, 50, 49, 49, 49, 49, 48, 48, 48, 47, 47,
                                           47, 46, 46, 45, 45, 44, 43, 43, 42, 41, 41, 40, 39, 38, 38, 37,
                                           36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21,
                                           19, 18, 17, 16, 15, 14, 12, 11, 10, 9,  7,  6,  5,  4,  2,  1};
    std::array<int, 256> v{};
    for (int e = 61; e <= 124; ++e)
        v[e] = fallingQuarter[e - 61];
    v[0] = 0;
    for (int e = 1; e <= 60; ++e)
        v[e] = v[125 - e];
    for (int e = 125; e < 250; ++e)
        v[e] = -v[e - 125];
    for (int e = 250; e < 256; ++e)
        v[e] = v[e - 250];
    std::array<std::int8_t, 256> d{};
    for (int e = 0; e < 256; ++e)
        d[e] = static_cast<std::int8_t>(v[e]);
    return d;
}

namespace {

using Row = std::array<std::uint8_t, 8>;
struct PartialKey {
    int position;
    Row row;
};

// Rows between two keyframes: a partial on in both keys moves its shift and
// step linearly; a partial on in one key only fades through its shift
// towards 8 (off) at that key's step; noise level and rate move linearly.
// Every key row is reproduced exactly at its position.
PartialRows interpolateRows(const std::vector<PartialKey>& keys) {
    PartialRows rows{};
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        const PartialKey& a = keys[k];
        const PartialKey& b = keys[k + 1];
        for (int w = a.position; w <= b.position; ++w) {
            const double t = static_cast<double>(w - a.position) / (b.position - a.position);
            Row r{};
            for (int p = 0; p < 3; ++p) {
                const int shA = a.row[2 * p], stA = a.row[2 * p + 1];
                const int shB = b.row[2 * p], stB = b.row[2 * p + 1];
                const bool onA = shA < 8, onB = shB < 8;
                long shift, step;
                if (onA == onB) {
                    shift = roundHalfAway(lerp(shA, shB, t));
                    step = roundHalfAway(lerp(stA, stB, t));
                } else {
                    shift = roundHalfAway(onA ? lerp(shA, 8, t) : lerp(8, shB, t));
                    // While sounding it keeps the step of the key where it
                    // sounds; a silent partial's step just moves along.
                    step = shift < 8 ? (onA ? stA : stB) : roundHalfAway(lerp(stA, stB, t));
                }
                r[2 * p] = static_cast<std::uint8_t>(shift);
                r[2 * p + 1] = static_cast<std::uint8_t>(step);
            }
            r[6] = static_cast<std::uint8_t>(roundHalfAway(lerp(a.row[6], b.row[6], t)));
            r[7] = static_cast<std::uint8_t>(roundHalfAway(lerp(a.row[7], b.row[7], t)));
            rows[w] = r;
        }
    }
    return rows;
}

} // namespace

// Rows are {shift 1, step 1, shift 2, step 2, shift 3, step 3, noise level,
// noise rate}. Each partial is a 23-sample sine burst at the start of the
// half wave (step / 184 cycles per sample, amplitude 52 >> shift).

// "from1to5": five stations, one every 12 positions (the last held from 48
// to 60): 1 a clear three-burst tone, 2 one high burst in soft noise, 3 a low
// and a high burst in more noise, 4 one middle burst in heavy noise, 5 three
// bursts with a trace of noise.
PartialRows sparam1() {
    return interpolateRows({
        {0, {0, 11, 2, 24, 2, 90, 0, 0}},
        {12, {8, 6, 8, 56, 3, 84, 4, 5}},
        {24, {1, 20, 8, 48, 2, 70, 6, 7}},
        {36, {8, 13, 4, 41, 8, 79, 10, 9}},
        {48, {2, 16, 1, 33, 4, 60, 2, 3}},
        {60, {2, 16, 1, 33, 4, 60, 2, 3}},
    });
}

// "19 / 20 ": a low burst whose step creeps from 7 to 8 throughout, while two
// upper bursts swell in and out; at position 42 they stand at steps 76 and
// 80, a 19:20 pair that beats against itself, and a little noise comes and
// goes with them.
PartialRows sparam2() {
    return interpolateRows({
        {0, {1, 7, 8, 41, 8, 82, 0, 0}},
        {24, {2, 7, 4, 64, 3, 86, 5, 5}},
        {42, {1, 8, 3, 76, 3, 80, 2, 4}},
        {60, {1, 8, 8, 73, 8, 101, 0, 0}},
    });
}

// Default user tuning tables: table n spreads the keys evenly over the
// octave by N = 7, 15, 16, 17 steps, key 62 staying at note 62, so key k
// sounds pitch 62 + 12 (k - 62) / N. The pitch is stored as the nearest note
// (a tie goes to the lower note) and the remainder in 1/64 semitones around
// 64, rounded to the nearest step. Pitches below 0 or above 127 are held at
// note 0 or 127, fine 64 (so every byte stays 7-bit); the 7-step table keeps
// keys 0-26 at note 0, fine 64, since its key 26 would fall a third of a
// step above the bottom.
std::array<std::uint8_t, 1024> defaultTunings() {
    static const int steps[4] = {7, 15, 16, 17};
    std::array<std::uint8_t, 1024> d{};
    for (int table = 0; table < 4; ++table) {
        const long n = steps[table];
        for (int key = 0; key < 128; ++key) {
            // Pitch in units of 1/(64 N) semitone: exact integer arithmetic.
            long p = 62 * 64 * n + (key - 62) * 12 * 64;
            if (p < 0 || (table == 0 && key <= 26))
                p = 0;
            if (p > 127 * 64 * n)
                p = 127 * 64 * n;
            const long note = (p + 32 * n - 1) / (64 * n); // nearest, ties down
            const long rem = p - note * 64 * n;            // -32N..32N
            const long fine = 64 + (rem >= 0 ? (2 * rem + n) / (2 * n) : -((-2 * rem + n) / (2 * n)));
            d[table * 256 + key * 2] = static_cast<std::uint8_t>(note);
            d[table * 256 + key * 2 + 1] = static_cast<std::uint8_t>(fine);
        }
    }
    return d;
}

} // namespace wavegen
