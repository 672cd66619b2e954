/*
 * These tests check dsp::fft, an in-place transform on separate real and imaginary float arrays.
 * Its result matches the unscaled sum of x[m] x e^(+2 pi i k m / n), checked on hand-worked small
 * cases and against a direct transform for sizes up to 16384. The direction flag makes no
 * difference to the output. For lengths that are not powers of two of at least 2, the transform
 * leaves the arrays unchanged.
 */
#include "synth/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

// The two vectors mirror the separate real and imaginary pointers that fft takes.
struct Signal {
    std::vector<float> re, im;
};

// A size mismatch stops the comparison; each bin's real and imaginary parts are then checked
// against the same absolute tolerance.
void expectBins(const Signal& s, const std::vector<std::complex<double>>& expected, double tolerance) {
    ASSERT_EQ(s.re.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(s.re[k], expected[k].real(), tolerance) << "bin " << k;
        EXPECT_NEAR(s.im[k], expected[k].imag(), tolerance) << "bin " << k;
    }
}

} // namespace

TEST(Fft, SmallTransformsUseThePositiveExponent) {
    struct Case {
        Signal in;
        std::vector<std::complex<double>> out;
    };
    // n = 2: (3 + i) + (5 - 2i) = 8 - i and (3 + i) - (5 - 2i) = -2 + 3i. An impulse at index 1 of
    // 4 gives 1, i, -1, -i, which shows the positive exponent. Eight ones give 8 in bin 0, which
    // shows there is no scaling.
    const Case cases[] = {
        {{{3.0f, 5.0f}, {1.0f, -2.0f}}, {{8.0, -1.0}, {-2.0, 3.0}}},
        {{{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
        {{{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, std::vector<float>(8, 0.0f)},
         std::vector<std::complex<double>>(8, {1.0, 0.0})},
        {{std::vector<float>(8, 1.0f), std::vector<float>(8, 0.0f)},
         {{8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        Signal s = c.in;
        dsp::fft(s.re.data(), s.im.data(), static_cast<int>(s.re.size()), false);
        expectBins(s, c.out, 1e-6);
    }
}

TEST(Fft, MatchesADirectTransformAndIgnoresTheDirectionFlag) {
    for (int n : {16, 1024, 16384}) {
        Signal s;
        s.re.resize(n);
        s.im.resize(n);
        for (int i = 0; i < n; ++i) {
            s.re[i] = static_cast<float>(std::sin(0.37 * i) + 0.5 * std::cos(1.3 * i * i / n));
            s.im[i] = static_cast<float>(0.25 * std::sin(2.1 * i + 0.4));
        }
        Signal back = s;
        std::vector<std::complex<double>> expected(n);
        // Sample the bins (a full direct transform of 16,384 points is slow).
        const int stride = n > 1024 ? 61 : 1;
        for (int k = 0; k < n; k += stride) {
            std::complex<double> sum = 0.0;
            for (int m = 0; m < n; ++m) {
                // Reducing k x m modulo n keeps the angle within one turn, so cos and sin stay
                // accurate at large indices.
                const double a = 2.0 * 3.141592653589793 * static_cast<double>(static_cast<long>(k) * m % n) / n;
                sum += std::complex<double>(s.re[m], s.im[m]) * std::complex<double>(std::cos(a), std::sin(a));
            }
            expected[k] = sum;
        }
        dsp::fft(s.re.data(), s.im.data(), n, false);
        dsp::fft(back.re.data(), back.im.data(), n, true);
        EXPECT_EQ(s.re, back.re);
        EXPECT_EQ(s.im, back.im);
        // Float rounding builds up with size: at n = 16384 the allowed error is about 0.33.
        const double tolerance = 2e-5 * n;
        for (int k = 0; k < n; k += stride) {
            ASSERT_NEAR(s.re[k], expected[k].real(), tolerance) << n << " bin " << k;
            ASSERT_NEAR(s.im[k], expected[k].imag(), tolerance) << n << " bin " << k;
        }
    }
}

TEST(Fft, LengthsThatCannotBeTransformedAreLeftAlone) {
    // None of these lengths is a power of two of at least 2, and none exceeds the 12-element
    // buffers, so an unwanted write would be seen without overrunning them.
    for (int n : {-4, 0, 1, 3, 6, 12}) {
        std::vector<float> re(12, 2.5f), im(12, -1.0f);
        re[1] = 7.0f;
        dsp::fft(re.data(), im.data(), n, false);
        EXPECT_EQ(re[0], 2.5f) << n;
        EXPECT_EQ(re[1], 7.0f) << n;
        EXPECT_EQ(im[1], -1.0f) << n;
    }
}
