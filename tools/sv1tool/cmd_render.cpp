// render -o OUT.wav [--seconds S] [--part N] [--note NOTE:VELOCITY:START:END]...
//        [--set PID=VALUE]... [--rate HZ] [--program SET:NUMBER]
//
// Renders one part of a fresh kernel, prepared as the processor prepares
// it, at the engine rate: every parameter record at its default (as a new
// processor's first push delivers them), then the factory program, then the
// --set values, then the notes. With --rate the part's output goes through
// the host-rate path the processor runs (anti-alias filter and resampler);
// without it the WAV holds the engine's 250,000 Hz samples as they are.
// Writes a stereo 32-bit float WAV and prints each channel's peak and RMS.
#include "command.h"

#include "engine/params.h"
#include "synth/DSPKernel.h"
#include "synth/synthdata.h"
#include "tools/render/partrender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace sv1tool {
namespace {

constexpr double kMaxSeconds = 3600.0;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 768000;

struct NoteArg {
    int note;
    int velocity;
    double start; // seconds
    double end;
};

struct SetArg {
    int pid;
    float value;
};

struct Options {
    std::string out;
    double seconds = 2.0;
    int part = 0;
    int rate = 250000;
    int programSet = -1;
    int programNumber = -1;
    std::vector<NoteArg> notes;
    std::vector<SetArg> sets;
};

// Splits text at every separator; empty fields are kept (and rejected by
// the number parsers).
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string::size_type from = 0;
    for (;;) {
        const auto at = text.find(separator, from);
        fields.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos)
            return fields;
        from = at + 1;
    }
}

bool parseSeconds(const std::string& text, double& out) {
    float v = 0.0f;
    if (!parseFloat(text, v))
        return false;
    if (!std::isfinite(v) || v < 0.0f || v > kMaxSeconds) {
        std::fprintf(stderr, "sv1tool: time out of range: %s\n", text.c_str());
        return false;
    }
    out = v;
    return true;
}

bool parseRange(const std::string& text, int lo, int hi, const char* what, int& out) {
    if (!parseInt(text, out))
        return false;
    if (out < lo || out > hi) {
        std::fprintf(stderr, "sv1tool: %s out of range (%d to %d): %s\n", what, lo, hi, text.c_str());
        return false;
    }
    return true;
}

bool parseNote(const std::string& text, NoteArg& n) {
    const auto f = split(text, ':');
    if (f.size() != 4) {
        std::fprintf(stderr, "sv1tool: --note wants NOTE:VELOCITY:START:END, got %s\n", text.c_str());
        return false;
    }
    if (!parseRange(f[0], 0, 127, "note", n.note) || !parseRange(f[1], 1, 127, "velocity", n.velocity) ||
        !parseSeconds(f[2], n.start) || !parseSeconds(f[3], n.end))
        return false;
    if (n.end < n.start) {
        std::fprintf(stderr, "sv1tool: note ends before it starts: %s\n", text.c_str());
        return false;
    }
    return true;
}

bool parseSet(const std::string& text, SetArg& s) {
    const auto f = split(text, '=');
    if (f.size() != 2) {
        std::fprintf(stderr, "sv1tool: --set wants PID=VALUE, got %s\n", text.c_str());
        return false;
    }
    if (!parseRange(f[0], 0, tul::kNumParams - 1, "pid", s.pid) || !parseFloat(f[1], s.value))
        return false;
    if (!std::isfinite(s.value)) {
        std::fprintf(stderr, "sv1tool: value is not finite: %s\n", text.c_str());
        return false;
    }
    return true;
}

bool parseProgram(const std::string& text, Options& o) {
    const auto f = split(text, ':');
    if (f.size() != 2) {
        std::fprintf(stderr, "sv1tool: --program wants SET:NUMBER, got %s\n", text.c_str());
        return false;
    }
    return parseRange(f[0], 0, 5, "factory set", o.programSet) &&
           parseRange(f[1], 0, tul::kNumPrograms - 1, "program", o.programNumber);
}

// 0 on success, else the exit status.
int parseOptions(const Args& args, Options& o) {
    bool haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "sv1tool: %s needs a value\n", a.c_str());
            return 2;
        }
        const std::string& v = args[++i];
        bool ok = true;
        if (a == "-o") {
            ok = !v.empty() && !haveOut;
            o.out = v;
            haveOut = true;
        } else if (a == "--seconds") {
            ok = parseSeconds(v, o.seconds) && o.seconds > 0.0;
        } else if (a == "--part") {
            ok = parseRange(v, 0, DSPKernel::kNumParts - 1, "part", o.part);
        } else if (a == "--rate") {
            ok = parseRange(v, kMinRate, kMaxRate, "rate", o.rate);
        } else if (a == "--note") {
            NoteArg n{};
            ok = parseNote(v, n);
            o.notes.push_back(n);
        } else if (a == "--set") {
            SetArg s{};
            ok = parseSet(v, s);
            o.sets.push_back(s);
        } else if (a == "--program") {
            ok = o.programSet < 0 && parseProgram(v, o);
        } else {
            std::fprintf(stderr, "sv1tool: unknown option %s\n", a.c_str());
            ok = false;
        }
        if (!ok)
            return 2;
    }
    if (!haveOut) {
        std::fprintf(stderr, "sv1tool: -o OUT.wav is required\n");
        return 2;
    }
    return 0;
}

// Note-ons and note-offs in time order (an off before an on at the same
// moment, so a note that ends where the next one starts is let go first).
struct Event {
    std::uint64_t frame; // in frames of the output rate
    bool on;
    int note;
    int velocity;
};

