// The voice's sound sources: two wavetable oscillators reading 8-bit half
// waves from wave memory, the noise shift register, and the converter stage
// that turns their integer sum into a float sample.
#pragma once

#include "synth/dsptables.h"
#include "synth/synthdata.h"

#include <cstdint>

namespace dsp {

// Pitch registers count 1/256 semitone; 3072 units are one octave.
constexpr int kPitchUnitsPerOctave = 3072;

class SV1WavetableOsc {
public:
    // Bound to the live sound data by the processor; either may be null, in
    // which case user temperaments play linearly and the oscillator is silent.
    const tul::UserTuningEntry (*userTunings)[128] = nullptr;
    const SV1Wavetable* waveMemory = nullptr;

    std::uint32_t phase = 0;
    std::int32_t phaseIncrement = 0;
    std::int32_t wave = 0; // position 0 to 63 in the wavetable
    std::int32_t waveTarget = 0;
    std::int32_t table = 0; // wavetable 0 to 87
    std::int32_t tableTarget = 0;
    std::int32_t waveMode = 0;     // 0 "Stepped", otherwise "Smooth" (changes at the cycle wrap)
    std::int32_t volume = 4;       // 0 to 7
    std::uint8_t noteStart = 0;    // set by the voice at a note start, cleared by calc
    std::int32_t glidePitch = -1;  // 1/256 semitone << 16; -1 = unset
    std::int32_t targetPitch = -1; // 1/256 semitone
    // Added in the "Equal" temperament. Nothing sets it: the chord analysis
    // at note start does not reach the sound, so it stays 0.
    std::uint8_t chordCorrection = 0;
    std::uint16_t randomOffset = 0; // per-note detune of "Rand 1" / "Rand 2"

    // Computes the phase increment from the voice's pitch inputs; once per
    // control update. integerPath selects the instrument-exact register path.
    void update_pitch(bool integerPath, float note, int octave, int semitone, int detune, float pitchMod,
                      unsigned char randomByte, int bendRange, int bend, int temperament, unsigned char glideType,
                      unsigned char glideMode, float glideRate, float glideRateAdd, float tune, int noteOffset);

    // The glide rule alone, towards the target pitch of the last update
    // (the idle glide of a silent voice); type 0 only sets an unset glide
    // pitch. Nothing happens before the first pitch update.
    void advanceGlide(int glideType, int glideMode, float glideRate, float glideRateAdd);

    // One sample: the 16-bit output, then the phase advances.
    inline std::int16_t calc();

    // A run of samples, each as calc() makes it, with the targets and
    // settings of the moment: begin(), step() per sample, end(). Nothing
    // else may touch the oscillator in between.
    struct Run {
        const std::uint8_t* bytes;       // the half wave playing
        const std::uint8_t* targetBytes; // the one it changes to at the wrap
        std::uint32_t phase;
        std::uint32_t increment;
        int whole;    // volume / 2
        int halfMask; // -1 for an odd volume: half a step more
        bool reachedTarget;
    };
    inline Run begin();
    inline std::int16_t step(Run& r) const;
    // n steps into out.
    inline void steps(Run& r, std::int16_t* out, int n) const;
    inline void end(const Run& r);

private:
    // Moves the glide pitch towards t (target << 16) and returns the pitch
    // to play, in 1/256 semitone.
    std::int32_t glideTowards(std::uint32_t t, int glideType, int glideMode, float glideRate, float glideRateAdd);
};

// 40-bit noise shift register.
class SV1Noise {
public:
    std::uint64_t shiftRegister = std::uint64_t(1) << 39;
    std::int8_t level = 1; // 0 to 7

    // One register step: 512, or 512 plus or minus 16 x level by the new bit.
    int calc() {
        const std::uint64_t bit = (shiftRegister ^ (shiftRegister >> 6)) & 1u;
        shiftRegister = (shiftRegister >> 1) | (bit << 39);
        if (level == 0)
            return 512;
        return bit ? 512 + 16 * level : 512 - 16 * level;
    }

    // The converter's noise input for two samples: 8 register steps, the
    // last output minus 512. The 8 new bits are taken at once: each is bit i
    // xor bit i + 6 of the register before the steps (i = 0 to 7: no new bit
    // is read again), and they enter at bits 32 to 39.
    std::int16_t hold() {
        const std::uint64_t s = shiftRegister;
        shiftRegister = (s >> 8) | (((s ^ (s >> 6)) & 0xFFu) << 32);
        if (level == 0)
            return 0;
        const bool bit = ((s >> 7) ^ (s >> 13)) & 1u;
        return static_cast<std::int16_t>(bit ? 16 * level : -16 * level);
    }
};

// The 10-bit converter: sum of the sources, wrap-around (the chip's overflow)
// or clamp, the converter curve, and the optional output-coupling high-pass.
class SV1Converter {
public:
    // Second-order high-pass, about -3 dB at 12 Hz at the engine rate.
    static constexpr double b0 = 0.9997776097210357;
    static constexpr double b1 = -1.9995552194420714;
    static constexpr double b2 = 0.9997776097210357;
    static constexpr double a1 = -1.9995551947106032;
    static constexpr double a2 = 0.9995552441735396;

