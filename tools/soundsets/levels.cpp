/*
 * Renders one program of a sound set through a part renderer at 48 kHz and meters the result.
 * `measureProgram` loads the set's bytes into a fresh `PartRender`, pushes the program's records,
 * strikes the keys that `playedKeys` picks and renders in 8-frame slices, releasing the keys at
 * the hold time. `measureLevels` then takes the peak of every frame, and gates 50 ms windows of
 * mean power to find the sounding part, over which it reports RMS, DC offset and length.
 * `keepsRules` checks those figures in a fixed order and reports only the first rule broken.
 */
#include "levels.h"

#include "synth/synthdata.h"
#include "tools/render/partrender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace soundgen {

// Zero or negative input gives -999 rather than minus infinity, so silence reads as far below any
// target; 0.1 gives -20 dB.
double toDb(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : -999.0; }

// A chord is root, major third, fifth and octave: key 60 plays 60, 64, 67 and 72.
std::vector<int> playedKeys(const Play& play) {
    if (play.style == PlayStyle::Chord)
        return {play.key, play.key + 4, play.key + 7, play.key + 12};
    return {play.key};
}

Levels measureLevels(const std::vector<float>& left, const std::vector<float>& right, int rate) {
    Levels out;
    const std::size_t frames = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < frames; ++i) {
        // The first non-finite sample ends the measurement, leaving rms, dc and sounding at zero.
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
            out.finite = false;
            return out;
        }
        out.peak =
            std::max({out.peak, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
    }
    // Whole windows only.
    const auto window = static_cast<std::size_t>(std::lround(kWindowSeconds * rate));
    // A trailing part shorter than a window is left out: at 48 kHz a window is 2400 frames, so
    // 168000 frames give 70 windows.
    const std::size_t windows = window > 0 ? frames / window : 0;
    std::vector<double> power(windows, 0.0);
    for (std::size_t w = 0; w < windows; ++w) {
        double sum = 0.0;
        for (std::size_t i = w * window; i < (w + 1) * window; ++i)
            sum += static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i];
        power[w] = sum / (2.0 * static_cast<double>(window));
    }
    // -70 dB as power is 1e-7.
    const double silence = std::pow(10.0, kSilenceDb / 10.0);
    double audible = 0.0;
    std::size_t audibleWindows = 0;
    for (double p : power)
        if (p > silence) {
            audible += p;
            ++audibleWindows;
        }
    // With nothing above silence, rms stays 0, which `toDb` turns into -999, so `keepsRules`
    // reports the RMS as far from the target.
    if (audibleWindows == 0)
        return out;
    // The mean power of the audible windows, lowered by 10 dB (divided by ten): a mean of 0.01
    // gives a floor of 0.001. The loudest audible window is never below the mean, so at least one
    // window is counted.
    const double floor = audible / static_cast<double>(audibleWindows) * std::pow(10.0, -kSoundingRangeDb / 10.0);
    double powerSum = 0.0, sumLeft = 0.0, sumRight = 0.0;
    std::size_t counted = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        if (power[w] <= silence || power[w] < floor)
            continue;
        powerSum += power[w];
        for (std::size_t i = w * window; i < (w + 1) * window; ++i) {
            sumLeft += left[i];
            sumRight += right[i];
        }
        ++counted;
    }
    const double samples = static_cast<double>(counted * window);
    // Every window has the same length, so the mean of the window powers equals the mean square
    // over all counted samples.
    out.rms = std::sqrt(powerSum / static_cast<double>(counted));
    // `samples` counts the samples of one channel, so each sum becomes that channel's mean.
    out.dc = std::max(std::fabs(sumLeft), std::fabs(sumRight)) / samples;
    out.sounding = samples / rate;
    return out;
}

Levels measureProgram(const std::uint8_t* setBytes, std::size_t size, int program, const Play& play, double holdSeconds,
                      double renderSeconds) {
    // An out-of-range program is reported as not finite, so `keepsRules` flags it.
    if (program < 0 || program >= tul::kNumPrograms) {
        Levels none;
        none.finite = false;
        return none;
    }
    sv1render::PartRender r;
    r.loadSoundSet(setBytes, size);
    r.pushRecords(r.kernel().synthData.programs[program]);
    r.setOutputRate(kLevelRate);

    const auto frames = static_cast<std::size_t>(std::lround(renderSeconds * kLevelRate));
    const auto release = static_cast<std::size_t>(std::lround(holdSeconds * kLevelRate));
    std::vector<float> left(frames), right(frames);
    const std::vector<int> keys = playedKeys(play);
    for (int key : keys)
        r.noteOn(key, kPlayVelocity);
    // Slices of 8 frames, as the audio callback walks its block.
    constexpr std::size_t kSlice = 8;
    bool released = false;
    for (std::size_t at = 0; at < frames; at += kSlice) {
        // The release is checked only at slice starts; 2.5 s is 120000 frames, a multiple of 8, so
        // the default release lands exactly.
        if (!released && at >= release) {
            for (int key : keys)
                r.noteOff(key);
            released = true;
        }
        // The last slice may be shorter than 8 frames.
        const int n = static_cast<int>(std::min(kSlice, frames - at));
        r.render(left.data() + at, right.data() + at, n);
    }
    return measureLevels(left, right, kLevelRate);
}

double rmsTolerance(const Play& play) {
    return play.style == PlayStyle::Background ? kBackgroundToleranceDb : kRmsToleranceDb;
}

bool keepsRules(const Levels& levels, const Play& play, std::string* why) {
    char text[160];
    text[0] = 0;
    const double offset = toDb(levels.rms) - kTargetRmsDb;
    // Only the first failing check is written, in the order: finite, peak, RMS, DC.
    if (!levels.finite)
        std::snprintf(text, sizeof text, "output not finite");
    else if (toDb(levels.peak) > kPeakCeilingDb)
        std::snprintf(text, sizeof text, "peak %.2f dBFS above %.1f dBFS", toDb(levels.peak), kPeakCeilingDb);
    else if (std::fabs(offset) > rmsTolerance(play))
        std::snprintf(text, sizeof text, "RMS %.2f dBFS, %+.2f dB from the target", toDb(levels.rms), offset);
    else if (levels.dc > kMaxDcOffset)
        std::snprintf(text, sizeof text, "DC offset %.4f of full scale", levels.dc);
    if (why != nullptr)
        *why = text;
    return text[0] == 0;
}

} // namespace soundgen
