// Factory waves and factory control tables.
//
// Waves. A wave is half a 128-sample cycle; the other half is the first one
// reversed and inverted, so a wave holds exactly the sums of sine-phase
// harmonics: f(t) = sum a_n sin(n t), sampled at t = pi (k + 0.5) / 64 for
// k = 0..63 and stored as 128 + round(117 f / max|f|). Every wave is scaled to
// the same peak as the sine (bytes 11..245), so neighbours keep their level.
// Spectra stop at harmonic 40 and shapes defined in time are band-limited by
// their sine series with a Lanczos taper, so the edges do not ring.
//
// The 300 waves come in families whose neighbours differ by one small step
// of one recipe parameter; the control tables then place a family's waves as
// keyframes and the midpoint fill morphs between them.
//
// Control tables. Each row lists keyframes (position, wave) that realise its
// table's name: a sweep through one family, a path through several, or a slow
// back-and-forth for the "Drift" tables. Positions 0 and 60 are always keys.
#include "detmath.h"
#include "harmonics.h"
#include "wavegen.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace wavegen {

namespace {

// sin(2 pi m / 256): the 128-sample cycle at half-sample offsets.
const std::array<double, 256>& cycleSines() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int m = 0; m < 256; ++m)
            t[m] = dsin(2.0 * kPi * m / 256.0);
        return t;
    }();
    return table;
}

// Samples the sum of a[n] sin(n t) at t = pi (k + 0.5) / 64 by looking up index n (2k + 1) mod 256
// in the cycle table, which is exact because that index has period 256. For example, n = 1, k = 0
// reads entry 1, sin(pi / 128). Zero amplitudes are skipped, so sparse spectra cost little.
Wave render(const Spectrum& a) {
    const auto& s = cycleSines();
    double v[64];
    double peak = 0.0;
    for (int k = 0; k < 64; ++k) {
        double sum = 0.0;
        for (int n = 1; n < static_cast<int>(a.size()); ++n)
            if (a[n] != 0.0)
                sum += a[n] * s[(n * (2 * k + 1)) % 256];
        v[k] = sum;
        // Only the stored half is measured; the other half is its negated mirror, so its peak is
        // the same.
        peak = std::fabs(sum) > peak ? std::fabs(sum) : peak;
    }
    Wave w{};
    for (int k = 0; k < 64; ++k) {
        // The largest magnitude maps to 117, so a sample at -peak becomes 11 and one at +peak
        // becomes 245. An all-zero spectrum leaves peak at 0 and gives a flat wave of 128s instead
        // of a division by zero.
        long b = 128 + (peak > 0 ? roundHalfAway(v[k] * kPeak / peak) : 0);
        w[k] = static_cast<std::uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
    }
    return w;
}

// Magnitudes of simple filter sections at r = harmonic / cutoff.
double lowpass2(double r, double q) {
    // Magnitude of a second-order low-pass, 1 / sqrt((1 - r^2)^2 + (r/q)^2): 1 at r = 0, exactly q
    // at r = 1 (so 6 for Q 6), and falling as 1/r^2 above.
    const double re = 1.0 - r * r, im = r / q;
    return 1.0 / std::sqrt(re * re + im * im);
}
// First-order high-pass magnitude: 0 at r = 0, about 0.707 at r = 1, approaching 1 above.
double highpass1(double r) { return r / std::sqrt(1.0 + r * r); }

// Deterministic pseudo-random numbers in [0, 1) (a 32-bit LCG).
struct Lcg {
    std::uint32_t s;
    double next() {
        // The state wraps modulo 2^32 through unsigned overflow; next() keeps the top 24 bits and
        // divides by 2^24, so results lie in [0, 1). The same seed always gives the same sequence.
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    }
};

