// sv1soundlevels [--factory] [-j N] [--trials N] [--hold S] [--seconds S] SOURCEDIR [SET[:PROGRAM]]...
//
// Plays every program of the sets named (all six by default) as its source
// says it is meant to be played and prints its levels at 48 kHz: peak, RMS
// of the sounding part and its distance from the library's target, DC
// offset, and the first level rule it breaks; then, per set, the worst peak,
// the RMS spread and the worst DC offset. The sets are built from the
// sources in SOURCEDIR, so a change to a source can be heard before the
// files are regenerated; --factory measures the sets compiled into the
// plug-in instead. A note's timing and some start phases are drawn at
// random, so --trials plays each program N times and keeps the extremes
// (highest peak and DC, the RMS furthest from the target). --hold and
// --seconds change the excerpt (for checking that a held sound stays within
// its figures). Exit status 1 when a program breaks a rule, 2 on bad
// arguments.
#include "levels.h"
#include "soundgen.h"

#include "synth/factorydata.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace soundgen;

struct Job {
    int set;
    int program;
    Play play;
    std::string name;
    Levels levels;
};

const char* styleName(PlayStyle s) {
    switch (s) {
    case PlayStyle::Chord:
        return "chord";
    case PlayStyle::Note:
        return "note";
    case PlayStyle::Background:
        return "backgr";
    }
    return "?";
}

int usage() {
    std::fprintf(stderr,
                 "usage: sv1soundlevels [--factory] [-j N] [--trials N] [--hold S] [--seconds S] SOURCEDIR "
                 "[SET[:PROGRAM]]...\n");
    return 2;
}

bool parseNumber(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0 && out >= lo && out <= hi;
}

} // namespace

int main(int argc, char** argv) {
    bool factory = false;
    int threads = 3;
    int trials = 1;
    double hold = kHoldSeconds, seconds = kRenderSeconds;
    std::string dir;
    std::vector<std::pair<int, int>> wanted; // set, program (-1: all)
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double v = 0.0;
        if (a == "--factory") {
            factory = true;
        } else if ((a == "-j" || a == "--trials" || a == "--hold" || a == "--seconds") && i + 1 < argc) {
            const bool count = a == "-j" || a == "--trials";
            if (!parseNumber(argv[++i], count ? 1 : 0.01, count ? 64 : 600, v) || (count && v != static_cast<int>(v)))
                return usage();
            if (a == "-j")
                threads = static_cast<int>(v);
            if (a == "--trials")
                trials = static_cast<int>(v);
            if (a == "--hold")
                hold = v;
            if (a == "--seconds")
                seconds = v;
        } else if (dir.empty() && !a.empty() && a[0] != '-') {
            dir = a;
        } else {
            int set = -1, program = -1;
            char extra = 0;
            const int n = std::sscanf(a.c_str(), "%d:%d%c", &set, &program, &extra);
            const bool whole = n == 2 || a.find_first_not_of("0123456789") == std::string::npos;
            if (n < 1 || n > 2 || !whole || set < 0 || set > 5 || (n == 2 && (program < 0 || program > 63)))
                return usage();
            wanted.emplace_back(set, n == 2 ? program : -1);
        }
    }
    if (dir.empty() || seconds < hold)
        return usage();
    if (wanted.empty())
        for (int s = 0; s < 6; ++s)
            wanted.emplace_back(s, -1);

    std::vector<Job> jobs;
    std::vector<std::uint8_t> bytes[6];
    try {
        for (int s = 0; s < 6; ++s) {
            const bool needed = std::any_of(wanted.begin(), wanted.end(), [s](const auto& w) { return w.first == s; });
            if (!needed)
                continue;
            const SoundSet set = buildSet(readSource(dir, s));
            if (factory)
                bytes[s].assign(tul::FactorySyx[s], tul::FactorySyx[s] + tul::FactorySyxSize[s]);
            else
                bytes[s] = assembleSet(set);
            for (int p = 0; p < 64; ++p)
                for (const auto& w : wanted)
                    if (w.first == s && (w.second < 0 || w.second == p)) {
                        jobs.push_back({s, p, set.programPlays[p], set.programNames[p], {}});
                        break;
                    }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sv1soundlevels: %s\n", e.what());
        return 1;
    }

    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++) {
                Job& job = jobs[j];
                for (int t = 0; t < trials; ++t) {
                    const Levels l = measureProgram(bytes[job.set].data(), bytes[job.set].size(), job.program,
                                                    job.play, hold, seconds);
                    const auto offset = [](const Levels& x) { return std::fabs(toDb(x.rms) - kTargetRmsDb); };
                    if (t == 0) {
                        job.levels = l;
                        continue;
                    }
                    job.levels.finite = job.levels.finite && l.finite;
                    job.levels.peak = std::max(job.levels.peak, l.peak);
                    job.levels.dc = std::max(job.levels.dc, l.dc);
                    if (offset(l) > offset(job.levels)) {
                        job.levels.rms = l.rms;
                        job.levels.sounding = l.sounding;
                    }
                }
            }
        });
    for (std::thread& t : pool)
        t.join();

    std::printf("target RMS %.1f dBFS (+-%.0f dB, background +-%.0f dB), peaks <= %.1f dBFS, DC <= %.3f; "
                "held %.2f s of %.2f s at %d Hz\n",
                kTargetRmsDb, kRmsToleranceDb, kBackgroundToleranceDb, kPeakCeilingDb, kMaxDcOffset, hold, seconds,
                kLevelRate);
    std::printf("%-6s %-16s %-10s %9s %9s %7s %8s %6s  %s\n", "prog", "name", "play", "peak dB", "rms dB", "offset",
                "dc", "sound", "rule broken");
    int broken = 0;
    for (int s = 0; s < 6; ++s) {
        std::vector<double> rmsDb;
        double worstPeak = -999.0, worstDc = 0.0;
        int setBroken = 0;
        for (const Job& j : jobs) {
            if (j.set != s)
                continue;
            std::string why;
            const bool ok = keepsRules(j.levels, j.play, &why);
            setBroken += ok ? 0 : 1;
            char play[16];
            std::snprintf(play, sizeof play, "%s %d", styleName(j.play.style), j.play.key);
            std::printf("%d:%-4d %-16s %-10s %9.2f %9.2f %+7.2f %8.4f %6.2f  %s\n", j.set, j.program, j.name.c_str(),
                        play, toDb(j.levels.peak), toDb(j.levels.rms), toDb(j.levels.rms) - kTargetRmsDb, j.levels.dc,
                        j.levels.sounding, why.c_str());
            rmsDb.push_back(toDb(j.levels.rms));
            worstPeak = std::max(worstPeak, toDb(j.levels.peak));
            worstDc = std::max(worstDc, j.levels.dc);
        }
        if (rmsDb.empty())
            continue;
        std::sort(rmsDb.begin(), rmsDb.end());
        std::printf("set %d: %zu programs, worst peak %.2f dBFS, RMS %.2f .. %.2f dBFS (median %.2f, spread %.2f dB), "
                    "worst DC %.4f, %d breaking a rule\n",
                    s, rmsDb.size(), worstPeak, rmsDb.front(), rmsDb.back(), rmsDb[rmsDb.size() / 2],
                    rmsDb.back() - rmsDb.front(), worstDc, setBroken);
        broken += setBroken;
    }
    return broken > 0 ? 1 : 0;
}
