/*
 * Holds the clocked LFO ratios and steps the LFO. clockedRate turns a host tempo into a rate. calc
 * advances a 16-bit phase, bends it by the symmetry into a shaped phase whose half-cycle point is
 * 32768, and forms the 16-bit output of the chosen shape. The previous shaped phase and the
 * restart flag persist between calls, so the random and sample-and-hold shapes depend on the
 * previous call.
 */
#include "synth/lfo.h"

#include "synth/dsptables.h"
#include "synth/synth.h"

#include <cmath>

namespace tul {

// Beats per LFO cycle of the clocked ratios "1/1" to "1/16"; index 11 is not
// reachable from the ratio parameter.
const double Synth::SyncRatios[12] = {
    4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.6666666666666666, 0.5, 0.375, 0.3333333333333333, 0.25, 0.0};

} // namespace tul

namespace dsp {

namespace {

// 16-bit register helpers: every LFO register wraps modulo 2^16.
inline std::int16_t s16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// Shifts a negative value only after complementing it, rounding toward minus infinity. For
// example, asr(-65, 6) is ~(64 >> 6) = -2.
inline std::int32_t asr(std::int32_t v, int n) { return v >= 0 ? (v >> n) : ~(~v >> n); }

} // namespace

float SV1Lfo::clockedRate(std::uint64_t samples, double tempo, int ticks, int ratioIndex, double engineRate) {
    if (ratioIndex < 0)
        ratioIndex = 0;
    if (ratioIndex > 11)
        ratioIndex = 11;
    const double ratio = tul::Synth::SyncRatios[ratioIndex];
    // Index 11 has ratio 0, so an index clamped to 11 returns 0. So do no ticks and a non-positive
    // or NaN engine rate.
    if (ticks <= 0 || ratio <= 0.0 || !(engineRate > 0.0))
        return 0.0f;
    // 8.062992 is 1024/127 in single precision.
    return static_cast<float>(static_cast<double>(samples) * static_cast<double>(8.062992f) * tempo /
                              (static_cast<double>(ticks) * 60.0 * ratio * engineRate));
}

void SV1Lfo::calc(int steps, unsigned char humanizeByte, unsigned char randomByte) {
    // A restart holds the phase for this call.
    if (restart)
        steps = 0;

    const float speed = (static_cast<float>(humanizeByte * 4) * humanize + 8128.0f) * rate;
    std::uint32_t e = 0;
    // A NaN, infinite or non-positive speed gives 0. Rate 1 with humanize 0 gives 8128 per step.
    if (std::isfinite(speed) && speed > 0.0f)
        e = speed >= 8191.0f ? 8191u : static_cast<std::uint32_t>(speed);
    // The phase wraps modulo 2^16.
    phase = static_cast<std::uint16_t>(phase + e * static_cast<std::uint32_t>(steps));

    // The symmetry moves the half-cycle point of the shaped phase.
    float hs = symmetry * 65535.0f;
    if (!(hs > 0.0f))
        hs = 0.0f;
    if (hs > 65535.0f)
        hs = 65535.0f;
    std::uint32_t h = static_cast<std::uint32_t>(hs);
    // h is at least 1 and at most 65535, so neither division below is by zero.
    if (h < 2)
        h = 1;
    const float ph = static_cast<float>(phase);
    const float hf = static_cast<float>(h);
    // Phases below h spread over 0..32767 and the rest over 32768..65535. Symmetry 0.25 (h 16383)
    // spends a quarter of the phase in the first half.
    const float l = phase < h ? ph * 32768.0f / hf : (ph - hf) * 32768.0f / (65536.0f - hf) + 32768.0f;
    const std::int32_t shaped = static_cast<std::int32_t>(l); // 0 to 65535

    switch (shape) {
    case kLfoSine: {
        // The top 10 bits pick a table entry and the low 6 bits interpolate toward the next; index
        // 1023 wraps to 0.
        const std::int32_t m = shaped >> 6;
        const std::int32_t a = SINTABLE_SV1[m & 1023];
        const std::int32_t b = SINTABLE_SV1[(m + 1) & 1023];
        output = s16(static_cast<std::uint32_t>(a + asr((b - a) * (shaped & 63), 6)));
        break;
    }
    case kLfoTriangle: {
        const std::int32_t t = shaped < 32768 ? shaped : 65536 - shaped;
        // The value runs from -32766 at shaped 0 to 32770 at 32768, clipped to 32767.
        const std::int32_t v = 2 * t - 32766;
        output = static_cast<std::int16_t>(v > 32767 ? 32767 : v);
        break;
    }
    case kLfoPulse: output = shaped < 32768 ? std::int16_t(32767) : std::int16_t(-32768); break;
    case kLfoRandom: {
        // The difference wraps in 16 bits. A previous 39000, stored as -26536, and shaped 40000
        // give dPhase 1000.
        const std::uint32_t dPhase = static_cast<std::uint16_t>(shaped - previousShapedPhase);
        const std::uint32_t dOut = static_cast<std::uint16_t>(humanizeByte * 256 - output);
        // Only the low 16 bits of the phase step times the distance to humanizeByte x 256 are
        // kept.
        const std::int32_t o = s16(dPhase * dOut);
        const std::uint32_t mix =
            (static_cast<std::uint32_t>(o) << 9) | (static_cast<std::uint32_t>(asr(o, 7)) & ~std::uint32_t(1));
        output = s16(static_cast<std::uint32_t>(output) + mix);
        break;
    }
    case kLfoSampleHold:
        // A new value is taken on restart, or when the shaped phase passes from the first half
        // (stored non-negative) into the second.
        if (restart || (previousShapedPhase >= 0 && shaped >= 32768))
            output = s16(static_cast<std::uint32_t>(randomByte) * 256u);
        break;
    default: break;
    }

    // Stored signed, so its sign tells which half it lay in.
    previousShapedPhase = s16(static_cast<std::uint32_t>(shaped));
    restart = 0;
}

} // namespace dsp
