// sv1presetlevels SOURCEDIR [BANK [PRESET]]: the level report of the
// built-in presets while they are tuned. Each preset is built from its
// source, loaded into a processor as the browser loads it and played as its
// source says (a four-note chord or a single note at velocity 100, held
// 2.5 s and heard to 3.5 s) at 48 kHz; the report gives the peak (of that
// and of a chord on C3, which must not clip either), the RMS of the
// sounding part and how far each lies from the library's rules, and, where
// they are not kept, the SoundVolume that would keep them.
//
// The processor runs with HOME pointed at a fresh temporary folder, so the
// report never touches the user's own settings or presets.
#include "presetgen.h"

#include "plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace presetgen;

constexpr double kRate = 48000.0;
constexpr int kBlock = 480;
constexpr double kHoldSeconds = 2.5;
constexpr double kRenderSeconds = 3.5;
constexpr int kVelocity = 100;
constexpr double kTargetRmsDb = -18.0;
constexpr double kRmsToleranceDb = 4.0;
constexpr double kPeakCeilingDb = -1.0;
constexpr double kPeakMarginDb = 3.0; // what a suggested volume leaves below the ceiling
// The sounding part, gated as loudness meters gate: of the 50 ms windows
// above -70 dBFS, those no more than 10 dB below their mean power.
constexpr double kWindowSeconds = 0.05;
constexpr double kSilenceDb = -70.0;
constexpr double kRangeDb = 10.0;

double toDb(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -200.0; }

struct Levels {
    bool finite = true;
    double peak = 0.0;
    double rms = 0.0;
};

Levels measure(const std::vector<float>& left, const std::vector<float>& right) {
    Levels l;
    const std::size_t window = static_cast<std::size_t>(kWindowSeconds * kRate);
    std::vector<double> powers;
    for (std::size_t start = 0; start + window <= left.size(); start += window) {
        double sum = 0.0;
        for (std::size_t i = start; i < start + window; ++i) {
            l.finite = l.finite && std::isfinite(left[i]) && std::isfinite(right[i]);
            l.peak = std::max({l.peak, static_cast<double>(std::fabs(left[i])), static_cast<double>(std::fabs(right[i]))});
            sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
        }
        const double power = sum / (2.0 * static_cast<double>(window));
        if (10.0 * std::log10(power + 1e-30) > kSilenceDb)
            powers.push_back(power);
    }
    if (powers.empty())
        return l;
    double mean = 0.0;
    for (double p : powers)
        mean += p;
    mean /= static_cast<double>(powers.size());
    double gated = 0.0;
    int n = 0;
    for (double p : powers)
        if (10.0 * std::log10(p) >= 10.0 * std::log10(mean) - kRangeDb) {
            gated += p;
            ++n;
        }
    l.rms = std::sqrt(gated / n);
    return l;
}

Levels playOnce(PluginProcessor& p, const Play& how) {
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    std::vector<float> left, right;
    const int keys[4] = {how.key, how.key + 4, how.key + 7, how.key + 12};
    const int numKeys = how.chord ? 4 : 1;
    const int total = static_cast<int>(kRenderSeconds * kRate);
    const int release = static_cast<int>(kHoldSeconds * kRate);
    // A few blocks first: the load's values reach the engine.
    for (int i = 0; i < 4; ++i) {
        midi.clear();
        p.processBlock(buffer, midi);
    }
    for (int done = 0; done < total; done += kBlock) {
        midi.clear();
        for (int k = 0; k < numKeys; ++k) {
            if (done == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, keys[k], static_cast<juce::uint8>(kVelocity)), 0);
            if (release >= done && release < done + kBlock)
                midi.addEvent(juce::MidiMessage::noteOff(1, keys[k]), release - done);
        }
        p.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
        right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + kBlock);
    }
    return measure(left, right);
}

// The voices start at random phases and some sounds hold noise or random
// modulation: the figures are those of several renderings, the largest
// peak and the mean power.
constexpr int kTrials = 3;

Levels play(PluginProcessor& p, const Play& how) {
    Levels all;
    double power = 0.0;
    for (int t = 0; t < kTrials; ++t) {
        const Levels l = playOnce(p, how);
        all.finite = all.finite && l.finite;
        all.peak = std::max(all.peak, l.peak);
        power += l.rms * l.rms / kTrials;
    }
    all.rms = std::sqrt(power);
    return all;
}