Family family(const std::string& name, const std::string& design, int count,
              const std::function<Spectrum(double t)>& spectrumAt) {
    Family f{name, design, {}};
    // Wave k of count gets t = k / (count - 1), so the first wave sits at t = 0 and the last at t
    // = 1; with count 16, wave 5 gets t = 1/3. A one-wave family gets t = 0, which avoids dividing
    // by zero.
    for (int k = 0; k < count; ++k)
        f.waves.push_back(render(spectrumAt(count == 1 ? 0.0 : static_cast<double>(k) / (count - 1))));
    return f;
}

Spectrum saw(double brightness) {
    Spectrum a = emptySpectrum();
    for (int n = 1; n <= kMaxHarmonic; ++n)
        a[n] = lanczos(n) / n / std::sqrt(1.0 + dpow(n / brightness, 4.0));
    return a;
}

Spectrum square(double brightness) {
    Spectrum a = emptySpectrum();
    // Same roll-off as the saw, but only odd harmonics are filled.
    for (int n = 1; n <= kMaxHarmonic; n += 2)
        a[n] = lanczos(n) / n / std::sqrt(1.0 + dpow(n / brightness, 4.0));
    return a;
}

// Formants as (centre, bandwidth, gain) in hertz over a voice at f0.
struct Formant {
    // f is the centre, b the bandwidth (both hertz) and g the peak gain the formant adds.
    double f, b, g;
};
struct Vowel {
    Formant f[3];
};

// Each formant's centre, bandwidth and gain are blended separately: t = 0 returns x, t = 1 returns
// y.
Vowel mixVowel(const Vowel& x, const Vowel& y, double t) {
    Vowel v{};
    for (int i = 0; i < 3; ++i)
        v.f[i] = {lerp(x.f[i].f, y.f[i].f, t), lerp(x.f[i].b, y.f[i].b, t), lerp(x.f[i].g, y.f[i].g, t)};
    return v;
}

// A 1/n source through three resonances, up to 4.4 kHz.
Spectrum voiced(const Vowel& v, double f0) {
    Spectrum a = emptySpectrum();
    // Harmonics stop at 40 or at 4400 Hz, whichever comes first: a 110 Hz voice keeps all 40, a
    // 220 Hz voice only 1-20.
    for (int n = 1; n <= kMaxHarmonic && n * f0 <= 4400.0; ++n) {
        double gain = 0.02;
        for (const Formant& fm : v.f) {
            // d is the distance from the formant centre in half-bandwidths; the formant adds its
            // full gain at d = 0 and g / sqrt(2) at d = 1, on top of the 0.02 floor.
            const double d = (n * f0 - fm.f) / (fm.b / 2);
            gain += fm.g / std::sqrt(1.0 + d * d);
        }
        a[n] = gain / n;
    }
    return a;
}

// Piecewise-linear path through keyframe vowels; t in 0..1 across the path.
Vowel vowelPath(const std::vector<Vowel>& keys, double t) {
    // t scales over keys - 1 segments: with five vowels, t = 0.6 gives x = 2.4, mixing keys 2 and
    // 3 at 0.4; t = 1 gives x = 4 and returns the last key.
    const double x = t * (keys.size() - 1);
    const int i = static_cast<int>(std::floor(x));
    if (i >= static_cast<int>(keys.size()) - 1)
        return keys.back();
    return mixVowel(keys[i], keys[i + 1], x - i);
}

// Phonetic averages of five vowels (F1-F3 in Hz).
const Vowel kMaleA{{{730, 90, 1.0}, {1090, 110, 0.5}, {2440, 160, 0.25}}};
const Vowel kMaleE{{{530, 70, 1.0}, {1840, 110, 0.45}, {2480, 160, 0.3}}};
const Vowel kMaleI{{{270, 60, 1.0}, {2290, 120, 0.3}, {3010, 180, 0.25}}};
const Vowel kMaleO{{{570, 80, 1.0}, {840, 90, 0.6}, {2410, 160, 0.15}}};
const Vowel kMaleU{{{300, 60, 1.0}, {870, 90, 0.35}, {2240, 160, 0.1}}};
// Against the male set, each female formant has a higher centre and a wider band.
const Vowel kFemaleA{{{850, 110, 1.0}, {1220, 130, 0.55}, {2810, 190, 0.3}}};
const Vowel kFemaleE{{{610, 90, 1.0}, {2330, 140, 0.45}, {2990, 200, 0.3}}};
const Vowel kFemaleI{{{310, 70, 1.0}, {2790, 150, 0.35}, {3310, 210, 0.25}}};
const Vowel kFemaleO{{{590, 90, 1.0}, {920, 110, 0.6}, {2710, 190, 0.15}}};
const Vowel kFemaleU{{{370, 80, 1.0}, {950, 110, 0.35}, {2670, 190, 0.1}}};

