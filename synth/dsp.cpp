#include "synth/dsp.h"

#include <cstdarg>
#include <cstdio>

namespace dsp {

std::atomic<double> dsp_sample_rate{44100.0};

void dsp_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

} // namespace dsp
