// Harmonic spectra shared by the wave-data and sound-set generators: a wave
// is described by the sine amplitudes of its harmonics (index = harmonic
// number, [0] unused), tapered so the 64-byte half wave holds it cleanly.
#pragma once

#include "detmath.h"

#include <functional>
#include <vector>

namespace wavegen {

constexpr int kMaxHarmonic = 40;
constexpr double kPeak = 117.0; // the sine's peak: bytes 131..245..131

using Spectrum = std::vector<double>;

inline Spectrum emptySpectrum() { return Spectrum(kMaxHarmonic + 1, 0.0); }

inline double lanczos(int n) {
    const double x = kPi * n / (kMaxHarmonic + 1);
    return dsin(x) / x;
}

// Sine series of a shape given over the whole cycle (it must be odd about
// t = pi), up to kMaxHarmonic with a Lanczos taper.
inline Spectrum sineSeries(const std::function<double(double)>& shape) {
    constexpr int M = 4096;
    static const std::vector<double> sines = [] {
        std::vector<double> t(2 * M);
        for (int m = 0; m < 2 * M; ++m)
            t[m] = dsin(kPi * m / M);
        return t;
    }();
    std::vector<double> g(M);
    for (int j = 0; j < M; ++j)
        g[j] = shape(2.0 * kPi * (j + 0.5) / M);
    Spectrum a = emptySpectrum();
    for (int n = 1; n <= kMaxHarmonic; ++n) {
        double sum = 0.0;
        for (int j = 0; j < M; ++j)
            sum += g[j] * sines[(static_cast<long>(n) * (2 * j + 1)) % (2 * M)];
        a[n] = 2.0 * sum / M * lanczos(n);
    }
    return a;
}

} // namespace wavegen
