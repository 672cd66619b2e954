// Recipes of the user waves, the tuning tables and the velocity curves.
//
// Waves. A wave holds half a 128-sample cycle; the second half is the first
// reversed and inverted, which is exactly the family of sums of sine-phase
// harmonics f(t) = sum a_n sin(n t). So every recipe yields the amplitudes
// a_1..a_40 (a shape given in time is projected onto that series, with a
// Lanczos taper against ringing), and the wave is f sampled at
// t = pi (k + 0.5) / 64, scaled to the factory waves' peak (bytes 11..245).
//
//   sine                      the plain sine
//   saw H | square H | tri H  classic shapes up to harmonic H
//   pulse D H                 pulse of duty D (0-1): |sin(n pi D)| / n
//   partials n:a n:a ...      chosen harmonics and amplitudes (sign = phase)
//   formant T c:g:w ...       buzz n^-T shaped by resonances at harmonic c,
//                             gain g, width w
//   fold D                    sin(D sin t): a sine folded back on itself
//   fm R I                    sin(t + I sin(R t)), integer ratio R
//   sync R                    a saw hard-synced at R times the base rate
//   drawn v1 .. vK            a hand-drawn half cycle: K points between the
//                             zero crossings, joined by straight lines
//   mix k:w k:w ...           weighted sum of earlier user waves k
// followed by any of these modifiers, each with one number:
//   lp H   roll off above harmonic H (24 dB/oct)    hp H   roll off below H
//   tilt X multiply by n^-X                         odd X  scale even harmonics by X
#include "soundgen.h"

#include "../gen/detmath.h"
#include "../gen/harmonics.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace soundgen {

using wavegen::dexp;
using wavegen::dlog;
using wavegen::dpow;
using wavegen::dsin;
using wavegen::kPi;
using wavegen::roundHalfAway;

namespace {

using wavegen::kMaxHarmonic;
using wavegen::kPeak;
using wavegen::lanczos;
using wavegen::sineSeries;
using wavegen::Spectrum;

bool parseNumber(const std::string& s, double& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end != nullptr && *end == '\0';
}

double number(const std::string& s, const std::string& file, int line) {
    double v;
    if (!parseNumber(s, v))
        fail(file, line, "expected a number, got '" + s + "'");
    return v;
}

// "a:b" or "a:b:c".
bool parseTuple(const std::string& s, std::vector<double>& out) {
    out.clear();
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ':')) {
        double v;
        if (!parseNumber(part, v))
            return false;
        out.push_back(v);
    }
    return out.size() >= 2;
}

Spectrum empty() { return wavegen::emptySpectrum(); }

// The half cycle of a spectrum at the 64 sample points.
std::array<double, 64> halfCycle(const Spectrum& a) {
    std::array<double, 64> v{};
    for (int k = 0; k < 64; ++k) {
        double sum = 0.0;
        for (int n = 1; n < static_cast<int>(a.size()); ++n)
            if (a[n] != 0.0)
                sum += a[n] * dsin(kPi * n * (2 * k + 1) / 128.0);
        v[k] = sum;
    }
    return v;
}

double peakOf(const Spectrum& a) {
    double peak = 0.0;
    for (double x : halfCycle(a))
        peak = std::fabs(x) > peak ? std::fabs(x) : peak;
    return peak;
}

int harmonicLimit(const std::string& s, const std::string& file, int line) {
    const double h = number(s, file, line);
    if (h < 1 || h > kMaxHarmonic)
        fail(file, line, "harmonic limit must be 1-40");
    return static_cast<int>(h);
}

} // namespace

