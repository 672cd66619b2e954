// Oscillators, noise and converter stage.
#include "synth/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace {

// A small wave memory of the test's own: tables filled with chosen bytes.
struct WaveMemory {
    std::unique_ptr<tul::SynthData> data = std::make_unique<tul::SynthData>();

    void fill(int table, int position, std::uint8_t byte) {
        for (auto& b : data->wavetable.waveData[table][position])
            b = byte;
    }
    dsp::SV1Wavetable* wt() { return &data->wavetable; }
};

// One index per sample, so calc k returns sample k of the cycle.
dsp::SV1WavetableOsc oscOn(dsp::SV1Wavetable* wt, int table, int wave, int volume) {
    dsp::SV1WavetableOsc o;
    o.waveMemory = wt;
    o.tableTarget = table;
    o.waveTarget = wave;
    o.volume = volume;
    o.noteStart = 1;
    o.phaseIncrement = 1 << 14;
    return o;
}

// Phase increment for a plain integer-path pitch update.
struct Pitch {
    float note = 60.0f;
    int octave = 0, semitone = 0, detune = 64;
    float pitchMod = 0.0f;
    unsigned char randomByte = 0;
    int bendRange = 0, bend = 0, temperament = 0;
    unsigned char glideType = 0, glideMode = 0;
    float glideRate = 0.0f, glideRateAdd = 0.0f, tune = 0.0f;
    int noteOffset = 0;

    void apply(dsp::SV1WavetableOsc& o, bool integerPath = true) const {
        o.update_pitch(integerPath, note, octave, semitone, detune, pitchMod, randomByte, bendRange, bend, temperament,
                       glideType, glideMode, glideRate, glideRateAdd, tune, noteOffset);
    }
    std::int32_t increment(bool integerPath = true) const {
        dsp::SV1WavetableOsc o;
        o.noteStart = 1;
        apply(o, integerPath);
        return o.phaseIncrement;
    }
};

std::int32_t noteIncrement(float note, float pitchMod = 0.0f) {
    Pitch p;
    p.note = note;
    p.pitchMod = pitchMod;
    return p.increment();
}

} // namespace

// ---------------------------------------------------------------------------
// Oscillator step

TEST(Oscillator, SecondHalfIsTheReversedInvertedFirstHalf) {
    WaveMemory mem;
    mem.fill(5, 0, 128); // zero level
    dsp::SV1WavetableOsc flat = oscOn(mem.wt(), 5, 0, 2);
    for (int d = 0; d < 128; ++d)
        EXPECT_EQ(flat.calc(), d < 64 ? 0 : -1) << d;

    for (int i = 0; i < 64; ++i)
        mem.data->wavetable.waveData[5][1][i] = static_cast<std::uint8_t>(i * 4);
    dsp::SV1WavetableOsc ramp = oscOn(mem.wt(), 5, 1, 2);
    for (int d = 0; d < 128; ++d) {
        const int expected = d < 64 ? d * 4 - 128 : 127 - (127 - d) * 4;
        EXPECT_EQ(ramp.calc(), expected) << d;
    }
}

TEST(Oscillator, ThreeBitVolume) {
    WaveMemory mem;
    mem.fill(0, 0, 255); // e = +127 in the first half
    mem.fill(0, 1, 0);   // e = -128
    const int positive[8] = {0, 63, 127, 190, 254, 317, 381, 444};
    const int negative[8] = {0, -64, -128, -192, -256, -320, -384, -448};
    for (int v = 0; v < 8; ++v) {
        dsp::SV1WavetableOsc p = oscOn(mem.wt(), 0, 0, v);
        EXPECT_EQ(p.calc(), positive[v]) << v;
        dsp::SV1WavetableOsc n = oscOn(mem.wt(), 0, 1, v);
        EXPECT_EQ(n.calc(), negative[v]) << v;
    }
}

