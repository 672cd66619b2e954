// A note rendered through `sv1tool render` and judged from the WAV file
// alone, at the engine rate and through the host-rate path. (Every factory
// program is rendered in-process by factorylevels_test.)
#include "support/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Wav {
    std::string error;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    int format = 0;
    std::vector<float> left;
    std::vector<float> right;
};

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// A RIFF/WAVE reader of its own: chunk by chunk, every size checked.
Wav readWav(const std::string& path) {
    Wav w;
    std::ifstream in(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        w.error = "not a RIFF/WAVE file";
        return w;
    }
    if (le32(b, 4) != b.size() - 8) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    std::size_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const std::uint32_t size = le32(b, at + 4);
        if (size > b.size() - at - 8) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt " && size >= 16) {
            w.format = static_cast<unsigned char>(b[at + 8]) | static_cast<unsigned char>(b[at + 9]) << 8;
            w.channels = static_cast<unsigned char>(b[at + 10]) | static_cast<unsigned char>(b[at + 11]) << 8;
            w.rate = static_cast<int>(le32(b, at + 12));
            w.bits = static_cast<unsigned char>(b[at + 22]) | static_cast<unsigned char>(b[at + 23]) << 8;
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || w.format != 3 || w.bits != 32 || w.channels != 2 || size % 8 != 0) {
                w.error = "not stereo 32-bit float";
                return w;
            }
            for (std::uint32_t i = 0; i < size; i += 8) {
                float s[2];
                for (int c = 0; c < 2; ++c) {
                    const std::uint32_t bits = le32(b, at + 8 + i + 4 * c);
                    static_assert(sizeof(float) == sizeof bits, "32-bit float");
                    std::memcpy(&s[c], &bits, sizeof bits);
                }
                w.left.push_back(s[0]);
                w.right.push_back(s[1]);
            }
            return w;
        }
        at += 8 + size + (size & 1);
    }
    w.error = "no data chunk";
    return w;
}

double rms(const std::vector<float>& x, double from, double to, int rate) {
    const auto a = static_cast<std::size_t>(from * rate);
    const auto b = std::min(x.size(), static_cast<std::size_t>(to * rate));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

double peak(const std::vector<float>& x, double from, double to, int rate) {
    const auto a = static_cast<std::size_t>(from * rate);
    const auto b = std::min(x.size(), static_cast<std::size_t>(to * rate));
    double m = 0.0;
    for (std::size_t i = a; i < b; ++i)
        m = std::max(m, std::fabs(static_cast<double>(x[i])));
    return m;
}

// Magnitude of the Hann-windowed segment at frequency f (a single DFT bin,
// taken at any frequency).
double magnitudeAt(const std::vector<float>& x, double from, double to, int rate, double f) {
    const auto a = static_cast<std::size_t>(from * rate);
    const auto b = std::min(x.size(), static_cast<std::size_t>(to * rate));
    const double n = static_cast<double>(b - a);
    const double w = 2.0 * M_PI * f / rate;
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        const double k = static_cast<double>(i - a);
        const double win = 0.5 - 0.5 * std::cos(2.0 * M_PI * k / n);
        re += win * x[i] * std::cos(w * k);
        im -= win * x[i] * std::sin(w * k);
    }
    return std::hypot(re, im) / n;
}

// The strongest frequency between lo and hi, on a grid of step Hz.
double strongestOnGrid(const std::vector<float>& x, double from, double to, int rate, double lo, double hi,
                       double step) {
    double best = lo;
    double bestMag = -1.0;
    for (double f = lo; f <= hi; f += step) {
        const double m = magnitudeAt(x, from, to, rate, f);
        if (m > bestMag) {
            bestMag = m;
            best = f;
        }
    }
    return best;
}

