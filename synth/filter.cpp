/*
 * Turns a pitch and resonance into the ladder's coefficients and runs the filter. settingsFor
 * derives the stage gains and reciprocals from a four-value key. setMidiPitchAndNormReso installs
 * them in the ladder, reusing the settings in force or those made ahead when the key matches.
 * getLogResponseCurve draws the analogue response from wc and feedbackCopy, which that setter
 * keeps in step with the ladder. SynthVoice::updateFilter gathers cutoff and resonance from
 * parameters, modulation and calibration, maps them per hardware revision and feeds the smoothers.
 */
#include "synth/filter.h"

#include "engine/timbre.h"
#include "synth/dsp.h"
#include "synth/dsptables.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsp {

SV1Filter::Settings SV1Filter::settingsFor(const SettingsKey& key) {
    const float pitch = key.values[0];
    const float reso = key.values[1];
    const float spread = key.values[2];
    const float fs = key.values[3];
    Settings s;
    s.key = key;
    const PitchOctave po = pitchOctave(pitch);
    s.wc = po.octave * 44100.0f / (po.q * fs);

    // Prewarp: g = tan-like expansion of pi x u, scaled back (for cutoffs in
    // use this is pi x wc).
    const float u = s.wc / (2.0f * fs);
    const float u2 = u * u;
    // The polynomial is summed in float and promoted; t itself is in double, so only g is rounded
    // back to float.
    const double t = (3.14159265358979323846 + static_cast<double>((10.108047f + 55.787388f * u2) * u2)) * u;
    const float g = static_cast<float>(t * 2.0 * fs);

    // The gains alternate over the four stages (a, b, a, b). With spread 0.27, ga is 0.865 g and
    // gb is 1.135 g.
    s.ga = g * (1.0f - spread / 2.0f);
    s.gb = g * (1.0f + spread / 2.0f);
    s.ra = rcpNewton(1.0f + s.ga);
    s.rb = rcpNewton(1.0f + s.gb);
    s.Ga = s.ga * s.ra;
    s.Gb = s.gb * s.rb;
    s.K = s.Ga * s.Gb;
    s.k = 5.0f * reso;
    // K squared is the gain product of all four stages, so rDen divides out the loop gain k K^2
    // from the loop input that tick forms.
    s.rDen = rcpNewton(s.K * s.K * s.k + 1.0f);
    return s;
}

void SV1Filter::setMidiPitchAndNormReso(float pitch, float reso) {
    const SettingsKey key = keyFor(pitch, reso);
    // An unchanged key returns before any copy, so a call every block with the same values costs
    // only the comparison.
    if (made && made->key == key)
        return;
    const Settings s = ahead && ahead->key == key ? *ahead : settingsFor(key);
    made = s;
    wc = s.wc;
    LadderChipFilter& l = ladder;
    l.ga = s.ga;
    l.gb = s.gb;
    l.ra = s.ra;
    l.rb = s.rb;
    l.Ga = s.Ga;
    l.Gb = s.Gb;
    l.K = s.K;
    l.k = s.k;
    l.rDen = s.rDen;
    // Kept beside the ladder's k for getLogResponseCurve.
    feedbackCopy = s.k;
}

void SV1Filter::prepareMidiPitchAndNormReso(float pitch, float reso) {
    const SettingsKey key = keyFor(pitch, reso);
    if (!(made && made->key == key) && !(ahead && ahead->key == key))
        ahead = settingsFor(key);
}

void SV1Filter::calc16(float* in, float* out) {
    if (!in)
        return;
    if (!out)
        out = in;
    // The gain is fixed for the block from the current k and c. For example, reso 0.5 (k 2.5) with
    // c 0.69 gives 2.725.
    const float gain = 1.0f + ladder.k * ladder.c;
    for (int i = 0; i < 16; ++i)
        out[i] = ladder.tick(in[i]) * gain;
}