TEST(Oscillator, PositionsAndTablesAreLimited) {
    WaveMemory mem;
    mem.fill(0, 0, 130);
    mem.fill(87, 10, 140);
    mem.fill(dsp::kFixedWavesTable, 0, 150); // position 61
    mem.fill(dsp::kFixedWavesTable, 2, 160); // position 63
    mem.fill(dsp::kFixedWavesTable, 60, 170);
    struct Case {
        int table, wave, expected;
    };
    const Case cases[] = {
        {-5, 0, 2}, {0, -3, 2}, {87, 10, 12}, {300, 10, 12}, {0, 61, 22}, {-7, 63, 32}, {0, 5000, 42},
    };
    for (const Case& c : cases) {
        dsp::SV1WavetableOsc o = oscOn(mem.wt(), c.table, c.wave, 2);
        EXPECT_EQ(o.calc(), c.expected) << c.table << "/" << c.wave;
    }

    dsp::SV1WavetableOsc unbound = oscOn(nullptr, 0, 0, 7);
    EXPECT_EQ(unbound.calc(), 0);
    EXPECT_EQ(unbound.phase, 1u << 14); // runs on silently
}

TEST(Oscillator, SmoothModeChangesWaveOnlyAtTheCycleWrap) {
    WaveMemory mem;
    mem.fill(3, 0, 138); // +10
    mem.fill(3, 1, 148); // +20
    for (int mode : {0, 1}) {
        dsp::SV1WavetableOsc o = oscOn(mem.wt(), 3, 0, 2);
        o.waveMode = mode;
        o.phaseIncrement = 1 << 18; // 16 indices per sample: 8 samples per cycle
        EXPECT_EQ(o.calc(), 10);    // note start takes the target at once
        o.waveTarget = 1;
        EXPECT_EQ(o.calc(), mode == 0 ? 20 : 10) << mode;
        for (int i = 0; i < 2; ++i) // rest of the first half
            EXPECT_EQ(o.calc(), mode == 0 ? 20 : 10);
        for (int i = 0; i < 4; ++i) // second half: -(value) - 1
            EXPECT_EQ(o.calc(), mode == 0 ? -21 : -11);
        EXPECT_EQ(o.wave, 1) << "taken at the wrap";
        EXPECT_EQ(o.calc(), 20);
    }
}

TEST(Oscillator, NoteStartFlagClearsAfterOneSample) {
    dsp::SV1WavetableOsc o;
    o.noteStart = 1;
    o.calc();
    EXPECT_EQ(o.noteStart, 0);
}

// ---------------------------------------------------------------------------
// Pitch update

TEST(OscillatorPitch, BothPathsAgreeOnAPlainNote) {
    Pitch p;
    EXPECT_EQ(p.increment(true), 1036);
    EXPECT_EQ(p.increment(false), 1036);
    // With the default master tune (0.5: 63 x 4 units) note 60 plays C3:
    // 1097 x 250000 / 2^21 = 130.77 Hz.
    p.tune = 0.5f;
    EXPECT_EQ(p.increment(true), 1097);
    EXPECT_EQ(p.increment(false), 1097);
}

