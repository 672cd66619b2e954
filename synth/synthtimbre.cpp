#include "synth/synthtimbre.h"

#include "synth/dsptables.h"

namespace tul {

std::atomic<std::uint32_t> SynthTimbre::randMemGen{1846};
std::atomic<std::uint32_t> SynthTimbre::jitterRNG{1846};

std::uint32_t SynthTimbre::step(std::atomic<std::uint32_t>& generator) {
    std::uint32_t old = generator.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = old * 1103515345u + 12957u;
    } while (!generator.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return next;
}

void SynthTimbre::reset(Timbre* t) {
    fillRandomTable();
    updateJitter();
    timbre = t;
}

void SynthTimbre::fillRandomTable() {
    for (std::uint8_t& b : randomTable)
        b = static_cast<std::uint8_t>(step(randMemGen) & 0xFFu);
}

void SynthTimbre::updateJitter() {
    const std::uint32_t r = step(jitterRNG) % 32841u;
    const float rf = static_cast<float>(r);
    int n = 0;
    while (n < 299 && static_cast<float>(dsp::JITTER_CUM_DISTR[n]) < rf)
        ++n;
    jitterPeriod = static_cast<float>(n) * 2.42312e-6f + 0.002189888f;

    // Only voices 0 to 7 exist: stray higher bits are dropped.
    voiceEventMask &= 255;
    usedMask &= 255;
    int v = 0;
    if (voiceEventMask != 0) {
        // A voice that asked (note start or release) comes first, even when
        // it was already updated in this round.
        while (!(voiceEventMask & (1 << v)))
            ++v;
        voiceEventMask &= ~(1 << v);
    } else {
        if (usedMask == 255)
            return; // keeps the previous selection
        while (usedMask & (1 << v))
            ++v;
    }
    selectedVoice = v;
    usedMask |= 1 << v;
    if (usedMask == 255)
        usedMask = 0;
}

} // namespace tul