void SV1Filter::getLogResponseCurve(float* out, int n, float f0, float f1) {
    if (!out || n <= 0)
        return;
    const float fs = static_cast<float>(dsp_sample_rate.load(std::memory_order_relaxed));
    // The negated comparisons also reject NaN frequencies and a NaN rate.
    if (!(f0 > 0.0f) || !(f1 > 0.0f) || !std::isfinite(f0) || !std::isfinite(f1) || !(fs > 0.0f)) {
        // No meaningful frequency axis: a flat line.
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        return;
    }
    // Each point's frequency is the previous one times ratio. With n 3 from 20 to 2000 Hz, ratio
    // is 10: 20, 200, 2000 Hz.
    const float ratio = n > 1 ? std::pow(f1 / f0, 1.0f / static_cast<float>(n - 1)) : 1.0f;
    // r is the resonance again (k over the feedback scale, which init sets to 5). A zero scale
    // gives the curve without feedback.
    const double r = ladder.feedbackScale != 0.0f ? static_cast<double>(feedbackCopy) / ladder.feedbackScale : 0.0;
    const double w = wc;
    const double w4 = w * w * w * w;
    float x = f0 / fs;
    for (int i = 0; i < n; ++i) {
        // D = (wc + jx)^4 + 4 wc^4 r, H = wc^4 / D.
        const double xr = x;
        const double sr = w * w - xr * xr; // (wc + jx)^2
        const double si = 2.0 * w * xr;
        const double dr = sr * sr - si * si + 4.0 * w4 * r;
        const double di = 2.0 * sr * si;
        double mag2;
        // D vanishes at an undamped pole. With r 1 and x equal to wc, (wc + j wc)^2 is 2j wc^2,
        // and its square -4 wc^4 cancels the feedback term.
        if (dr == 0.0 && di == 0.0) {
            mag2 = 1.0e30; // the undamped peak, shown as +300 dB (the curve is kept within +-300 dB)
        } else {
            // Both parts scaled by a power of two to stay in range.
            const int e = std::max(std::ilogb(dr == 0.0 ? di : dr), std::ilogb(di == 0.0 ? dr : di));
            const double sdr = std::scalbn(dr, -e);
            const double sdi = std::scalbn(di, -e);
            const double sn = std::scalbn(w4, -e);
            // Scaling w4 and both parts of D by 2^-e leaves the ratio unchanged while keeping the
            // squares in range. The floor 1e-30 is -300 dB.
            mag2 = std::max((sn * sn) / (sdr * sdr + sdi * sdi), 1.0e-30);
        }
        out[i] = static_cast<float>(10.0 * std::log10(mag2));
        x *= ratio;
    }
}

} // namespace dsp

namespace tul {

void SynthVoice::updateFilter() {
    const auto param = [this](int p) { return timbre ? timbre->getParam(p) : 0.0f; };
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;

    filterBypass = param(pid::FilterBypass) > 0.1f;
    // Each call restarts the 500-sample ramp from the current value.
    cutoffRamp.rampTo(param(pid::FilterFreq));

    float depth = 2.0f * (param(pid::FilterEnvAmnt) - 0.5f + (param(pid::FilterEnvVelAmnt) - 0.5f) * velocitySquared);
    // A NaN depth fails both tests and becomes -1. An envelope amount of 1 with a velocity amount
    // of 0.5 gives depth 1.
    depth = depth > -1.0f ? (depth < 1.0f ? depth : 1.0f) : -1.0f;
    // Source 6 is (note - 60) / 128.
    const float keyTrack = (param(pid::FilterKeytrkAmnt) * 2.0f - 1.0f) * pool.sources[kSrcKeyTrack];

    // Summed in extended precision, rounded once.
    long double sum = static_cast<long double>(cutoffRamp.current) + keyTrack;
    sum += pool.slots[kSlotCutoff1].value;
    sum += pool.slots[kSlotCutoff2].value;
    sum += pool.filterEnv.value * depth;
    const float x = static_cast<float>(sum);

    // Each voice card has its own calibration pair; parts shift the pairing.
    const int part = st ? st->partNumber : 0;
    // Voice 6 in part 3 uses calibration slot 1.
    const int slot = static_cast<int>((static_cast<unsigned>(pool.voiceIndex) + static_cast<unsigned>(part)) % 8u);
    const float cutCal = param(pid::CutoffCalib1 + slot);
    const float resCal = param(pid::ResoCalib1 + slot);

    // A calibration of 0.5 adds nothing; 0 and 1 shift by -0.1 and +0.1 before the clamp to 0..1.
    const float cutoff = clamp01(x + cutCal * 0.2f - 0.1f);
    float resonance = clamp01(param(pid::FilterReso) - 0.1f + pool.slots[kSlotResonance].value + resCal * 0.2f);

    float pitch;
    float mapped;
    dsp::LadderChipFilter& l = filter.ladder;
    // Any other revision leaves drive, c and spread as they were and passes cutoff (still 0 to 1)
    // and resonance through unmapped.
    switch (paramInt(param(pid::SV1Revision))) {
    case 0: // "A"
        l.drive = 0.23f;
        l.c = 0.69f;
        l.spread = 0.27f;
        pitch = dsp::filterPitchOfCutoff(cutoff);
        mapped = dsp::mappedResonance(resonance, 0);
        break;
    case 1: // "B"
        l.drive = 0.23f;
        l.c = 0.24f;
        l.spread = 0.27f;
        pitch = dsp::filterPitchOfCutoff(cutoff);
        mapped = dsp::mappedResonance(resonance, 1);
        break;
    default:
        pitch = cutoff;
        mapped = resonance;
        break;
    }

    if (firstBlock) {
        // A note starts without a glide of the filter.
        cutoffSmoother.seed(pitch);
        resoSmoother.seed(mapped);
    }
    cutoffSmoother.input = pitch;
    resoSmoother.input = mapped;
    // The readouts carry 14 fraction bits, so pitch 69 is stored as 1130496.
    filterPitchReadout.exchange(static_cast<int>(pitch * 16384.0f));
    filterResoReadout.exchange(static_cast<int>(mapped * 16384.0f));
}

} // namespace tul