    std::uint8_t wrap = 1;
    float curve[kConverterSize];
    std::uint8_t filterOn = 1;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    SV1Converter() { buildConverterCurve(curve); }

    // Index into the curve for the two oscillator samples and the held noise.
    int index(int osc1, int osc2, int heldNoise) const {
        const std::uint16_t s = static_cast<std::uint16_t>(osc1 + osc2 + heldNoise + 512);
        if (wrap)
            return s & 1023;
        const int v = static_cast<std::int16_t>(s);
        return v < 0 ? 0 : (v > 1023 ? 1023 : v);
    }

    float calc(int osc1, int osc2, int heldNoise) {
        const float x = curve[index(osc1, osc2, heldNoise)];
        if (!filterOn)
            return x;
        const double xd = x;
        // The output is kept as the float it is rounded to.
        const float y = static_cast<float>(b0 * xd + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = xd;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clearFilter() { x1 = x2 = y1 = y2 = 0.0; }
};

// Uniform dither of plus or minus 0.00001 added before the filter. The sum is
// formed in double precision (the constants are double) and rounded to float.
class SV1Dither {
public:
    std::uint32_t state = 1846;

    float apply(float x) {
        state = state * 1103515345u + 12957u;
        return static_cast<float>(static_cast<double>(x) - 0.00001 +
                                  static_cast<double>(state) * 4.656612755441457e-15);
    }
};

// ---------------------------------------------------------------------------

inline std::int16_t SV1WavetableOsc::calc() {
    Run r = begin();
    const std::int16_t out = step(r);
    end(r);
    return out;
}

inline SV1WavetableOsc::Run SV1WavetableOsc::begin() {
    if (noteStart || waveMode == 0) {
        wave = waveTarget;
        table = tableTarget;
    }
    noteStart = 0;
    // The half wave of a table and position: positions 61 to 63 come from
    // the fixed-waves table; anything further stays inside that table. Read
    // through the atomic reader: the message thread may rebuild a table
    // while the voice plays it.
    const auto halfWave = [this](int tab, int pos) -> const std::uint8_t* {
        if (pos < kTablePositions)
            return waveMemory->waveBytes(tab < 0 ? 0 : (tab > kSelectableTables - 1 ? kSelectableTables - 1 : tab),
                                         pos < 0 ? 0 : pos);
        const int w = pos - kTablePositions;
        return waveMemory->waveBytes(kFixedWavesTable, w > kTablePositions - 1 ? kTablePositions - 1 : w);
    };
    // A "Smooth" wave changes to its target at the cycle wrap; a "Stepped"
    // one is at its target from the first sample.
    Run r;
    r.reachedTarget = wave == waveTarget && table == tableTarget;
    r.phase = phase;
    r.increment = static_cast<std::uint32_t>(phaseIncrement);
    if (waveMemory) {
        r.bytes = halfWave(table, wave);
        r.targetBytes = r.reachedTarget ? r.bytes : halfWave(tableTarget, waveTarget);
        r.whole = volume / 2;
        r.halfMask = (volume & 1) != 0 ? -1 : 0;
    } else {
        // Silent: any bytes, no volume.
        static const std::uint8_t kNoWave[kWaveBytes] = {};
        r.bytes = r.targetBytes = kNoWave;
        r.whole = 0;
        r.halfMask = 0;
    }
    return r;
}

namespace oscdetail {
// The output at cycle position d (0 to 127) of a run's wave.
inline std::int16_t sampleAt(const SV1WavetableOsc::Run& r, std::uint32_t d) {
    // The half wave forwards (d < 64), then backwards and inverted:
    // mirror = -1 turns d into 127 - d and b - 128 into 127 - b.
    const int mirror = -static_cast<int>(d >> 6);
    const int b = SV1Wavetable::load(r.bytes, static_cast<int>(d ^ (static_cast<std::uint32_t>(mirror) & 127u)));
    const int e = (b - 128) ^ mirror;
    // Volume v: e x (v / 2), and half of e more for odd v.
    return static_cast<std::int16_t>(e * r.whole + ((e >> 1) & r.halfMask));
}
} // namespace oscdetail

inline std::int16_t SV1WavetableOsc::step(Run& r) const {
    const std::uint32_t d = (r.phase >> 14) & 127u;
    const std::int16_t out = oscdetail::sampleAt(r, d);
    r.phase += r.increment;
    const bool wrapped = ((r.phase >> 14) & 127u) < d;
    r.bytes = wrapped ? r.targetBytes : r.bytes;
    r.reachedTarget = r.reachedTarget || wrapped;
    return out;
}

inline void SV1WavetableOsc::steps(Run& r, std::int16_t* out, int n) const {
    int i = 0;
    for (; i < n && !r.reachedTarget; ++i)
        out[i] = step(r);
    // At its target a wave has nothing left to change at the wrap.
    for (; i < n; ++i) {
        out[i] = oscdetail::sampleAt(r, (r.phase >> 14) & 127u);
        r.phase += r.increment;
    }
}

inline void SV1WavetableOsc::end(const Run& r) {
    phase = r.phase;
    if (r.reachedTarget) {
        wave = waveTarget;
        table = tableTarget;
    }
}

} // namespace dsp
