// sv1soundlevels [--factory] [-j N] [--trials N] [--hold S] [--seconds S] [--presets DIR] SOURCEDIR [SET[:PROGRAM]]...
//
// Plays every program of the sets named (all by default) as its source says
// it is meant to be played and prints its levels at 48 kHz: peak, RMS of the
// sounding part and its distance from the library's target, DC offset, and
// the first level rule it breaks; then, per set, the worst peak, the RMS
// spread and the worst DC offset. Sets 0-5 are the factory sound sets,
// rendered as the processor renders a part; sets 6-8 are the built-in preset
// banks (where the plug-in is built), each preset loaded into a processor as
// the browser loads it and played through it, with HOME pointed at a fresh
// temporary folder so that nothing of the user's is touched. The sets are
// built from the sources in SOURCEDIR (the banks' from DIR, by default
// SOURCEDIR/../presets), so a change to a source can be heard before the
// files are regenerated; --factory measures the sets and banks compiled
// into the plug-in instead. A note's timing and some start phases are drawn
// at random, so --trials plays each program N times and keeps the extremes
// (highest peak and DC, the RMS furthest from the target). --hold and
// --seconds change the excerpt (for checking that a held sound stays within
// its figures). Exit status 1 when a program breaks a rule, 2 on bad
// arguments.
#include "levels.h"
#include "soundgen.h"

#include "synth/factorydata.h"

#if SV1_LEVELS_OF_BANKS
#include "tools/presets/presetgen.h"

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <filesystem>
#include <memory>
#endif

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

#if SV1_LEVELS_OF_BANKS
constexpr int kNumSets = 9;
#else
constexpr int kNumSets = 6;
#endif
constexpr int kFirstBank = 6;

struct Job {
    int set;
    int program;
    Play play;
    std::string name;
    std::vector<std::uint8_t> state; // a preset's stored state (sets 6-8)
    Levels levels;
    std::string error; // why it could not be measured
};

// The extremes of several playings: the highest peak and DC offset, the
// RMS furthest from the target.
void keepExtremes(Levels& kept, const Levels& l) {
    const auto offset = [](const Levels& x) { return std::fabs(toDb(x.rms) - kTargetRmsDb); };
    kept.finite = kept.finite && l.finite;
    kept.peak = std::max(kept.peak, l.peak);
    kept.dc = std::max(kept.dc, l.dc);
    if (offset(l) > offset(kept)) {
        kept.rms = l.rms;
        kept.sounding = l.sounding;
    }
}

const char* styleName(PlayStyle s) {
    switch (s) {
    case PlayStyle::Chord: return "chord";
    case PlayStyle::Note: return "note";
    case PlayStyle::Background: return "backgr";
    }
    return "?";
}

int usage() {
    std::fprintf(stderr,
                 "usage: sv1soundlevels [--factory] [-j N] [--trials N] [--hold S] [--seconds S] [--presets DIR] "
                 "SOURCEDIR [SET[:PROGRAM]]...\n(sets 0-5%s)\n",
                 kNumSets > 6 ? ", banks 6-8" : "; this build measures no preset banks");
    return 2;
}

bool parseNumber(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == 0 && out >= lo && out <= hi;
}

#if SV1_LEVELS_OF_BANKS
// The processors keep their settings in HOME: a fresh one, removed with
// everything in it at the end.
struct TemporaryHome {
    char path[32] = "/tmp/sv1-soundlevels-XXXXXX";
    bool made = false;
    bool make() {
        made = mkdtemp(path) != nullptr;
        return made && setenv("HOME", path, 1) == 0;
    }
    ~TemporaryHome() {
        if (made)
            std::filesystem::remove_all(path);
    }
};

// The presets of the banks wanted, from their sources or as the plug-in
// embeds them; every stored state is the one the generator writes.
void addBankJobs(const std::string& dir, bool factory, const std::vector<std::pair<int, int>>& wanted,
                 PluginProcessor& embedded, std::vector<Job>& jobs) {
    for (int b = 0; b < presetgen::kNumBanks; ++b) {
        const int set = kFirstBank + b;
        const bool needed = std::any_of(wanted.begin(), wanted.end(), [set](const auto& w) { return w.first == set; });
        if (!needed)
            continue;
        const presetgen::Bank bank = presetgen::readBank(dir, b);
        for (std::size_t i = 0; i < bank.presets.size(); ++i) {
            const int p = static_cast<int>(i);
            if (std::none_of(wanted.begin(), wanted.end(),
                             [&](const auto& w) { return w.first == set && (w.second < 0 || w.second == p); }))
                continue;
            const presetgen::Preset& preset = bank.presets[i];
            Job job{set, p, preset.play, preset.name, {}, {}, {}};
            if (factory) {
                const auto& stored = embedded.presetManager.factoryBanks[static_cast<std::size_t>(b)].presets[i];
                const auto* bytes = static_cast<const std::uint8_t*>(stored.data);
                job.state.assign(bytes, bytes + stored.size);
            } else {
                juce::MemoryBlock blob;
                presetgen::writeBlob(bank, preset, blob);
                const auto* bytes = static_cast<const std::uint8_t*>(blob.getData());
                job.state.assign(bytes, bytes + blob.getSize());
            }
            jobs.push_back(std::move(job));
        }
    }
}
#endif

} // namespace

