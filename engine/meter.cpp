#include "engine/meter.h"

#include <cmath>

namespace tul {

void VU::scanInput() {
    if (!input)
        return;
    float m = 0.0f;
    for (int i = 0; i < 16; ++i) {
        const float a = std::fabs(input[i]);
        if (a > m)
            m = a;
    }
    // Raise only: a reader that cleared the peak meanwhile gets the new one.
    float cur = peak.load(std::memory_order_relaxed);
    while (m > cur && !peak.compare_exchange_weak(cur, m, std::memory_order_relaxed)) {
    }
}

float VU::read() {
    const float p = peak.exchange(0.0f, std::memory_order_relaxed);
    if (p > level)
        level = p;
    else
        level = level + (p - level) * decay;
    if (p > hold)
        hold = p;
    if (level > 0.000001f) {
        float d = 1.0f + std::log10(level) / 4.0f;
        display = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
    } else {
        display = 0.0f;
    }
    return display;
}

} // namespace tul