TEST(OscillatorPitch, OffsetsMoveThePitchRegister) {
    struct Case {
        const char* what;
        Pitch pitch;
        std::int32_t expected;
    };
    auto with = [](auto f) {
        Pitch p;
        f(p);
        return p;
    };
    // clang-format off
    const Case cases[] = {
        {"octave", with([](Pitch& p) { p.octave = 1; }), noteIncrement(72)},
        {"semitone", with([](Pitch& p) { p.semitone = 7; }), noteIncrement(67)},
        {"detune 0 is a semitone down", with([](Pitch& p) { p.detune = 0; }), noteIncrement(59)},
        {"note offset", with([](Pitch& p) { p.noteOffset = -24; }), noteIncrement(36)},
        {"pitch mod 1.0 is 8 semitones", with([](Pitch& p) { p.pitchMod = 1.0f; }), noteIncrement(68)},
        {"bend up", with([](Pitch& p) { p.bendRange = 2; p.bend = 8192; }), noteIncrement(62)},
        {"bend down", with([](Pitch& p) { p.bendRange = 12; p.bend = -8192; }), noteIncrement(48)},
        {"bend range uses 4 bits", with([](Pitch& p) { p.bendRange = 18; p.bend = 8192; }), noteIncrement(62)},
        {"fractional note is truncated", with([](Pitch& p) { p.note = 60.9f; }), noteIncrement(60)},
        // 127 + 24 semitones leave the 15-bit register and wrap to note 23.
        {"register wraps", with([](Pitch& p) { p.note = 127; p.octave = 2; }), noteIncrement(23)},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(c.pitch.increment(), c.expected) << c.what;
}

TEST(OscillatorPitch, Temperaments) {
    auto temp = [](int t, float note, unsigned char randomByte = 0) {
        Pitch p;
        p.temperament = t;
        p.note = note;
        p.randomByte = randomByte;
        return p.increment();
    };
    // "Linear-": the keyboard is inverted around note 64.
    EXPECT_EQ(temp(1, 60), noteIncrement(68));
    EXPECT_EQ(temp(1, 68), noteIncrement(60));
    // "Equal": only pitch class 6 is raised, by 20/256 semitone.
    for (int n = 60; n < 72; ++n)
        EXPECT_EQ(temp(8, n), noteIncrement(n, n % 12 == 6 ? 20.0f / 2048.0f : 0.0f)) << n;
    // "Rand 1": (byte >> 3) & 0x1C is added to the detune.
    EXPECT_EQ(temp(2, 60, 0xFF), noteIncrement(60, 28.0f / 2048.0f));
    EXPECT_EQ(temp(2, 60, 0x07), noteIncrement(60));
}

TEST(OscillatorPitch, RandomOffsetsAreDrawnOnlyAtANoteStart) {
    Pitch p;
    p.temperament = 2;
    p.randomByte = 0xFF;
    dsp::SV1WavetableOsc o;
    o.noteStart = 1;
    p.apply(o);
    EXPECT_EQ(o.randomOffset, 28);
    o.calc(); // clears the note-start flag
    p.randomByte = 0;
    p.apply(o);
    EXPECT_EQ(o.randomOffset, 28);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(60, 28.0f / 2048.0f));

    // "Rand 2" accumulates over note starts until the voice zeroes it.
    p.temperament = 3;
    p.randomByte = 0xFF; // (0xFF >> 2) & 0x3C = 60
    dsp::SV1WavetableOsc r;
    for (int note = 1; note <= 3; ++note) {
        r.noteStart = 1;
        p.apply(r);
        EXPECT_EQ(r.randomOffset, 60 * note);
    }
    EXPECT_EQ(r.phaseIncrement, noteIncrement(60, 180.0f / 2048.0f));
}

TEST(OscillatorPitch, UserTuningTables) {
    WaveMemory mem;
    mem.data->userTunings[1][60] = {62, 64}; // note 62, no fine offset
    mem.data->userTunings[1][61] = {40, 80}; // note 40 + 16/64 semitone
    Pitch p;
    p.temperament = 5; // "User 2"
    dsp::SV1WavetableOsc o;
    o.userTunings = mem.data->userTunings;
    p.apply(o);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(62));
    p.note = 61;
    p.apply(o);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(40, 64.0f / 2048.0f));
    // Values above 8 also use the user tables (13 & 3 = table 1); note 189
    // reads key 61.
    p.temperament = 13;
    p.note = 189;
    p.apply(o);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(40, 64.0f / 2048.0f));

    // Without bound tables the note plays linearly.
    p.temperament = 5;
    p.note = 61;
    EXPECT_EQ(p.increment(), noteIncrement(61));
}