// The strongest frequency between lo and hi to within 0.01 Hz.
double strongestBetween(const std::vector<float>& x, double from, double to, int rate, double lo, double hi) {
    const double coarse = strongestOnGrid(x, from, to, rate, lo, hi, 0.5);
    return strongestOnGrid(x, from, to, rate, coarse - 0.5, coarse + 0.5, 0.01);
}

// The oscillator's rules for a key in "True SV1" mode at the default
// tuning: pitch register = note x 256 + 4 x int(master tune x 127) + 2106
// (master tune 0.5), phase increment interpolated from the exponential
// table e[k] = floor(31834.5 x 2^((k - 255) / 24)), one cycle per 2^21
// phase units.
double expectedFundamental(int note) {
    const int h = note * 256 + 4 * 63 + 2106;
    const auto e = [](int k) { return std::floor(31834.5 * std::pow(2.0, (k - 255) / 24.0)); };
    const int k = h >> 7;
    const double inc = e(k) + std::floor((e(k + 1) - e(k)) * (h & 127) / 128.0);
    return inc * 250000.0 / 2097152.0;
}

struct Rendered {
    Wav wav;
    std::string out;
};

Rendered render(const std::string& name, const std::string& args) {
    const std::string path = std::string(std::getenv("HOME")) + "/" + name;
    const sv1test::ToolResult r = sv1test::runSv1tool("render -o '" + path + "' " + args);
    Rendered x;
    x.out = r.out;
    EXPECT_EQ(r.status, 0) << args;
    x.wav = readWav(path);
    return x;
}

// Note 57 from 0.1 s to 0.4 s, one second in all.
constexpr const char* kNoteArgs = "--seconds 1 --note 57:100:0.1:0.4";
constexpr int kNote = 57;

TEST(Render, NoteAtEngineRateHasItsPitchAndEnds) {
    const Rendered r = render("note.wav", kNoteArgs);
    const Wav& w = r.wav;
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.rate, 250000);
    ASSERT_EQ(w.left.size(), 250000u);
    for (std::size_t i = 0; i < w.left.size(); ++i) {
        ASSERT_TRUE(std::isfinite(w.left[i])) << i;
        ASSERT_TRUE(std::isfinite(w.right[i])) << i;
    }
    // Silence before the note, sound while it is held, silence after the
    // release has run out.
    EXPECT_EQ(peak(w.left, 0.0, 0.1, w.rate), 0.0);
    EXPECT_EQ(peak(w.right, 0.0, 0.1, w.rate), 0.0);
    const double held = rms(w.left, 0.15, 0.4, w.rate);
    EXPECT_GT(held, 0.01);
    EXPECT_LT(rms(w.left, 0.8, 1.0, w.rate), held * 1e-3);
    EXPECT_LT(peak(w.left, 0.9, 1.0, w.rate), 1e-3);

    const double f0 = expectedFundamental(kNote);
    const double found = strongestBetween(w.left, 0.15, 0.4, w.rate, 0.7 * f0, 1.4 * f0);
    EXPECT_NEAR(found, f0, 0.001 * f0);
    // A fundamental: nothing comparable half an octave or an octave below.
    const double atF0 = magnitudeAt(w.left, 0.15, 0.4, w.rate, found);
    EXPECT_LT(magnitudeAt(w.left, 0.15, 0.4, w.rate, 0.5 * found), 0.1 * atF0);
    EXPECT_LT(magnitudeAt(w.left, 0.15, 0.4, w.rate, 0.75 * found), 0.1 * atF0);

    // The printed levels are those of the file.
    char line[96];
    std::snprintf(line, sizeof line, "left peak %.6f rms ", peak(w.left, 0.0, 1.0, w.rate));
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
}

