// The two 16-bit shift registers of the wavetable generators.
#pragma once

#include <cstdint>

namespace dsp {

// Noise state A (HeavyFuz table, partials noise): taps 0x2B when bit 14 is set.
inline std::uint16_t noiseStepA(std::uint16_t x) {
    return static_cast<std::uint16_t>(((x << 1) ^ ((x & 0x4000) != 0 ? 0x2B : 0)) & 0xFFFF);
}

// Noise state B (plucked strings): taps 0x8125 when bit 14 is clear.
inline std::uint16_t noiseStepB(std::uint16_t x) {
    return static_cast<std::uint16_t>(((x << 1) ^ ((x & 0x4000) != 0 ? 0 : 0x8125)) & 0xFFFF);
}

} // namespace dsp
