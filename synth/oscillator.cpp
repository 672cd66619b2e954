#include "synth/oscillator.h"

#include <cmath>

namespace dsp {

namespace {

// Integer part of a float, limited to +-lim first so that no out-of-range or
// non-finite value is ever converted (non-finite gives 0).
inline std::int64_t truncLimited(float v, float lim) {
    if (!(v == v))
        return 0;
    if (v > lim)
        v = lim;
    if (v < -lim)
        v = -lim;
    return static_cast<std::int64_t>(v);
}

// Arithmetic shift right of a 32-bit register value.
inline std::int32_t asr(std::uint32_t v, int n) {
    const std::int32_t s = static_cast<std::int32_t>(v);
    return s >= 0 ? (s >> n) : ~(~s >> n);
}

} // namespace

std::int32_t SV1WavetableOsc::glideTowards(std::uint32_t t, int glideType, int glideMode, float glideRate,
                                           float glideRateAdd) {
    // The glide register is a 32-bit value that wraps: the pitch << 16.
    if (glidePitch == -1)
        glidePitch = static_cast<std::int32_t>(t);
    std::uint32_t g = static_cast<std::uint32_t>(glidePitch);

    float rate = glideRate;
    if (glideType == 3 || glideType == 4) {
        rate = glideRate + glideRateAdd;
        if (rate > 1.0f)
            rate = 1.0f;
    }
    if (!(rate > 0.0f)) {
        g = t;
    } else {
        const std::int32_t k = TIMT[timtIndex(rate)];
        if (glideMode == 0) {
            // Equal time: a fixed fraction of the remaining distance.
            const std::int32_t step = asr(t - g, 16);
            g += static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(step);
        } else {
            // Equal distance: k x 1024 per update, stopping at the target.
            const std::int64_t from = static_cast<std::int32_t>(g);
            const std::int64_t to = static_cast<std::int32_t>(t);
            const std::int64_t step = std::int64_t(k) * 1024;
            if (from < to)
                g = (to - from <= step) ? t : static_cast<std::uint32_t>(from + step);
            else if (from > to)
                g = (from - to <= step) ? t : static_cast<std::uint32_t>(from - step);
        }
    }
    glidePitch = static_cast<std::int32_t>(g);

    std::int32_t f = asr(g, 16);
    if (glideType & 1) // the glissando types move in whole semitones
        f = (f + 128) & 0xFF00;
    return f;
}

void SV1WavetableOsc::advanceGlide(int glideType, int glideMode, float glideRate, float glideRateAdd) {
    if (targetPitch == -1)
        return;
    const std::uint32_t t = static_cast<std::uint32_t>(targetPitch) << 16;
    if (glideType == 0) {
        if (glidePitch == -1)
            glidePitch = static_cast<std::int32_t>(t);
        return;
    }
    glideTowards(t, glideType, glideMode, glideRate, glideRateAdd);
}

void SV1WavetableOsc::update_pitch(bool integerPath, float note, int octave, int semitone, int detune, float pitchMod,
                                   unsigned char randomByte, int bendRange, int bend, int temperament,
                                   unsigned char glideType, unsigned char glideMode, float glideRate,
                                   float glideRateAdd, float tune, int noteOffset) {
    std::int64_t p;
    if (!integerPath) {
        p = truncLimited(note * 256.0f, 1.0e9f);
    } else {
        const unsigned n = static_cast<unsigned>(truncLimited(note, 1.0e6f)) & 0xFFu;
        // Register arithmetic is unsigned: it wraps like the instrument's
        // registers, and only the low 16 (E) or 15 (P) bits are kept.
        std::uint32_t d = n;
        std::uint32_t e = static_cast<std::uint32_t>(detune) * 4u - 256u;

        switch (temperament) {
        case 0: // "Linear+"
        case 8: // "Equal"
            break;
        case 1: // "Linear-": inverted keyboard
            d = 128u - n;
            break;
        case 2: // "Rand 1"
            if (noteStart)
                randomOffset = static_cast<std::uint16_t>((randomByte >> 3) & 0x1C);
            e += randomOffset;
            break;
        case 3: // "Rand 2": the offset accumulates; the voice zeroes it at each note
            if (noteStart)
                randomOffset = static_cast<std::uint16_t>(randomOffset + ((randomByte >> 2) & 0x3C));
            e += randomOffset;
            break;
        default:
            if (temperament > 3 && userTunings) { // "User 1" to "User 4", and any value above 8
                // The table may be replaced while the voice plays it.
                const tul::UserTuningEntry& u = userTunings[temperament & 3][n & 127u];
                d = tul::loadTableByte(u.note);
                e = static_cast<std::uint32_t>(detune) * 4u + tul::loadTableByte(u.fine) * 4u - 512u;
            }
            break;
        }

        const std::uint32_t a = d + static_cast<std::uint32_t>(noteOffset);
        targetPitch = static_cast<std::int32_t>(a * 256u);
        const std::uint32_t t = a << 24;

        std::uint32_t f;
        if (glideType == 0) {
            if (glidePitch == -1)
                glidePitch = static_cast<std::int32_t>(t);
            f = a * 256u;
        } else {
            f = static_cast<std::uint32_t>(glideTowards(t, glideType, glideMode, glideRate, glideRateAdd));
        }

        std::uint32_t reg = static_cast<std::uint16_t>(e);
        reg += (static_cast<std::uint32_t>(octave) * 12u + static_cast<std::uint32_t>(semitone)) * 256u;
        reg += f;
        reg += static_cast<std::uint32_t>(truncLimited(pitchMod * 2048.0f, 1.0e9f));
        if (temperament == 8)
            reg += (static_cast<std::uint32_t>(TUNECOR[n % 12]) * 335552u >> 17) +
                   (static_cast<std::uint32_t>(chordCorrection) * 335552u >> 17);
        const std::uint32_t bendProduct = static_cast<std::uint32_t>(bendRange & 15) * static_cast<std::uint32_t>(bend);
        reg = (reg + static_cast<std::uint32_t>(asr(bendProduct, 5))) & 0x7FFFu;
        p = reg;
    }

    // Final stage, both paths.
    const std::int64_t b = p + 4 * truncLimited(tune * 127.0f, 1.0e6f);
    std::int64_t h = b + 2106;
    if (h > 32767) // fold down by whole octaves into 29696 to 32767
        h = b + 2106 - kPitchUnitsPerOctave * ((b - 27590) / kPitchUnitsPerOctave);
    if (h < 0)
        h = 0;
    const int k = static_cast<int>(h >> 7);
    const std::int32_t e0 = EXPONTAB[k];
    const std::int32_t e1 = k < 255 ? EXPONTAB[k + 1] : kExpontabTop;
    phaseIncrement = e0 + (((e1 - e0) * static_cast<std::int32_t>(h & 127)) >> 7);
}

} // namespace dsp