TEST(Render, HostRatesKeepPitchAndLevel) {
    const Rendered ref = render("ref.wav", kNoteArgs);
    ASSERT_EQ(ref.wav.error, "");
    const double refLevel = rms(ref.wav.left, 0.15, 0.4, ref.wav.rate);
    const double f0 = expectedFundamental(kNote);
    for (int rate : {44100, 48000, 96000}) {
        SCOPED_TRACE(rate);
        const Rendered r =
            render("rate" + std::to_string(rate) + ".wav", std::string(kNoteArgs) + " --rate " + std::to_string(rate));
        const Wav& w = r.wav;
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.rate, rate);
        ASSERT_EQ(w.left.size(), static_cast<std::size_t>(rate));
        for (float s : w.left)
            ASSERT_TRUE(std::isfinite(s));
        EXPECT_LT(peak(w.left, 0.0, 0.095, w.rate), 1e-6);
        const double found = strongestBetween(w.left, 0.15, 0.4, w.rate, 0.7 * f0, 1.4 * f0);
        EXPECT_NEAR(found, f0, 0.001 * f0);
        // Within a tenth of a decibel of the engine-rate level.
        const double level = rms(w.left, 0.15, 0.4, w.rate);
        EXPECT_NEAR(20.0 * std::log10(level / refLevel), 0.0, 0.1);
        EXPECT_LT(rms(w.left, 0.8, 1.0, w.rate), refLevel * 1e-3);
    }
}

// The printed left-channel peak and RMS.
std::pair<double, double> printedLeft(const std::string& out) {
    double p = -1.0, r = -1.0;
    const auto at = out.find("left peak ");
    if (at != std::string::npos)
        std::sscanf(out.c_str() + at, "left peak %lf rms %lf", &p, &r);
    return {p, r};
}

// Programs, engine values and instrument parts reach the rendered part.
TEST(Render, OptionsReachThePart) {
    const std::string note = "--seconds 0.5 --note 57:100:0.05:0.3 ";
    const auto plain = printedLeft(render("plain.wav", note).out);
    ASSERT_GT(plain.second, 0.01);
    // SoundVolume 0 silences the part.
    EXPECT_EQ(printedLeft(render("quiet.wav", note + "--set 180=0").out).first, 0.0);
    // Another sound, and the same sound on an instrument part of multi mode.
    for (const char* other : {"--program 0:0", "--program 3:10", "--part 8 --program 2:5"}) {
        const auto levels = printedLeft(render("other.wav", note + other).out);
        EXPECT_GT(levels.second, 0.01) << other;
        EXPECT_NE(levels.second, plain.second) << other;
    }
    const Rendered inst = render("inst.wav", note + "--part 4");
    EXPECT_GT(printedLeft(inst.out).second, 0.01);
}

TEST(Render, BadArgumentsExitWithTwo) {
    const std::string out = "-o '" + std::string(std::getenv("HOME")) + "/bad.wav' ";
    const char* cases[] = {
        "",                            // no -o
        "--seconds 1",                 // still no -o
        "--seconds",                   // option without value
        "--seconds 0",                 // nothing to render
        "--seconds -1",                //
        "--seconds nan",               //
        "--seconds 1x",                //
        "--part 9",                    //
        "--part -1",                   //
        "--note 60:100:0",             // three fields
        "--note 128:100:0:1",          // note
        "--note 60:0:0:1",             // velocity 0
        "--note 60:128:0:1",           //
        "--note 60:100:1:0.5",         // ends before it starts
        "--note 60:100::1",            // empty field
        "--set 1503=0.5",              // pid
        "--set 12",                    // no value
        "--set 12=inf",                //
        "--rate 100",                  //
        "--rate 44100.5",              //
        "--program 6:0",               //
        "--program 0:64",              //
        "--program 0:1 --program 0:2", // twice
        "--frobnicate 1",              //
    };
    for (const char* c : cases) {
        const std::string args = std::string(c).empty() || std::string(c) == "--seconds 1" ? c : out + c;
        EXPECT_EQ(sv1test::runSv1tool("render " + args).status, 2) << c;
    }
    EXPECT_EQ(sv1test::runSv1tool("render -o '/nonexistent-dir/x.wav' --seconds 0.01").status, 1);
}

} // namespace