int main(int argc, char** argv) {
    bool factory = false;
    int threads = 3;
    int trials = 1;
    double hold = kHoldSeconds, seconds = kRenderSeconds;
    std::string dir, presetDir;
    std::vector<std::pair<int, int>> wanted; // set, program (-1: all)
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        double v = 0.0;
        if (a == "--factory") {
            factory = true;
        } else if (a == "--presets" && i + 1 < argc) {
            presetDir = argv[++i];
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
            if (n < 1 || n > 2 || !whole || set < 0 || set >= kNumSets || (n == 2 && (program < 0 || program > 63)))
                return usage();
            wanted.emplace_back(set, n == 2 ? program : -1);
        }
    }
    if (dir.empty() || seconds < hold)
        return usage();
    if (presetDir.empty())
        presetDir = dir + "/../presets";
    if (wanted.empty())
        for (int s = 0; s < kNumSets; ++s)
            wanted.emplace_back(s, -1);
    const bool banksWanted =
        std::any_of(wanted.begin(), wanted.end(), [](const auto& w) { return w.first >= kFirstBank; });

#if SV1_LEVELS_OF_BANKS
    TemporaryHome home;
    if (banksWanted && !home.make()) {
        std::fprintf(stderr, "sv1soundlevels: no temporary HOME\n");
        return 1;
    }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    // One processor for each thread, made here on the message thread.
    std::vector<std::unique_ptr<PluginProcessor>> processors;
    if (banksWanted) {
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        for (int t = 0; t < threads; ++t) {
            processors.push_back(std::make_unique<PluginProcessor>());
            presetgen::prepareForLevels(*processors.back());
        }
    }
#else
    (void)banksWanted;
#endif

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
                        jobs.push_back({s, p, set.programPlays[p], set.programNames[p], {}, {}, {}});
                        break;
                    }
        }
#if SV1_LEVELS_OF_BANKS
        if (banksWanted)
            addBankJobs(presetDir, factory, wanted, *processors.front(), jobs);
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sv1soundlevels: %s\n", e.what());
        return 1;
    }

    // A bank's preset: its stored state loaded into the thread's processor
    // as the browser loads it, and played through it.
    const auto playPreset = [&](const Job& job, int t) -> Levels {
#if SV1_LEVELS_OF_BANKS
        PluginProcessor& p = *processors[static_cast<std::size_t>(t)];
        juce::MemoryBlock state(job.state.data(), job.state.size());
        p.presetManager.loadFromMemory(state, presetgen::kBankNames[job.set - kFirstBank], job.name);
        return presetgen::playPreset(p, job.play, hold, seconds);
#else
        (void)t;
        throw Error("no preset bank in this build: " + job.name);
#endif
    };

    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (std::size_t j = next++; j < jobs.size(); j = next++) {
                Job& job = jobs[j];
                try {
                    for (int trial = 0; trial < trials; ++trial) {
                        const Levels l = job.set >= kFirstBank
                                             ? playPreset(job, t)
                                             : measureProgram(bytes[job.set].data(), bytes[job.set].size(), job.program,
                                                              job.play, hold, seconds);
                        if (trial == 0)
                            job.levels = l;
                        else
                            keepExtremes(job.levels, l);
                    }
                } catch (const std::exception& e) {
                    job.error = e.what();
                }
            }
        });
    for (std::thread& t : pool)
        t.join();

    std::printf("target RMS %.1f dBFS (+-%.0f dB, background +-%.0f dB), peaks <= %.1f dBFS, DC <= %.3f; "
                "held %.2f s of %.2f s at %d Hz\n",
                kTargetRmsDb, kRmsToleranceDb, kBackgroundToleranceDb, kPeakCeilingDb, kMaxDcOffset, hold, seconds,
                kLevelRate);
    std::printf("%-6s %-22s %-10s %9s %9s %7s %8s %6s  %s\n", "prog", "name", "play", "peak dB", "rms dB", "offset",
                "dc", "sound", "rule broken");
    int broken = 0;
    for (int s = 0; s < kNumSets; ++s) {
        std::vector<double> rmsDb;
        double worstPeak = -999.0, worstDc = 0.0;
        int setBroken = 0;
        for (const Job& j : jobs) {
            if (j.set != s)
                continue;
            std::string why = j.error;
            const bool ok = why.empty() && keepsRules(j.levels, j.play, &why);
            setBroken += ok ? 0 : 1;
            char play[16];
            std::snprintf(play, sizeof play, "%s %d", styleName(j.play.style), j.play.key);
            std::printf("%d:%-4d %-22s %-10s %9.2f %9.2f %+7.2f %8.4f %6.2f  %s\n", j.set, j.program, j.name.c_str(),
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