// Drawbar registrations: digits 0-8 for 8', 4', 2 2/3', 2', 1 3/5', 1 1/3',
// 1' (harmonics 1, 2, 3, 4, 5, 6, 8); each step is 3 dB.
Spectrum drawbars(const char* setting, double extraThird = 0.0) {
    static const int harmonics[7] = {1, 2, 3, 4, 5, 6, 8};
    Spectrum a = emptySpectrum();
    // Reading stops at the end of the string or after seven digits; digit 8 gives amplitude 1, and
    // each step down divides by sqrt(2), so "8400000" puts 1 on harmonic 1 and 0.25 on harmonic 2.
    // Harmonic 7 is never set.
    for (int i = 0; i < 7 && setting[i] != 0; ++i) {
        const int level = setting[i] - '0';
        if (level > 0)
            a[harmonics[i]] += dpow(2.0, (level - 8) / 2.0);
    }
    // extraThird adds to whatever the 2 2/3' bar put on harmonic 3.
    a[3] += extraThird;
    return a;
}

// Fixed random signs and levels shared by all waves of one family, so that
// neighbours never cancel each other's partials.
std::vector<double> randomSigns(std::uint32_t seed) {
    Lcg r{seed};
    std::vector<double> s(kMaxHarmonic + 1, 1.0);
    // s[1] stays +1, so the fundamental keeps its sign; s[0] is unused.
    for (int n = 2; n <= kMaxHarmonic; ++n)
        s[n] = r.next() < 0.5 ? -1.0 : 1.0;
    return s;
}

std::vector<double> randomLevels(std::uint32_t seed) {
    Lcg r{seed};
    std::vector<double> s(kMaxHarmonic + 1, 0.0);
    // Levels lie in [0.15, 1.0), so no partial drops out entirely.
    for (int n = 1; n <= kMaxHarmonic; ++n)
        s[n] = 0.15 + 0.85 * r.next();
    return s;
}

// Slave saw of frequency ratio r restarted by the master, made odd about pi.
double syncShape(double t, double r) {
    auto slave = [r](double x) {
        // Slave phase in cycles; its saw falls from 1 to -1 over each slave cycle and restarts at
        // x = 0, where the master restarts it.
        const double p = r * x / (2 * kPi);
        return 1.0 - 2.0 * (p - std::floor(p));
    };
    // Taking the odd part about pi lets the sine series represent it. With r = 1 this gives 1 -
    // t/pi, the plain saw.
    return 0.5 * (slave(t) - slave(2 * kPi - t));
}

// Steady state of a sine oscillator modulating its own phase: y = sin(t + b y).
double feedbackShape(double t, double b) {
    double y = 0.0;
    // Fixed-point iteration from y = 0; for b below 1 the map shrinks distances by at most b, so
    // it settles, more slowly as b nears the family's 0.98.
    for (int i = 0; i < 200; ++i)
        y = dsin(t + b * y);
    return y;
}

} // namespace

