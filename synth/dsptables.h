// Constant tables of the voice model: pitch, rate, modulation-amount, LFO
// and filter tables, the jitter distribution and the converter curve.
#pragma once

#include <cstdint>

namespace dsp {

// Phase increments per 1/24 octave: entry k = floor(31834.5 x 2^((k - 255)/24)).
extern const std::int32_t EXPONTAB[256];
// The entry after the last one, used only to interpolate the top cell
// (pitch register values 32641 to 32767): the same formula at k = 256.
constexpr std::int32_t kExpontabTop = 32767;

// Per-pitch-class corrections of the "Equal" temperament.
extern const std::uint8_t TUNECOR[12];

// Rate table shared by envelopes, wave envelopes and glide, indexed by the
// integer part of (rate x 127); rate 0 is the fastest.
extern const std::int32_t TIMT[128];

// Modulation amount curve, indexed by amount x 128 limited to 0..127.
extern const std::int16_t MEXTAB[128];

// One sine cycle: entry i = integer part of 32767 x sin(2 pi i / 1024).
extern const std::int16_t SINTABLE_SV1[1024];

// Octave scale of the filter's cutoff: entry i = 2^(i - 1).
extern const float sOctscale[26];

// Cumulative distribution of the control-update jitter over 0 to 32841.
extern const std::int32_t JITTER_CUM_DISTR[300];

constexpr int kConverterSize = 1024;

// The converter curve: entry i = 0.0046776505 x i^0.86 - 1 (single precision).
void buildConverterCurve(float* curve);

// Index into TIMT for a rate of 0 to 1: integer part of rate x 127, limited
// to the table (a non-finite rate counts as 0).
inline int timtIndex(float rate) {
    const float r = rate * 127.0f;
    if (!(r > 0.0f))
        return 0;
    if (r >= 127.0f)
        return 127;
    return static_cast<int>(r);
}

} // namespace dsp