TEST(OscillatorPitch, TopOfTheTableFoldsDownByOctaves) {
    Pitch p;
    p.note = 130;
    const std::int32_t folded = p.increment(false);
    p.note = 118;
    EXPECT_EQ(folded, p.increment(false));
    p.note = 142; // two octaves above 118 land on the same top octave's pitch
    EXPECT_EQ(p.increment(false), noteIncrement(118));

    // The top cell interpolates towards the entry after the table:
    // H = 32767 gives 31834 + (933 x 127 >> 7).
    p.note = 30661.0f / 256.0f;
    EXPECT_EQ(p.increment(false), 32759);

    p.note = -20; // below the table: the lowest increment
    EXPECT_EQ(p.increment(false), 20);
}

TEST(OscillatorPitch, NonFiniteInputsGiveAValidIncrement) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    for (float v : bad) {
        for (bool integerPath : {true, false}) {
            Pitch p;
            p.note = v;
            p.pitchMod = v;
            p.tune = v;
            p.glideType = 2;
            p.glideRate = v;
            const std::int32_t inc = p.increment(integerPath);
            EXPECT_GE(inc, 20);
            EXPECT_LE(inc, 32767);
        }
    }
}

// ---------------------------------------------------------------------------
// Glide

TEST(OscillatorGlide, EqualDistanceAtTheFastestRateArrivesAtOnce) {
    Pitch p;
    p.glideType = 2;      // "Portamento"
    p.glideMode = 1;      // "Equal Distance"
    p.glideRate = 0.001f; // TIMT[0] = 32767: 32767 x 1024 per update, more than a semitone
    dsp::SV1WavetableOsc o;
    p.apply(o);
    EXPECT_EQ(o.glidePitch, 60 << 24);
    p.note = 61;
    p.apply(o);
    EXPECT_EQ(o.glidePitch, 61 << 24);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(61));
    EXPECT_EQ(o.targetPitch, 61 * 256);
}

TEST(OscillatorGlide, RateZeroJumpsAndTypeOffLeavesTheGlideAlone) {
    Pitch p;
    p.glideType = 2;
    dsp::SV1WavetableOsc o;
    p.apply(o);
    p.note = 72;
    p.apply(o);
    EXPECT_EQ(o.glidePitch, 72 << 24);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(72));

    p.glideType = 0;
    p.note = 48;
    p.apply(o);
    EXPECT_EQ(o.glidePitch, 72 << 24);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(48));
}

TEST(OscillatorGlide, EqualTimeTakesAFixedFractionOfTheDistance) {
    Pitch p;
    p.glideType = 2;
    p.glideMode = 0;
    p.glideRate = 0.5f; // TIMT[63] = 445
    dsp::SV1WavetableOsc o;
    o.glidePitch = 60 << 24;
    p.note = 72;
    p.apply(o);
    // (T - g) >> 16 = 12 x 256; the step is 445 times that.
    EXPECT_EQ(o.glidePitch, (60 << 24) + 445 * 3072);
    EXPECT_EQ(o.phaseIncrement, noteIncrement(60, 20.0f / 2048.0f)); // 1367040 >> 16 = 20 units
    // Downwards the shift rounds towards minus infinity.
    o.glidePitch = (60 << 24) + 1;
    p.note = 60;
    p.apply(o);
    EXPECT_EQ(o.glidePitch, (60 << 24) + 1 - 445);
}

TEST(OscillatorGlide, GlissandoMovesInWholeSemitones) {
    std::set<std::int32_t> semitones;
    for (int n = 60; n <= 72; ++n)
        semitones.insert(noteIncrement(static_cast<float>(n)));
    for (unsigned char type : {1, 3, 5}) {
        Pitch p;
        p.glideType = type;
        p.glideMode = 0;
        p.glideRate = 0.3f;
        dsp::SV1WavetableOsc o;
        p.apply(o);
        p.note = 72;
        std::set<std::int32_t> seen;
        for (int i = 0; i < 400; ++i) {
            p.apply(o);
            EXPECT_EQ(semitones.count(o.phaseIncrement), 1u) << int(type) << " update " << i;
            seen.insert(o.phaseIncrement);
        }
        EXPECT_GT(seen.size(), 5u) << "steps through the semitones";
        EXPECT_EQ(o.phaseIncrement, noteIncrement(72));
    }
}

