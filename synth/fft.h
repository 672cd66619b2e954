// In-place complex fast Fourier transform over separate real and imaginary
// arrays; the analyzer uses it for the power spectrum of the output.
#pragma once

namespace dsp {

// Transforms the n values (re[i], im[i]) in place into
// X[k] = sum over m of x[m] e^(+2 pi i k m / n), in natural order, unscaled.
// n must be a power of two; any other n, and n <= 1, does nothing. The last
// argument is accepted for callers that pass a direction: it has no effect.
void fft(float* re, float* im, int n, bool inverse);

} // namespace dsp