// Wave numbers follow push order, and the counts sum to 300; the enum further down hardcodes each
// family's first number, so changing a count shifts every later family and must be matched there.
std::vector<Family> factoryFamilies() {
    std::vector<Family> f;

    // 0-15
    f.push_back(family("saw", "1/n saw, 24 dB low-pass from harmonic 1.2 up to 40", 16,
                       [](double t) { return saw(geom(1.2, 40.0, t)); }));
    // 16-31
    f.push_back(family("square", "odd 1/n square, low-pass from harmonic 1.5 up to 40", 16,
                       [](double t) { return square(geom(1.5, 40.0, t)); }));
    // 32-47
    f.push_back(family("pulse", "pulse spectra |sin(n pi d)|/n, duty d from 50% down to 4%", 16, [](double t) {
        const double d = geom(0.5, 0.04, t);
        Spectrum a = emptySpectrum();
        for (int n = 1; n <= kMaxHarmonic; ++n)
            a[n] = std::fabs(dsin(kPi * n * d)) / n * lanczos(n);
        return a;
    }));
    // 48-63
    f.push_back(family("strong harmonic", "fundamental plus one strong harmonic, 2 to 17", 16, [](double t) {
        Spectrum a = emptySpectrum();
        a[1] = 1.0;
        // Since t = k / 15 here, round(t * 15) is k, and wave k gets its strong harmonic at k + 2,
        // each of 2-17 once.
        a[2 + static_cast<int>(roundHalfAway(t * 15))] = 0.8;
        return a;
    }));
    // 64-79
    f.push_back(
        family("resonant low-pass", "saw through a 24 dB low-pass, Q 6, cutoff harmonic 1.5 to 30", 16, [](double t) {
            const double c = geom(1.5, 30.0, t);
            Spectrum a = emptySpectrum();
            for (int n = 1; n <= kMaxHarmonic; ++n)
                a[n] = lanczos(n) / n * lowpass2(n / c, 6.0) * lowpass2(n / c, 0.7);
            return a;
        }));
    // 80-95
    f.push_back(family("resonant high-pass", "saw through a 3-pole high-pass with a Q 5 peak, cutoff 2 to 36", 16,
                       [](double t) {
                           const double c = geom(2.0, 36.0, t);
                           Spectrum a = emptySpectrum();
                           for (int n = 1; n <= kMaxHarmonic; ++n) {
                               const double r = n / c;
                               // r^2 times the Q 5 low-pass is a second-order high-pass; with the
                               // first-order section that makes three poles, peaking near 0.707 ×
                               // 5 ≈ 3.5 at the cutoff.
                               const double hp = highpass1(r) * r * r * lowpass2(r, 5.0);
                               a[n] = lanczos(n) / n * hp;
                           }
                           return a;
                       }));
    // 96-100, then 101 the sine
    f.push_back(family("triangle to sine", "band-limited triangle mixed into the sine", 5, [](double t) {
        Spectrum a = emptySpectrum();
        for (int n = 1; n <= kMaxHarmonic; n += 2)
            a[n] = (((n - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / (n * n) * lanczos(n) * (1.0 - 0.8 * t);
        a[1] += 0.8 * t;
        return a;
    }));
    f.push_back(family("sine", "the plain sine", 1, [](double) {
        Spectrum a = emptySpectrum();
        a[1] = 1.0;
        return a;
    }));
    // 102-111
    f.push_back(family("harmonic series", "a_n = r^(n-1), brightness r from 0.2 to 0.8", 10, [](double t) {
        const double r = lerp(0.2, 0.8, t);
        Spectrum a = emptySpectrum();
        double v = 1.0;
        for (int n = 1; n <= kMaxHarmonic; ++n, v *= r)
            a[n] = v;
        return a;
    }));
    // 112-127
    f.push_back(family("male vowels", "formants of a 110 Hz voice along a-e-i-o-u", 16, [](double t) {
        return voiced(vowelPath({kMaleA, kMaleE, kMaleI, kMaleO, kMaleU}, t), 110.0);
    }));
    // 128-143
    f.push_back(family("formant sweep", "one resonance over a bright buzz, harmonic 2 to 28", 16, [](double t) {
        const double centre = geom(2.0, 28.0, t);
        // The resonance widens with its centre: width 1.24 at harmonic 2, 4.36 at harmonic 28;
        // under it the buzz falls as 1/sqrt(n) with a 0.04 floor.
        const double width = 1.0 + 0.12 * centre;
        Spectrum a = emptySpectrum();
        for (int n = 1; n <= kMaxHarmonic; ++n) {
            const double d = (n - centre) / width;
            a[n] = (0.04 + 1.0 / (1.0 + d * d)) / std::sqrt(n);
        }
        return a;
    }));
    // 144-151
    f.push_back(family("female vowels", "formants of a 220 Hz voice along a-e-i-o-u", 8, [](double t) {
        return voiced(vowelPath({kFemaleA, kFemaleE, kFemaleI, kFemaleO, kFemaleU}, t), 220.0);
    }));
    // 152-163
    f.push_back(family("bells", "bell-like partials 1, 3, 5, 8, 11, 15, 19, 24, struck ever harder", 12, [](double t) {
        static const int partials[] = {1, 2, 3, 5, 8, 11, 15, 19, 24};
        static const double levels[] = {1.0, 0.3, 0.6, 0.5, 0.45, 0.4, 0.3, 0.25, 0.2};
        const double decay = geom(1.5, 30.0, t);
        Spectrum a = emptySpectrum();
        for (int i = 0; i < 9; ++i)
            a[partials[i]] = (i % 2 == 0 ? 1.0 : -1.0) * levels[i] * dexp(-(partials[i] - 1) / decay);
        return a;
    }));
    // 164-175
    f.push_back(family("metallic", "sparse odd partial cluster whose centre rises from 7 to 31", 12, [](double t) {
        static const int partials[] = {7, 10, 13, 17, 19, 23, 27, 31, 37};
        const std::vector<double> sign = randomSigns(1234u);
        const double centre = dlog(geom(7.0, 31.0, t));
        Spectrum a = emptySpectrum();
        a[1] = 0.5;
        for (int p : partials) {
            // A Gaussian bump in dlog of the partial number, width 0.35, centred where dlog of the
            // moving centre lies; the fundamental stays at 0.5 throughout.
            const double d = (dlog(p) - centre) / 0.35;
            a[p] = sign[p] * dexp(-d * d);
        }
        return a;
    }));
    // 176-187
    f.push_back(family("organ", "drawbar registrations from flute to full organ", 12, [](double t) {
        static const char* const settings[12] = {"8400000", "8600000", "8630000", "8640000", "8743000", "8754100",
                                                 "8865200", "8866300", "8876400", "8886510", "8888620", "8888888"};
        // With twelve waves t = k / 11, so round(t × 11) picks setting k, each once.
        return drawbars(settings[roundHalfAway(t * 11)]);
    }));
    // 188-199
    f.push_back(family("percussive organ", "8' and 4' with a 2 2/3' percussion dying away", 12,
                       [](double t) { return drawbars("8600000", 1.2 * (1.0 - t) * (1.0 - t)); }));
    // 200-223
    f.push_back(family("sync", "hard-synced saw, slave ratio 1 to 8", 24, [](double t) {
        const double r = lerp(1.0, 8.0, t);
        return sineSeries([r](double x) { return syncShape(x, r); });
    }));
    // 224-237
    f.push_back(family("noise-like", "random partial levels and signs, tilt from dark to bright", 14, [](double t) {
        static const std::vector<double> sign = randomSigns(777u);
        // Static, so all fourteen waves share the same signs and four level sets.
        static const std::vector<double> levels[4] = {randomLevels(11u), randomLevels(22u), randomLevels(33u),
                                                      randomLevels(44u)};
        const double x = t * 3.0;
        // x runs over three segments between the four level sets; at t = 1, x = 3 is clamped to
        // segment 2 with weight 1, giving levels[3] exactly. At t = 0.5, x = 1.5 blends sets 1 and
        // 2 halfway.
        const int i = x >= 3.0 ? 2 : static_cast<int>(std::floor(x));
        const double tilt = lerp(-1.3, -0.2, t);
        Spectrum a = emptySpectrum();
        for (int n = 1; n <= kMaxHarmonic; ++n)
            a[n] = sign[n] * lerp(levels[i][n], levels[i + 1][n], x - i) * dpow(n, tilt) * lanczos(n);
        return a;
    }));
    // 238-245
    f.push_back(family("fm", "sin(t + I sin t), index I from 0.4 to 3.2", 8, [](double t) {
        const double index = lerp(0.4, 3.2, t);
        return sineSeries([index](double x) { return dsin(x + index * dsin(x)); });
    }));
    // 246-261
    f.push_back(family("fm piano", "1:1 body plus a 1:14 tine, from the strike to the mellow tail", 16, [](double t) {
        const double body = lerp(1.4, 0.3, t);
        // Both tine terms fade quadratically or linearly to 0 at t = 1, leaving only the body at
        // index 0.3; the tine's phase is modulated at 14 times the fundamental.
        const double tine = 1.6 * (1.0 - t) * (1.0 - t);
        const double tineLevel = 0.5 * (1.0 - t);
        return sineSeries(
            [=](double x) { return dsin(x + body * dsin(x)) + tineLevel * dsin(x + tine * dsin(14.0 * x)); });
    }));
    // 262-273
    f.push_back(family("clipped sine", "tanh(D sin t), drive D from 1.2 to 20", 12, [](double t) {
        const double drive = geom(1.2, 20.0, t);
        return sineSeries([drive](double x) { return dtanh(drive * dsin(x)); });
    }));
    // 274-285
    f.push_back(family("feedback fm", "y = sin(t + b y), feedback b from 0.1 to 0.98", 12, [](double t) {
        const double b = lerp(0.1, 0.98, t);
        return sineSeries([b](double x) { return feedbackShape(x, b); });
    }));
    // 286-299
    f.push_back(
        family("saw pair", "two saws offset by +-d/2 (cos(n d/2)/n), d from 0 to half a cycle", 14, [](double t) {
            // a_n = cos(n d / 2) / n: at d = 0 it is the plain saw; at d = pi every odd harmonic
            // vanishes and the even ones alternate in sign, leaving a saw an octave up.
            const double d = kPi * t;
            Spectrum a = emptySpectrum();
            for (int n = 1; n <= kMaxHarmonic; ++n)
                a[n] = dcos(n * d / 2) / n * lanczos(n);
            return a;
        }));
    return f;
}

namespace {

// count waves from `first`, spread evenly from position `from` to `to`.
std::vector<std::pair<int, int>> spread(int first, int count, int from = 0, int to = 60, int stride = 1) {
    std::vector<std::pair<int, int>> keys;
    for (int i = 0; i < count; ++i) {
        // Positions are rounded from an even spread, so the first wave sits at from and the last
        // at to; spread(kResoLp, 16, 4, 60) puts wave 65 at 4 + round(3.73) = 8. A negative stride
        // walks the family backwards.
        const int pos = from + static_cast<int>(roundHalfAway(static_cast<double>(i) * (to - from) / (count - 1)));
        keys.push_back({pos, first + i * stride});
    }
    return keys;
}

std::vector<std::pair<int, int>> join(std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
    // a is taken by value and returned with b appended, so keys keep the order of the two pieces.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Wave numbers of the families above.
// clang-format off
enum : int {
    // Each value is the first wave number of a family in factoryFamilies, found by summing the
    // counts before it.
    kSaw = 0, kSquare = 16, kPulse = 32, kStrongH = 48, kResoLp = 64, kResoHp = 80, kTriangle = 96,
    kSine = 101, kSeries = 102, kMale = 112, kFormant = 128, kFemale = 144, kBells = 152, kMetal = 164,
    kOrgan = 176, kPercOrgan = 188, kSync = 200, kNoise = 224, kFm = 238, kFmPiano = 246, kClip = 262,
    kFeedback = 274, kSawPair = 286,
};
// clang-format on

} // namespace

std::vector<ControlRow> controlRows() {
    std::vector<ControlRow> rows;
    // Rows are appended in call order, and that order is the table order: the first 28 calls are
    // tables 0-27, the last 12 are tables 76-87. Each name is eight characters, padded with
    // spaces.
    auto row = [&rows](const char* name, std::vector<std::pair<int, int>> keys) { rows.push_back({name, keys}); };

    // clang-format off
    // Tables 0-27.
    row("Resonant", join({{0, kSine}}, spread(kResoLp, 16, 4, 60)));
    // Down through waves 79, 77, ... 65 at 0-28 in steps of 4, then up through 64, 66, ... 78 at
    // 30-60.
    row("Resont 2", join(spread(kResoLp + 15, 8, 0, 28, -2), spread(kResoLp, 8, 30, 60, 2)));
    row("Mallet  ", {{0, kMetal + 11}, {6, kMetal + 6}, {12, kBells + 11}, {20, kBells + 7}, {28, kBells + 3},
                     {36, kBells}, {46, kSeries}, {60, kSine}});
    row("SqrSweep", spread(kSquare, 16));
    // Twelve waves over 0-60 land at 0, 5, 11, 16, 22, ... 55, 60.
    row("Bellish ", spread(kBells, 12));
    row("PulSweep", spread(kPulse, 16));
    row("SawSweep", spread(kSaw, 16));
    // The first triangle wave, then saws 0-5 at 10, 20, ... 60.
    row("MelloSaw", join({{0, kTriangle}}, spread(kSaw, 6, 10, 60)));
    row("Feedback", join({{0, kSine}}, spread(kFeedback, 12, 5, 60)));
    row("Add Harm", join({{0, kSine}}, spread(kSeries, 10, 6, 60)));
    row("Reso 3HP", spread(kResoHp, 16));
    row("Wind Syn", {{0, kTriangle + 1}, {8, kSquare + 1}, {16, kSquare + 3}, {24, kFormant + 1},
                     {32, kFormant + 3}, {40, kFormant + 5}, {48, kFormant + 7}, {54, kNoise + 2}, {60, kNoise + 4}});
    row("HighHarm", {{0, kStrongH + 8}, {10, kStrongH + 11}, {20, kStrongH + 14}, {30, kStrongH + 15},
                     {40, kMetal + 2}, {50, kMetal + 6}, {60, kMetal + 10}});
    row("Clipper ", join({{0, kSine}}, spread(kClip, 12, 5, 60)));
    row("OrganSyn", spread(kOrgan, 12));
    // Only the two required end keys; the midpoint fill does the whole morph.
    row("SqareSaw", {{0, kSquare + 12}, {60, kSaw + 12}});
    row("Formant1", spread(kFormant, 16));
    row("Polated ", {{0, kSine}, {20, kSaw + 12}, {40, kMetal + 6}, {60, kSquare + 12}});
    row("Transit ", {{0, kSaw + 4}, {8, kPulse + 4}, {16, kPulse + 8}, {24, kMale + 2}, {32, kMale + 6},
                     {40, kBells + 4}, {48, kOrgan + 4}, {60, kOrgan + 11}});
    row("Electr.P", spread(kFmPiano, 16));
    row("Robotic ", {{0, kMale}, {6, kSync + 6}, {12, kMale + 4}, {18, kSync + 10}, {24, kMale + 8},
                     {30, kSync + 14}, {36, kMale + 12}, {42, kSync + 18}, {48, kMale + 15}, {54, kSync + 22},
                     {60, kMale + 1}});
    row("Strong H", spread(kStrongH, 16));
    row("PercOrgn", spread(kPercOrgan, 12));
    // Up through waves 262, 264, ... 272 at 0-30, then down through 273, 271, ... 263 at 35-60.
    row("ClipSwep", join(spread(kClip, 6, 0, 30, 2), spread(kClip + 11, 6, 35, 60, -2)));
    // Resonant low-pass and strong-harmonic waves alternate every four positions, both climbing
    // two waves at a time.
    row("ResoHrms", {{0, kResoLp}, {4, kStrongH}, {8, kResoLp + 2}, {12, kStrongH + 2}, {16, kResoLp + 4},
                     {20, kStrongH + 4}, {24, kResoLp + 6}, {28, kStrongH + 6}, {32, kResoLp + 8},
                     {36, kStrongH + 8}, {40, kResoLp + 10}, {44, kStrongH + 10}, {48, kResoLp + 12},
                     {52, kStrongH + 12}, {56, kResoLp + 14}, {60, kStrongH + 14}});
    // A bright saw at 0, then saw-pair waves 287-299 spread from 5 to 60.
    row("2 Echoes", join({{0, kSaw + 15}}, spread(kSawPair + 1, 13, 5, 60)));
    row("Formant2", spread(kFemale, 8));
    row("FmntVocl", {{0, kMale}, {8, kMale + 4}, {16, kMale + 8}, {24, kMale + 12}, {32, kMale + 15},
                     {40, kMale + 12}, {48, kMale + 4}, {60, kMale}});
    // Tables 76-87.
    row("Drift #1", {{0, kSawPair + 2}, {8, kSawPair + 4}, {16, kSawPair + 3}, {24, kSawPair + 6},
                     {32, kSawPair + 4}, {40, kSawPair + 7}, {48, kSawPair + 5}, {60, kSawPair + 2}});
    // A back-and-forth among organ waves 178-183 that ends on the wave it starts with.
    row("Drift #2", {{0, kOrgan + 2}, {10, kOrgan + 5}, {20, kOrgan + 3}, {30, kOrgan + 7}, {40, kOrgan + 4},
                     {50, kOrgan + 6}, {60, kOrgan + 2}});
    row("Drift #3", {{0, kMale + 12}, {10, kMale + 14}, {20, kMale + 13}, {30, kMale + 15}, {40, kMale + 12},
                     {50, kMale + 14}, {60, kMale + 13}});
    row("Drift #4", {{0, kBells + 4}, {10, kMetal + 2}, {20, kBells + 6}, {30, kMetal + 4}, {40, kBells + 5},
                     {50, kMetal + 3}, {60, kBells + 4}});
    row("MaleVoic", spread(kMale, 16));
    row("LowPiano", {{0, kSaw + 9}, {8, kSaw + 6}, {16, kFmPiano + 4}, {24, kFmPiano + 7}, {32, kFmPiano + 10},
                     {40, kFmPiano + 13}, {50, kFmPiano + 15}, {60, kSeries}});
    // Even-numbered low-pass waves 64-78 at 0-28, then even-numbered high-pass waves 80-94 at
    // 32-60, four positions apart.
    row("ResoSwep", join(spread(kResoLp, 8, 0, 28, 2), spread(kResoHp, 8, 32, 60, 2)));
    row("XmasBell", {{0, kBells + 11}, {6, kMetal + 11}, {12, kBells + 9}, {18, kMetal + 9}, {24, kBells + 7},
                     {30, kMetal + 7}, {36, kBells + 5}, {42, kMetal + 5}, {48, kBells + 3}, {54, kMetal + 3},
                     {60, kBells + 1}});
    // The FM index falls back from wave 245 to 238, then through a soft harmonic series to the
    // sine.
    row("FM Piano", {{0, kFm + 7}, {10, kFm + 5}, {20, kFm + 3}, {30, kFm + 1}, {40, kFm}, {50, kSeries + 2},
                     {60, kSine}});
    // Six organ waves, 182-187, twelve positions apart.
    row("FatOrgan", spread(kOrgan + 6, 6));
    row("Vibes   ", {{0, kBells + 6}, {10, kBells + 4}, {20, kBells + 2}, {30, kBells}, {45, kSeries + 1},
                     {60, kSine}});
    // Out to wave 292 and back to 286, symmetric about position 30.
    row("Chorus 2", {{0, kSawPair}, {10, kSawPair + 2}, {20, kSawPair + 4}, {30, kSawPair + 6},
                     {40, kSawPair + 4}, {50, kSawPair + 2}, {60, kSawPair}});
    // clang-format on
    return rows;
}

} // namespace wavegen