std::vector<double> waveSpectrum(const std::vector<std::string>& r, const WaveRecipeContext& ctx,
                                 const std::string& file, int line) {
    if (r.empty())
        fail(file, line, "wave without recipe");
    const std::string& kind = r[0];
    Spectrum a = empty();
    std::size_t next = 1; // first argument not used by the recipe
    auto need = [&](std::size_t count) {
        if (r.size() < 1 + count)
            fail(file, line, "recipe '" + kind + "' needs " + std::to_string(count) + " numbers");
        next = 1 + count;
    };
    // Arguments of a variable-length recipe: everything up to the first modifier word.
    auto variableArgs = [&]() {
        std::vector<std::string> args;
        while (next < r.size()) {
            double v;
            std::vector<double> t;
            if (!parseNumber(r[next], v) && !parseTuple(r[next], t))
                break;
            args.push_back(r[next++]);
        }
        return args;
    };

    if (kind == "sine") {
        a[1] = 1.0;
    } else if (kind == "saw" || kind == "square" || kind == "tri") {
        need(1);
        const int h = harmonicLimit(r[1], file, line);
        for (int n = 1; n <= h; ++n) {
            if (kind == "saw")
                a[n] = 1.0 / n;
            else if (n % 2 == 1)
                a[n] = kind == "square" ? 1.0 / n : ((n / 2) % 2 == 0 ? 1.0 : -1.0) / (n * n);
            a[n] *= lanczos(n);
        }
    } else if (kind == "pulse") {
        need(2);
        const double d = number(r[1], file, line);
        const int h = harmonicLimit(r[2], file, line);
        if (d <= 0 || d >= 1)
            fail(file, line, "pulse duty must lie between 0 and 1");
        for (int n = 1; n <= h; ++n)
            a[n] = std::fabs(dsin(n * kPi * d)) / n * lanczos(n);
    } else if (kind == "partials") {
        for (const std::string& s : variableArgs()) {
            std::vector<double> t;
            if (!parseTuple(s, t) || t.size() != 2 || t[0] < 1 || t[0] > kMaxHarmonic)
                fail(file, line, "partials take n:a with n 1-40, got '" + s + "'");
            a[static_cast<int>(t[0])] += t[1];
        }
    } else if (kind == "formant") {
        if (r.size() < 3)
            fail(file, line, "formant needs a tilt and at least one c:g:w");
        const double tilt = number(r[1], file, line);
        next = 2;
        std::vector<std::vector<double>> peaks;
        for (const std::string& s : variableArgs()) {
            std::vector<double> t;
            if (!parseTuple(s, t) || t.size() != 3 || t[2] <= 0)
                fail(file, line, "formants take c:g:w, got '" + s + "'");
            peaks.push_back(t);
        }
        for (int n = 1; n <= kMaxHarmonic; ++n) {
            double g = 0.0;
            for (const auto& p : peaks) {
                const double x = (n - p[0]) / p[2];
                g += p[1] * dexp(-x * x);
            }
            a[n] = g * dpow(n, -tilt) * lanczos(n);
        }
    } else if (kind == "fold") {
        need(1);
        const double d = number(r[1], file, line);
        a = sineSeries([d](double t) { return dsin(d * dsin(t)); });
    } else if (kind == "fm") {
        need(2);
        const double ratio = number(r[1], file, line);
        const double index = number(r[2], file, line);
        if (ratio != std::floor(ratio) || ratio < 1)
            fail(file, line, "fm ratio must be a whole number from 1");
        a = sineSeries([ratio, index](double t) { return dsin(t + index * dsin(ratio * t)); });
    } else if (kind == "sync") {
        need(1);
        const double ratio = number(r[1], file, line);
        if (ratio < 1)
            fail(file, line, "sync ratio must be at least 1");
        a = sineSeries([ratio](double t) {
            const double x = ratio * t / (2.0 * kPi);
            return 2.0 * (x - std::floor(x)) - 1.0;
        });
    } else if (kind == "drawn") {
        std::vector<double> pts = {0.0};
        for (const std::string& s : variableArgs())
            pts.push_back(number(s, file, line));
        pts.push_back(0.0);
        if (pts.size() < 3)
            fail(file, line, "drawn needs at least one point");
        a = sineSeries([pts](double t) {
            const bool second = t > kPi;
            const double u = (second ? 2.0 * kPi - t : t) / kPi * (pts.size() - 1);
            std::size_t i = static_cast<std::size_t>(u);
            if (i >= pts.size() - 1)
                i = pts.size() - 2;
            const double v = pts[i] + (pts[i + 1] - pts[i]) * (u - i);
            return second ? -v : v;
        });
    } else if (kind == "mix") {
        for (const std::string& s : variableArgs()) {
            std::vector<double> t;
            if (!parseTuple(s, t) || t.size() != 2 || t[0] < 0 || t[0] >= static_cast<double>(ctx.earlier->size()) ||
                t[0] != std::floor(t[0]))
                fail(file, line, "mix takes k:w with k an earlier user wave, got '" + s + "'");
            const Spectrum& b = (*ctx.earlier)[static_cast<std::size_t>(t[0])];
            for (int n = 1; n <= kMaxHarmonic; ++n)
                a[n] += t[1] * b[n];
        }
    } else {
        fail(file, line, "unknown wave recipe '" + kind + "'");
    }

    // Modifiers.
    while (next < r.size()) {
        const std::string& m = r[next];
        if (next + 1 >= r.size())
            fail(file, line, "modifier '" + m + "' needs a number");
        const double x = number(r[next + 1], file, line);
        for (int n = 1; n <= kMaxHarmonic; ++n) {
            if (m == "lp")
                a[n] /= std::sqrt(1.0 + dpow(n / x, 4.0));
            else if (m == "hp")
                a[n] /= std::sqrt(1.0 + dpow(x / n, 4.0));
            else if (m == "tilt")
                a[n] *= dpow(n, -x);
            else if (m == "odd")
                a[n] *= n % 2 == 0 ? x : 1.0;
            else
                fail(file, line, "unknown modifier '" + m + "'");
        }
        next += 2;
    }

    const double peak = peakOf(a);
    if (!(peak > 1e-9))
        fail(file, line, "the wave is silent");
    for (double& x : a)
        x /= peak; // so mixes weigh waves by their audible level
    return a;
}