TEST(OscillatorGlide, MidiTypesAddTheRateAndTheIdleStepContinues) {
    Pitch p;
    p.glideType = 4; // "MIDI Portamento": rate = min(rate + add, 1) = 1, TIMT[127] = 5
    p.glideMode = 1;
    p.glideRate = 0.001f;
    p.glideRateAdd = 1.0f;
    dsp::SV1WavetableOsc o;
    o.glidePitch = 60 << 24;
    p.note = 72;
    p.apply(o);
    EXPECT_EQ(o.glidePitch, (60 << 24) + 5 * 1024);

    // The idle step moves on towards the last target with the same rule.
    o.advanceGlide(4, 1, 0.001f, 1.0f);
    EXPECT_EQ(o.glidePitch, (60 << 24) + 2 * 5 * 1024);
    o.advanceGlide(2, 1, 0.001f, 0.0f); // no addition: TIMT[0] x 1024 per step
    EXPECT_EQ(o.glidePitch, (60 << 24) + 2 * 5 * 1024 + 32767 * 1024);
    for (int i = 0; i < 6; ++i)
        o.advanceGlide(2, 1, 0.001f, 0.0f);
    EXPECT_EQ(o.glidePitch, 72 << 24);

    dsp::SV1WavetableOsc fresh; // before any pitch update nothing moves
    fresh.advanceGlide(2, 1, 0.5f, 0.0f);
    EXPECT_EQ(fresh.glidePitch, -1);
    fresh.targetPitch = 50 * 256; // glide off: an unset glide pitch takes the target
    fresh.advanceGlide(0, 1, 0.5f, 0.0f);
    EXPECT_EQ(fresh.glidePitch, 50 << 24);
    fresh.glidePitch = 40 << 24;
    fresh.advanceGlide(0, 1, 0.5f, 0.0f);
    EXPECT_EQ(fresh.glidePitch, 40 << 24);
}

TEST(OscillatorGlide, HighNotesWrapTheGlideRegister) {
    // Notes of 128 and above put the target past the 32-bit register's sign.
    for (unsigned char mode : {0, 1}) {
        Pitch p;
        p.glideType = 2;
        p.glideMode = mode;
        p.glideRate = 0.2f;
        p.note = 100;
        dsp::SV1WavetableOsc o;
        p.apply(o);
        p.note = 200;
        for (int i = 0; i < 3000; ++i)
            p.apply(o);
        const std::int64_t left = std::int64_t(200u << 24) - static_cast<std::uint32_t>(o.glidePitch);
        if (mode == 1) {
            EXPECT_EQ(left, 0);
            EXPECT_EQ(o.phaseIncrement, noteIncrement(200));
        } else {
            // Equal time stops once less than one pitch unit is left.
            EXPECT_GT(left, 0);
            EXPECT_LT(left, 65536);
            EXPECT_NEAR(o.phaseIncrement, noteIncrement(200), 1);
        }
    }
}

// ---------------------------------------------------------------------------
// Noise

TEST(Noise, RegisterSequenceFromItsStartValue) {
    dsp::SV1Noise n;
    n.level = 3;
    // The single set bit moves down; bit 6 first meets bit 0's tap at step 34.
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(n.calc(), 512 - 48) << i;
    EXPECT_EQ(n.calc(), 512 + 48);
    EXPECT_EQ(n.shiftRegister, (std::uint64_t(1) << 39) | (std::uint64_t(1) << 5));
    EXPECT_LT(n.shiftRegister, std::uint64_t(1) << 40);
}

TEST(Noise, LevelsAndTheHeldSample) {
    dsp::SV1Noise silent;
    silent.level = 0;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(silent.calc(), 512);

    dsp::SV1Noise n;
    n.level = 7;
    EXPECT_EQ(n.hold(), -112); // eight zero bits first
    EXPECT_EQ(n.shiftRegister, std::uint64_t(1) << 31);
    int plus = 0, minus = 0;
    for (int i = 0; i < 10000; ++i) {
        const int h = n.hold();
        ASSERT_TRUE(h == 112 || h == -112) << h;
        (h > 0 ? plus : minus)++;
    }
    EXPECT_GT(plus, 4000);
    EXPECT_GT(minus, 4000);
}