constexpr int kSoundVolume = 180;

int soundVolumeStep(float value) { return static_cast<int>(value * 128.0f); }

// The SoundVolume step (shown 0-127) that brings the preset's RMS nearest
// the target: the level grows with the step, so a bisection finds it.
int suggestSoundVolume(PluginProcessor& p, const Bank& bank, const Preset& preset) {
    // Too loud: the RMS above the target, or the peak without a margin
    // below the ceiling for the voices' random phases.
    const auto tooLoud = [&](int step) {
        Preset trial = preset;
        trial.sound[kSoundVolume] = static_cast<float>(step) / 128.0f;
        juce::MemoryBlock blob;
        writeBlob(bank, trial, blob);
        p.presetManager.loadFromMemory(blob, bank.name, trial.name);
        const Levels l = play(p, trial.play);
        const double chordPeak = trial.play.chord ? l.peak : play(p, Play{true, 60}).peak;
        return toDb(l.rms) > kTargetRmsDb || toDb(std::max(l.peak, chordPeak)) > kPeakCeilingDb - kPeakMarginDb;
    };
    int lo = 10, hi = 127;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (tooLoud(mid) ? hi : lo) = mid;
    }
    return lo;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: sv1presetlevels SOURCEDIR [BANK [PRESET]]\n");
        return 2;
    }
    const int onlyBank = argc > 2 ? std::atoi(argv[2]) : -1;
    const int onlyPreset = argc > 3 ? std::atoi(argv[3]) : -1;

    char home[] = "/tmp/sv1-presetlevels-XXXXXX";
    if (mkdtemp(home) == nullptr || setenv("HOME", home, 1) != 0) {
        std::fprintf(stderr, "sv1presetlevels: no temporary HOME\n");
        return 1;
    }
    int outside = 0;
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        auto processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay(kRate, kBlock);
        try {
            for (int b = 0; b < kNumBanks; ++b) {
                if (onlyBank >= 0 && onlyBank != kFirstBank + b)
                    continue;
                const Bank bank = readBank(argv[1], b);
                std::printf("%s\n", bank.name.c_str());
                for (std::size_t i = 0; i < bank.presets.size(); ++i) {
                    if (onlyPreset >= 0 && onlyPreset != static_cast<int>(i))
                        continue;
                    const Preset& preset = bank.presets[i];
                    juce::MemoryBlock blob;
                    writeBlob(bank, preset, blob);
                    processor->presetManager.loadFromMemory(blob, bank.name, preset.name);
                    const Levels l = play(*processor, preset.play);
                    // Whatever it is meant for, a chord must not clip either.
                    const double chordPeak = preset.play.chord ? l.peak : play(*processor, Play{true, 60}).peak;
                    const double peak = toDb(std::max(l.peak, chordPeak)), rms = toDb(l.rms);
                    const bool bad = !l.finite || peak > kPeakCeilingDb || std::fabs(rms - kTargetRmsDb) > kRmsToleranceDb;
                    outside += bad;
                    std::printf("  %2zu %-34s %-5s %3d  peak %6.1f dB  rms %6.1f dB  (%+5.1f)%s", i,
                                preset.name.c_str(), preset.play.chord ? "chord" : "note", preset.play.key, peak, rms,
                                rms - kTargetRmsDb, bad ? "  <--" : "");
                    if (std::fabs(rms - kTargetRmsDb) > 1.0 || peak > kPeakCeilingDb - kPeakMarginDb)
                        std::printf("  SoundVolume %d -> %d", soundVolumeStep(preset.sound[kSoundVolume]),
                                    suggestSoundVolume(*processor, bank, preset));
                    std::printf("\n");
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sv1presetlevels: %s\n", e.what());
            return 1;
        }
    }
    juce::File(home).deleteRecursively();
    std::printf("%d outside the rules (peak above %.0f dB, RMS beyond %.0f +- %.0f dB)\n", outside, kPeakCeilingDb,
                kTargetRmsDb, kRmsToleranceDb);
    return 0;
}
