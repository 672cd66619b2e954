/*
 * Runs the direct-form-I recursion over 16 samples in place, shifting the input and output
 * histories after each sample.
 */
#include "synth/biquad.h"

namespace dsp {

void SecondOrderDirect1::run16(State& s, float* block) const {
    for (int i = 0; i < 16; ++i) {
        const float x = block[i];
        const float y = f1 * s.y1 + f2 * s.y2 + b0 * x + b1 * s.x1 + b2 * s.x2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        block[i] = y;
    }
}

} // namespace dsp
