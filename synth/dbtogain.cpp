/*
 * Fills the shared level table once and reads it at fractional indices by linear interpolation.
 * Indices out of range, or NaN, clamp to the end entries.
 */
#include "synth/dbtogain.h"

#include <cmath>

namespace dsp {

float DbToGain[kDbToGainSize];
StandardTables gStandardTables;

namespace {
bool fill() {
    for (int i = 0; i < kDbToGainSize; ++i)
        DbToGain[i] = static_cast<float>(std::pow(10.0, i * 15.0 / 65536.0 - 10.0));
    return true;
}
} // namespace

void fillDbToGain() {
    // A function-local static runs fill once, even when several threads make the first call.
    static const bool filled = fill();
    (void)filled;
}

float readDbToGain(float index) {
    if (!(index >= 0.0f))
        return DbToGain[0];
    if (index >= static_cast<float>(kDbToGainSize - 1))
        return DbToGain[kDbToGainSize - 1];
    const int i = static_cast<int>(index);
    const float frac = index - static_cast<float>(i);
    return DbToGain[i] + (DbToGain[i + 1] - DbToGain[i]) * frac;
}

} // namespace dsp