Wave renderWave(const std::vector<double>& spectrum) {
    const auto v = halfCycle(spectrum);
    double peak = 0.0;
    for (double x : v)
        peak = std::fabs(x) > peak ? std::fabs(x) : peak;
    Wave w{};
    for (int k = 0; k < 64; ++k) {
        const long b = 128 + (peak > 0 ? roundHalfAway(v[k] * kPeak / peak) : 0);
        w[k] = static_cast<std::uint8_t>(b < 0 ? 0 : (b > 255 ? 255 : b));
    }
    return w;
}

namespace {

int rootOf(const std::string& s, const std::string& file, int line) {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (int i = 0; i < 12; ++i)
        if (s == names[i])
            return i;
    fail(file, line, "bad root '" + s + "' (C, C#, D, ... B)");
}

double ratioOf(const std::string& s, const std::string& file, int line) {
    const std::size_t slash = s.find('/');
    if (slash == std::string::npos)
        return number(s, file, line);
    const double n = number(s.substr(0, slash), file, line);
    const double d = number(s.substr(slash + 1), file, line);
    if (!(n > 0 && d > 0))
        fail(file, line, "bad ratio '" + s + "'");
    return n / d;
}

} // namespace

// Key k plays pitch p(k) in semitones; it is stored as the nearest note and
// the rest in 64ths of a semitone around 64.
TuningTable tuningTable(const std::vector<std::string>& r, const std::string& file, int line) {
    std::array<double, 128> pitch{};
    if (r.empty())
        fail(file, line, "tuning without recipe");
    if (r[0] == "ratios" || r[0] == "cents") {
        if (r.size() != 14)
            fail(file, line, r[0] + " needs a root and 12 values");
        const int root = rootOf(r[1], file, line);
        double offset[12]; // cents away from equal temperament, per degree above the root
        for (int d = 0; d < 12; ++d) {
            if (r[0] == "ratios")
                offset[d] = 1200.0 * dlog(ratioOf(r[2 + d], file, line)) / wavegen::kLn2 - 100.0 * d;
            else
                offset[d] = number(r[2 + d], file, line);
        }
        for (int k = 0; k < 128; ++k)
            pitch[k] = k + offset[((k - root) % 12 + 12) % 12] / 100.0;
    } else if (r[0] == "edo") {
        if (r.size() != 3)
            fail(file, line, "edo needs steps per octave and a centre key");
        const double steps = number(r[1], file, line);
        const double centre = number(r[2], file, line);
        if (!(steps >= 1))
            fail(file, line, "edo needs at least one step");
        for (int k = 0; k < 128; ++k)
            pitch[k] = centre + (k - centre) * 12.0 / steps;
    } else {
        fail(file, line, "unknown tuning recipe '" + r[0] + "'");
    }
    TuningTable t;
    for (int k = 0; k < 128; ++k) {
        long note = static_cast<long>(std::floor(pitch[k] + 0.5));
        long fine = 64 + roundHalfAway((pitch[k] - note) * 64.0);
        if (note < 0) {
            note = 0;
            fine = 64;
        } else if (note > 127) {
            note = 127;
            fine = 64;
        }
        fine = fine < 0 ? 0 : (fine > 127 ? 127 : fine);
        t.pairs[2 * k] = static_cast<std::uint8_t>(note);
        t.pairs[2 * k + 1] = static_cast<std::uint8_t>(fine);
    }
    return t;
}

// curve G [floor F]: out = F + (127 - F) (i / 127)^G for keys struck at
// velocity i >= 1; velocity 0 stays 0.
std::array<std::uint8_t, 128> velocityTable(const std::vector<std::string>& r, const std::string& file, int line) {
    if (r.size() != 2 && !(r.size() == 4 && r[2] == "floor"))
        fail(file, line, "expected: curve G [floor F]");
    if (r[0] != "curve")
        fail(file, line, "unknown velocity recipe '" + r[0] + "'");
    const double g = number(r[1], file, line);
    const double f = r.size() == 4 ? number(r[3], file, line) : 0.0;
    if (!(g > 0) || f < 0 || f > 126)
        fail(file, line, "curve needs G > 0 and a floor of 0-126");
    std::array<std::uint8_t, 128> out{};
    for (int i = 1; i < 128; ++i) {
        long v = roundHalfAway(f + (127.0 - f) * dpow(i / 127.0, g));
        out[i] = static_cast<std::uint8_t>(v < 1 ? 1 : (v > 127 ? 127 : v));
    }
    return out;
}

} // namespace soundgen