std::vector<Event> schedule(const Options& o) {
    std::vector<Event> events;
    for (const NoteArg& n : o.notes) {
        events.push_back({static_cast<std::uint64_t>(std::llround(n.start * o.rate)), true, n.note, n.velocity});
        events.push_back({static_cast<std::uint64_t>(std::llround(n.end * o.rate)), false, n.note, 0});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });
    return events;
}

// A stereo 32-bit float WAV written as the frames come, with the peak and
// RMS of each channel kept on the way.
class WavOut {
public:
    // Largest frame count whose data size fits the format's 32-bit fields.
    static constexpr std::uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 8;

    ~WavOut() {
        if (file_)
            std::fclose(file_);
    }

    bool open(const std::string& path, int rate, std::uint64_t frames) {
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_)
            return false;
        const auto dataBytes = static_cast<std::uint32_t>(frames * 8u);
        unsigned char h[44];
        unsigned char* p = h;
        const auto tag = [&p](const char* t) {
            for (int i = 0; i < 4; ++i)
                *p++ = static_cast<unsigned char>(t[i]);
        };
        const auto u32 = [&p](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                *p++ = static_cast<unsigned char>(v >> (8 * i));
        };
        const auto u16 = [&p](std::uint16_t v) {
            *p++ = static_cast<unsigned char>(v);
            *p++ = static_cast<unsigned char>(v >> 8);
        };
        tag("RIFF");
        u32(36 + dataBytes);
        tag("WAVE");
        tag("fmt ");
        u32(16);
        u16(3); // IEEE float
        u16(2);
        u32(static_cast<std::uint32_t>(rate));
        u32(static_cast<std::uint32_t>(rate) * 8u);
        u16(8);
        u16(32);
        tag("data");
        u32(dataBytes);
        ok_ = std::fwrite(h, 1, sizeof h, file_) == sizeof h;
        return ok_;
    }

    void write(const float* left, const float* right, int n) {
        unsigned char bytes[8 * 64];
        for (int i = 0; i < n; i += 64) {
            const int m = n - i < 64 ? n - i : 64;
            for (int k = 0; k < m; ++k) {
                const float s[2] = {left[i + k], right[i + k]};
                for (int c = 0; c < 2; ++c) {
                    stats_[c].add(s[c]);
                    std::uint32_t bits;
                    std::memcpy(&bits, &s[c], sizeof bits);
                    for (int b = 0; b < 4; ++b)
                        bytes[8 * k + 4 * c + b] = static_cast<unsigned char>(bits >> (8 * b));
                }
            }
            const auto size = static_cast<std::size_t>(8 * m);
            ok_ = ok_ && std::fwrite(bytes, 1, size, file_) == size;
        }
    }

    bool close() {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok_ && closed;
    }

    void printLevels() const {
        std::printf("left peak %.6f rms %.6f\n", stats_[0].peak, stats_[0].rms());
        std::printf("right peak %.6f rms %.6f\n", stats_[1].peak, stats_[1].rms());
    }

private:
    struct Stats {
        double peak = 0.0;
        double sum = 0.0;
        std::uint64_t count = 0;
        void add(float s) {
            const double a = std::fabs(static_cast<double>(s));
            peak = a > peak ? a : peak;
            sum += static_cast<double>(s) * s;
            ++count;
        }
        double rms() const { return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0; }
    };

    std::FILE* file_ = nullptr;
    bool ok_ = false;
    Stats stats_[2];
};

const Command kRender = {
    "render",
    "render -o OUT.wav [--seconds S] [--part N] [--note NOTE:VELOCITY:START:END]... [--set PID=VALUE]... "
    "[--rate HZ] [--program SET:NUMBER]",
    [](const Args& args) -> int {
        Options o;
        if (parseOptions(args, o) != 0)
            return usageError(kRender);

        const double wanted = std::round(o.seconds * o.rate);
        if (wanted < 1.0 || wanted > static_cast<double>(WavOut::kMaxFrames)) {
            std::fprintf(stderr, "sv1tool: %g s at %d Hz does not fit a WAV file\n", o.seconds, o.rate);
            return usageError(kRender);
        }
        const auto frames = static_cast<std::uint64_t>(wanted);

        sv1render::PartRender renderer(o.part);
        const std::uint8_t* image =
            o.programSet >= 0 ? renderer.kernel().synthData.getFactoryProgramData(o.programSet, o.programNumber, true)
                              : nullptr;
        renderer.pushRecords(image);
        for (const SetArg& s : o.sets)
            renderer.setEngineParam(s.pid, s.value);
        renderer.setOutputRate(o.rate);

        WavOut wav;
        if (!wav.open(o.out, o.rate, frames)) {
            std::fprintf(stderr, "sv1tool: cannot write %s\n", o.out.c_str());
            return 1;
        }
        const std::vector<Event> events = schedule(o);
        std::size_t next = 0;

        // Events go in between slices: host slices of at most 8 frames, as
        // the audio callback walks its block, or engine blocks of 16.
        const int slice = o.rate != sv1render::kEngineRate ? dsp::HostRateOutput::kMaxSliceFrames : DSPKernel::kBlock;
        float left[DSPKernel::kBlock];
        float right[DSPKernel::kBlock];
        for (std::uint64_t at = 0; at < frames; at += static_cast<std::uint64_t>(slice)) {
            for (; next < events.size() && events[next].frame <= at; ++next) {
                if (events[next].on)
                    renderer.noteOn(events[next].note, events[next].velocity);
                else
                    renderer.noteOff(events[next].note);
            }
            const int n = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(slice), frames - at));
            renderer.render(left, right, n);
            wav.write(left, right, n);
        }
        if (!wav.close()) {
            std::fprintf(stderr, "sv1tool: cannot write %s\n", o.out.c_str());
            return 1;
        }
        wav.printLevels();
        return 0;
    }};

const bool kRegistered = registerCommand(kRender);

} // namespace
} // namespace sv1tool
