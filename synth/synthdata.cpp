// Construction of the sound data: default tables and every wavetable. The
// computed tables (28-31, 56-70, 88) are built here and nowhere else.
#include "synth/synthdata.h"
#include "synth/wavenoise.h"

#include <cstdint>
#include <cstring>

namespace tul {

namespace {

using dsp::kTablePositions;
using dsp::kWaveBytes;
using Wave = std::uint8_t[kWaveBytes];

void put(dsp::SV1Wavetable& m, int table, int w, const Wave s, bool present = true) {
    m.storeWave(table, w, s);
    m.setPresent(table, w, present);
}

// The last 16 samples cross-fade to the zero level (sample 63 is always 128).
void tailFade(int* x) {
    for (int k = 0; k < 16; ++k)
        x[48 + k] = (x[48 + k] * (15 - k) + 128 * (k + 1) + 8) >> 4;
}

void putFaded(dsp::SV1Wavetable& m, int table, int w, int* x) {
    tailFade(x);
    Wave s;
    for (int i = 0; i < kWaveBytes; ++i)
        s[i] = static_cast<std::uint8_t>(x[i]);
    put(m, table, w, s);
}

// 28 "SV Sync ": a ramp whose slope rises with the position, wrapping.
void buildSvSync(dsp::SV1Wavetable& m) {
    for (int w = 0; w < kTablePositions; ++w) {
        Wave s;
        for (int i = 0; i < kWaveBytes; ++i)
            s[i] = static_cast<std::uint8_t>(128 + (((i * (280 + 32 * w)) >> 8) % 64));
        put(m, 28, w, s);
    }
}

// 29 "MicroPWM": a pulse that narrows by one sample per position.
void buildMicroPwm(dsp::SV1Wavetable& m) {
    for (int w = 0; w < kTablePositions; ++w) {
        Wave s;
        for (int i = 0; i < kWaveBytes; ++i)
            s[i] = i <= 63 - w ? 160 : 128;
        put(m, 29, w, s);
    }
}

// 30 "Glassy  ": half sine to a narrow plateau; the rest is the midpoint fill.
void buildGlassy(dsp::SV1Wavetable& m) {
    put(m, 30, 0, dsp::SINTABLE_SV1_OLD);
    Wave s;
    for (int i = 0; i < kWaveBytes; ++i)
        s[i] = (i < 11 || i >= 54) ? 128 : 192;
    put(m, 30, 60, s);
}

// 31 "SquareHP": exponential edge (60), its mirror (0) and a ramp (30). The
// edge reaches 2^32 at sample 63, so it is computed in 64 bits.
void buildSquareHp(dsp::SV1Wavetable& m) {
    Wave edge, mirror, ramp;
    for (int i = 0; i < kWaveBytes; ++i) {
        const int e = (i + 1) / 2; // ceil(i / 2)
        const std::uint64_t v = ((std::uint64_t{1} << e) - 1) >> 24;
        const int s = v > 127 ? 255 : 128 + static_cast<int>(v);
        edge[i] = static_cast<std::uint8_t>(s);
        mirror[i] = static_cast<std::uint8_t>(383 - s);
        ramp[i] = static_cast<std::uint8_t>(192 - i);
    }
    put(m, 31, 0, mirror);
    put(m, 31, 30, ramp);
    put(m, 31, 60, edge);
}

// 56-61: saws and pulses of a slave oscillator that speeds up per position.
void buildSync(dsp::SV1Wavetable& m, int table, std::int64_t base, std::int64_t d, bool pulse) {
    for (int w = 0; w < kTablePositions; ++w) {
        const std::int64_t st = base + d * w;
        int x[kWaveBytes];
        for (int i = 0; i < kWaveBytes; ++i) {
            x[i] = static_cast<int>(((i * st + (st >> 1)) >> 16) % 256);
            if (pulse)
                x[i] = x[i] >= 128 ? 255 : 0;
        }
        putFaded(m, table, w, x);
    }
}

// 62-64: a synced sine from the LFO sine table.
void buildSinSync(dsp::SV1Wavetable& m, int table, int base, int d) {
    for (int w = 0; w < kTablePositions; ++w) {
        const int step = base + d * w;
        int x[kWaveBytes];
        for (int i = 0; i < kWaveBytes; ++i) {
            const int phase = (i * step + (step >> 1)) % 65536;
            const int e = dsp::SINTABLE_SV1[phase >> 6];
            x[i] = (e + 32768) >> 8; // the signed high byte + 128
        }
        putFaded(m, table, w, x);
    }
}

// 65 "PWMPulse": a full-scale pulse that narrows by one sample per position.
void buildPwmPulse(dsp::SV1Wavetable& m) {
    for (int w = 0; w < kTablePositions; ++w) {
        Wave s;
        for (int i = 0; i < kWaveBytes; ++i)
            s[i] = i < 60 - w ? 255 : 0;
        put(m, 65, w, s);
    }
}

// 66 "PWM Saw ": two ramps whose meeting point moves one sample per position.
void buildPwmSaw(dsp::SV1Wavetable& m) {
    for (int w = 0; w < kTablePositions; ++w) {
        Wave s;
        for (int i = 0; i < kWaveBytes; ++i)
            s[i] = static_cast<std::uint8_t>(i < 60 - w ? 128 + 2 * i : 2 * (i - (60 - w)));
        put(m, 66, w, s);
    }
}

// 67 "FuzzWave": a window sliding over WLOAD_DATA, smoothed by a one-pole
// average that wraps.
void buildFuzzWave(dsp::SV1Wavetable& m) {
    for (int w = 0; w < kTablePositions; ++w) {
        Wave s;
        int y = 0;
        for (int i = 0; i < kWaveBytes; ++i) {
            y = (y + dsp::WLOAD_DATA[w + i]) >> 1;
            s[i] = static_cast<std::uint8_t>((y + 128) % 256);
        }
        put(m, 67, w, s);
    }
}

// 68 "Distortd": a growing stretch of the sine table pushes FIXEDWT_DATA out.
void buildDistorted(dsp::SV1Wavetable& m) {
    for (int w = 0; w < kTablePositions; ++w) {
        Wave s;
        for (int i = 0; i < kWaveBytes; ++i)
            s[i] = i < w + 4 ? static_cast<std::uint8_t>(dsp::SPWTSIN[61 + i]) : dsp::FIXEDWT_DATA[i - w - 4];
        put(m, 68, w, s);
    }
}

// 69 "HeavyFuz": a random walk of signs, shifted one sample per position.
void buildHeavyFuzz(dsp::SV1Wavetable& m) {
    std::uint16_t st = 200;
    auto nextSign = [&st](int sign) {
        if ((st & 0x4000) != 0)
            sign = -sign;
        st = dsp::noiseStepA(st);
        return sign;
    };
    auto byteOf = [](int sign) { return static_cast<std::uint8_t>(sign > 0 ? 1 : 255); };
    Wave s;
    int sign = 1;
    s[0] = byteOf(sign);
    for (int i = 1; i < kWaveBytes; ++i) {
        sign = nextSign(sign);
        s[i] = byteOf(sign);
    }
    put(m, 69, 0, s);
    for (int w = 1; w < kTablePositions; ++w) {
        std::memmove(s, s + 1, kWaveBytes - 1);
        sign = nextSign(s[kWaveBytes - 2] == 1 ? 1 : -1);
        s[kWaveBytes - 1] = byteOf(sign);
        put(m, 69, w, s);
    }
    m.noiseA = st;
}

// 70 "FuzzSync": ever shorter pieces of OKTWT_DATA with their mirrored
// complement, repeated; position 0 holds the raw data and is not present.
void buildFuzzSync(dsp::SV1Wavetable& m) {
    put(m, 70, 0, dsp::OKTWT_DATA, false);
    for (int w = 1; w < kTablePositions; ++w) {
        const int n = 62 - w;
        Wave s;
        for (int i = 0; i < kWaveBytes; ++i) {
            const int j = i % (2 * n);
            s[i] = j < n ? dsp::OKTWT_DATA[j] : static_cast<std::uint8_t>(~dsp::OKTWT_DATA[2 * n - 1 - j]);
        }
        put(m, 70, w, s);
    }
}

// 88: triangle, square and saw for wave positions 61-63, then zero waves.
void buildFixedWaves(dsp::SV1Wavetable& m) {
    Wave tri, square, saw, zero;
    for (int i = 0; i < kWaveBytes; ++i) {
        tri[i] = static_cast<std::uint8_t>(130 + 3 * (i < 63 - i ? i : 63 - i));
        square[i] = 192;
        saw[i] = static_cast<std::uint8_t>(192 - i);
        zero[i] = 0;
    }
    put(m, 88, 0, tri);
    put(m, 88, 1, square);
    put(m, 88, 2, saw);
    for (int w = 3; w < kTablePositions; ++w)
        put(m, 88, w, zero);
}

void buildTable(dsp::SV1Wavetable& m, int t) {
    switch (t) {
    case 28: buildSvSync(m); return;
    case 29: buildMicroPwm(m); return;
    case 30: buildGlassy(m); return;
    case 31: buildSquareHp(m); return;
    case 56: buildSync(m, t, 262144, 4369, false); return;
    case 57: buildSync(m, t, 262144, 13107, false); return;
    case 58: buildSync(m, t, 262144, 30583, false); return;
    case 59: buildSync(m, t, 131072, 6554, true); return;
    case 60: buildSync(m, t, 131072, 15292, true); return;
    case 61: buildSync(m, t, 131072, 32768, true); return;
    case 62: buildSinSync(m, t, 535, 64); return;
    case 63: buildSinSync(m, t, 1047, 128); return;
    case 64: buildSinSync(m, t, 2071, 256); return;
    case 65: buildPwmPulse(m); return;
    case 66: buildPwmSaw(m); return;
    case 67: buildFuzzWave(m); return;
    case 68: buildDistorted(m); return;
    case 69: buildHeavyFuzz(m); return;
    case 70: buildFuzzSync(m); return;
    // clang-format off
    case 71: m.noiseB = 74; m.kpluswt(t); return;
    case 72: m.noiseB = 22136; m.kpluswt(t); return;
    case 73: m.noiseB = 113; m.kpluswt(t); return;
    // clang-format on
    case 74: m.spkwt(t, &dsp::SPARAM1[0][0]); return;
    case 75: m.spkwt(t, &dsp::SPARAM2[0][0]); return;
    case dsp::kFixedWavesTable: buildFixedWaves(m); return;
    default:
        if (t >= dsp::kFirstUserTable && t <= dsp::kLastUserTable)
            return; // user tables start empty
        m.generateWavetableFromControltable(static_cast<std::uint8_t>(t));
    }
}

} // namespace

static_assert(sizeof(UserTuningEntry) == 2, "tuning entries are byte pairs");
static_assert(sizeof(SynthData::userTunings) == sizeof(DefaultUserTunings), "tuning block size");

static_assert(sizeof(SynthData::userTunings[0]) == kUserTuningBytes, "tuning table size");
static_assert(sizeof(SynthData::userVelocities[0]) == kUserVelocityBytes, "velocity table size");

void SynthData::storeUserTuning(int table, const std::uint8_t* pairs) noexcept {
    if (static_cast<unsigned>(table) >= kNumUserTuningTables || pairs == nullptr)
        return;
    for (int k = 0; k < 128; ++k) {
        storeTableByte(userTunings[table][k].note, pairs[2 * k]);
        storeTableByte(userTunings[table][k].fine, pairs[2 * k + 1]);
    }
}

void SynthData::storeUserVelocities(int table, const std::uint8_t* values) noexcept {
    if (static_cast<unsigned>(table) >= kNumUserVelocityTables || values == nullptr)
        return;
    for (int k = 0; k < 128; ++k)
        storeTableByte(userVelocities[table][k], values[k]);
}

SynthData::SynthData() {
    std::memcpy(userTunings, DefaultUserTunings, sizeof userTunings);
    for (auto& table : userVelocities)
        for (int i = 0; i < 128; ++i)
            table[i] = static_cast<std::uint8_t>(i);

    dsp::SV1Wavetable& m = wavetable;
    m.noiseA = 100;
    m.noiseB = 0;
    std::memset(m.waveData, 0, sizeof m.waveData);
    std::memset(m.present, 0, sizeof m.present);
    std::memset(m.userControlTables, 0, sizeof m.userControlTables);
    std::memset(m.dirty, 0, sizeof m.dirty);
    std::memset(m.userWaves, 0, sizeof m.userWaves);

    // Ascending order matters: the midpoint fill of a gap that reaches the
    // end of a table reads table 88, and the noise registers run on.
    for (int t = 0; t < dsp::kNumWavetables; ++t) {
        buildTable(m, t);
        m.fillByMidpoints(t);
    }

    m.clearUserData();
    loadedFactoryBank = -1;
    multiCount = 0;
    std::memset(programs, 0, sizeof programs);
    std::memset(multis, 0, sizeof multis);
}

} // namespace tul
