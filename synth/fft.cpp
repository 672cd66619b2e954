#include "synth/fft.h"

#include <cmath>
#include <utility>

namespace dsp {

void fft(float* re, float* im, int n, bool /*inverse*/) {
    // A length that is not a power of two would index past the arrays in the
    // permutation: such a call does nothing, like n <= 1.
    if (n <= 1 || (n & (n - 1)) != 0)
        return;

    // Bit-reversal permutation.
    int j = 0;
    for (int i = 0; i < n; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int m = n / 2;
        while (j >= m && m >= 2) {
            j -= m;
            m /= 2;
        }
        j += m;
    }

    // Butterflies; the twiddle turns by +theta through a single-precision
    // rotation recurrence instead of a table.
    for (int half = 1; half < n; half *= 2) {
        const float theta = static_cast<float>(3.141592653589793 / half);
        const float sh = std::sin(theta / 2.0f);
        const float c = -2.0f * sh * sh;
        const float s = std::sin(theta);
        float wr = 1.0f;
        float wi = 0.0f;
        for (int b = 0; b < half; ++b) {
            for (int i = b; i < n; i += 2 * half) {
                const int k = i + half;
                const float tr = re[k] * wr - im[k] * wi;
                const float ti = re[k] * wi + im[k] * wr;
                re[k] = re[i] - tr;
                re[i] = re[i] + tr;
                im[k] = im[i] - ti;
                im[i] = im[i] + ti;
            }
            const float w = wr;
            wr = wr + w * c - wi * s;
            wi = wi + w * s + wi * c;
        }
    }
}

} // namespace dsp
