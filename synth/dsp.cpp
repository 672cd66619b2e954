#include "synth/dsp.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace dsp {

std::atomic<double> dsp_sample_rate{44100.0};

void dsp_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

bool allZero(const float* left, const float* right, int n) {
    std::uint32_t bits = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t l, r;
        std::memcpy(&l, left + i, sizeof l);
        std::memcpy(&r, right + i, sizeof r);
        bits |= l | r;
    }
    // Any bit but the sign's makes a non-zero (or NaN) sample.
    return (bits << 1) == 0;
}

} // namespace dsp