// ---------------------------------------------------------------------------
// Converter

TEST(Converter, WrapAroundOrClamp) {
    dsp::SV1Converter c;
    struct Case {
        int o1, o2, noise, wrapped, clamped;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, 512, 512},
        {444, 444, 112, 488, 1023},   // full positive swing
        {-448, -448, -112, 528, 0},   // full negative swing
        {255, 256, 0, 1023, 1023},
        {-256, -256, 0, 0, 0},
        {300, 300, -88, 0, 1023},     // 1024 wraps to 0
    };
    // clang-format on
    for (const Case& k : cases) {
        c.wrap = 1;
        EXPECT_EQ(c.index(k.o1, k.o2, k.noise), k.wrapped) << k.o1 << "," << k.o2 << "," << k.noise;
        c.wrap = 0;
        EXPECT_EQ(c.index(k.o1, k.o2, k.noise), k.clamped) << k.o1 << "," << k.o2 << "," << k.noise;
    }
    c.filterOn = 0;
    c.wrap = 1;
    EXPECT_EQ(c.calc(444, 444, 112), c.curve[488]);
    c.wrap = 0;
    EXPECT_EQ(c.calc(444, 444, 112), c.curve[1023]);
}

TEST(Converter, HighPassBlocksDcAndPassesTheBand) {
    dsp::SV1Converter c;
    // A step from the zero level to full scale: the first sample passes
    // almost whole, a tenth of a second later the DC is gone.
    const float first = c.calc(255, 256, 0);
    EXPECT_NEAR(first, c.curve[1023] * 0.9997776f, 1e-6f);
    float y = first;
    for (int i = 0; i < 250000; ++i) { // one second
        y = c.calc(255, 256, 0);
        ASSERT_EQ(c.y1, static_cast<double>(static_cast<float>(c.y1))) << "y1 holds the float output";
    }
    EXPECT_LT(std::fabs(y), 0.001f);

    // A square wave at 125 kHz passes at full level once its DC is gone.
    c.clearFilter();
    EXPECT_EQ(c.x1, 0.0);
    EXPECT_EQ(c.y1, 0.0);
    float peak = 0.0f;
    for (int i = 0; i < 250000; ++i) {
        const float v = c.calc(i % 2 ? 255 : -256, i % 2 ? 256 : -256, 0);
        if (i > 249000)
            peak = std::fmax(peak, std::fabs(v));
    }
    // Within 1%: the float-rounded feedback leaves a small offset.
    EXPECT_NEAR(peak, (1.0f + c.curve[1023]) / 2.0f, 0.01f);

    // Off: the input passes and the state stands still.
    const double y1 = c.y1;
    c.filterOn = 0;
    EXPECT_EQ(c.calc(0, 0, 0), c.curve[512]);
    EXPECT_EQ(c.y1, y1);
}

TEST(Converter, DitherIsTinyUniformAndReproducible) {
    dsp::SV1Dither a, b;
    double sum = 0.0;
    float lo = 1.0f, hi = -1.0f;
    for (int i = 0; i < 100000; ++i) {
        const float d = a.apply(0.0f);
        EXPECT_EQ(d, b.apply(0.0f));
        sum += d;
        lo = std::fmin(lo, d);
        hi = std::fmax(hi, d);
    }
    EXPECT_GE(lo, -0.00001f);
    EXPECT_LE(hi, 0.00001f);
    EXPECT_LT(lo, -0.0000099f);
    EXPECT_GT(hi, 0.0000099f);
    EXPECT_NEAR(sum / 100000.0, 0.0, 1e-7);
    dsp::SV1Dither c;
    EXPECT_EQ(c.state, 1846u);
    c.apply(0.5f);
    EXPECT_EQ(c.state, 1846u * 1103515345u + 12957u);
}
