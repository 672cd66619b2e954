// Wavetable generators of the wave memory: control tables, the midpoint fill,
// plucked strings and partials. Message thread only; see synthdata.h for how
// the audio thread may read while these write.
#include "synth/synthdata.h"
#include "synth/wavenoise.h"

#include <cstring>
#include <initializer_list>

namespace dsp {

namespace {

constexpr int kEdgePosition = kTablePositions; // position 61: table 88, position 0

bool validTable(int table) { return table >= 0 && table < kNumWavetables; }

// Arithmetic shift right of a signed value (floor division by 2^shift),
// spelled out so it does not rest on implementation-defined shifts.
int shiftRightSigned(int v, int shift) { return v >= 0 ? (v >> shift) : -(((-v) - 1) >> shift) - 1; }

// One smoothing step of the plucked string: a 1-6-1 kernel over the full,
// mirrored cycle (the neighbour outside each end is the mirrored sample).
void smoothWave(const std::uint8_t* in, std::uint8_t* out) {
    for (int i = 0; i < kWaveBytes; ++i) {
        const int l = i == 0 ? 255 - in[0] : in[i - 1];
        const int r = i == kWaveBytes - 1 ? 255 - in[kWaveBytes - 1] : in[i + 1];
        out[i] = static_cast<std::uint8_t>((l + 6 * in[i] + r + 4) >> 3);
    }
}

} // namespace

void SV1Wavetable::storeWave(int table, int position, const std::uint8_t* bytes) {
    for (int i = 0; i < kWaveBytes; ++i)
        storeSample(table, position, i, bytes[i]);
}

void SV1Wavetable::storeWaveFill(int table, int position, std::uint8_t value) {
    for (int i = 0; i < kWaveBytes; ++i)
        storeSample(table, position, i, value);
}

const std::uint8_t* SV1Wavetable::waveForId(std::uint16_t id) const {
    if (id == kEmptyWaveId)
        return nullptr;
    if (id < kFirstUserWaveId)
        return WAVE_SAMPLES[id];
    if (id < kFirstHighFactoryId)
        return userWaves[id - kFirstUserWaveId];
    if (id <= kLastWaveId)
        return WAVE_SAMPLES[id - (kFirstHighFactoryId - kFirstUserWaveId)];
    return WAVE_SAMPLES[kSineWave];
}

void SV1Wavetable::generateWavetableFromControltable(std::uint8_t table) {
    const std::uint16_t* ids = nullptr;
    if (table < 28)
        ids = WAVE_IDS[table];
    else if (table >= kFirstUserTable && table <= kLastUserTable)
        ids = userControlTables[table - kFirstUserTable];
    else if (table >= kFirstLateFactoryTable && table < kFixedWavesTable)
        ids = WAVE_IDS[table - kLateFactoryRowOffset];
    else
        return; // computed tables and numbers past the end have no control table

    for (int w = 0; w < kTablePositions; ++w) {
        const std::uint8_t* src = waveForId(ids[w]);
        if (src == nullptr) {
            storeWaveFill(table, w, 0);
            setPresent(table, w, false);
        } else {
            storeWave(table, w, src);
            setPresent(table, w, true);
        }
    }
    fillByMidpoints(table);
}

void SV1Wavetable::fillByMidpoints(int table) {
    if (!validTable(table) || present[table][0] == 0)
        return;
    for (;;) {
        int p = 1;
        while (p < kTablePositions && present[table][p] != 0)
            ++p;
        if (p == kTablePositions)
            return;
        const int a = p - 1;
        int b = p + 1;
        while (b < kTablePositions && present[table][b] == 0)
            ++b;
        const std::uint8_t* wa = waveData[table][a];
        const std::uint8_t* wb = b == kEdgePosition ? waveData[kFixedWavesTable][0] : waveData[table][b];
        const int m = (a + b) >> 1;
        for (int i = 0; i < kWaveBytes; ++i)
            storeSample(table, m, i, static_cast<std::uint8_t>((wa[i] + wb[i]) >> 1));
        setPresent(table, m, true);
    }
}

void SV1Wavetable::generateAllUserWavetables(bool all) {
    for (int u = 0; u < kNumUserTables; ++u) {
        if (!all && dirty[u] == 0)
            continue;
        generateWavetableFromControltable(static_cast<std::uint8_t>(kFirstUserTable + u));
        dirty[u] = 0;
    }
    if (all)
        std::memset(dirty, 0, sizeof dirty);
}

void SV1Wavetable::kpluswt(int table) {
    if (!validTable(table))
        return;
    // Positions 0 and 60: the string's initial excitation, bursts of noise.
    std::uint16_t s = noiseB;
    for (int pos : {0, kTablePositions - 1}) {
        for (int i = 0; i < kWaveBytes; ++i) {
            storeSample(table, pos, i, (s & 0x4000) != 0 ? 0 : 255);
            s = noiseStepB(s);
        }
        setPresent(table, pos, true);
    }
    noiseB = s;
    // Both ends lose their highs step by step towards the middle.
    std::uint8_t out[kWaveBytes];
    for (int k = 1; k <= 23; ++k) {
        smoothWave(waveData[table][k - 1], out);
        storeWave(table, k, out);
        setPresent(table, k, true);
        smoothWave(waveData[table][61 - k], out);
        storeWave(table, 60 - k, out);
        setPresent(table, 60 - k, true);
    }
    // Positions 24-36 stay undefined for the midpoint fill.
}

void SV1Wavetable::spkwt(int table, const std::uint8_t* params) {
    if (!validTable(table) || params == nullptr)
        return;
    for (int w = 0; w < kTablePositions; ++w) {
        const std::uint8_t* row = params + kPartialsParamBytes * w;
        int s[kWaveBytes];
        for (int& v : s)
            v = 128;
        // Up to three sine bursts over the first 23 samples.
        for (int p = 0; p < 3; ++p) {
            const int shift = row[2 * p];
            const int step = row[2 * p + 1];
            if (shift >= 8)
                continue;
            int f = step >> 1;
            for (int i = 0; i < 23; ++i) {
                s[i] = (s[i] + shiftRightSigned(SPSIN23[f], shift)) & 255;
                f = (f + step) & 255;
                if (f >= 184)
                    f = (f + 72) & 255;
            }
        }
        for (int i = 0; i <= 30; ++i)
            s[63 - i] = (256 - s[i]) & 255;
        // Noise over the whole half wave, held for a rate-dependent time.
        noiseA = 65535;
        const int level = row[6];
        if (level != 0) {
            noiseA = 65493;
            const int amp = SPNOISEAMP[level & 15];
            const int rate = row[7] & 31;
            int v = -(level & 15);
            int c = 0;
            for (int i = 0; i < kWaveBytes; ++i) {
                s[i] = (s[i] - v) & 255;
                c += rate + 6;
                if (c > 12) {
                    const std::uint16_t m = noiseA;
                    noiseA = noiseStepA(noiseA);
                    v = (m & 0x4000) != 0 ? -amp : amp;
                    c -= 23;
                }
            }
        }
        for (int i = 0; i < kWaveBytes; ++i)
            storeSample(table, w, i, static_cast<std::uint8_t>(s[i]));
    }
}

void SV1Wavetable::clearUserData() {
    std::memset(userControlTables, 0, sizeof userControlTables);
    std::memset(userWaves, 0, sizeof userWaves);
    for (int t = kFirstUserTable; t <= kLastUserTable; ++t)
        for (int w = 0; w < kTablePositions; ++w)
            storeWaveFill(t, w, 0);
}

} // namespace dsp
