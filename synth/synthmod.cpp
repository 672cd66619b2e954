/*
 * Computes one voice's modulation: slots read their source, control and amount numbers from the
 * bound timbre's parameters and turn source values into slot values, while the control-rate
 * generators (two LFOs with their envelopes, amplifier, filter and two wave envelopes) write
 * sources 0 to 5. startGenerators runs at note start, updateGenerators at each control update and
 * releaseGenerators at note release. updateGenerators reads slot values left by the previous
 * updateTargets (LFO 1 rate and level, wave-envelope and envelope modulation), and its outputs
 * feed the next updateTargets, so each uses the other's latest results. Every parameter is read
 * through param, which gives 0 while no timbre is bound.
 */
#include "synth/synthmod.h"

#include "engine/params.h"
#include "engine/timbre.h"
#include "synth/dsptables.h"
#include "synth/synthtimbre.h"

#include <cmath>
#include <initializer_list>

namespace tul {

// Entry n names source n of ModSource, so this order must follow that enum.
const char* const SynthMod::ModifierNames[24] = {
    "LFO 1",        "LFO 2",         "Vol Env",          "Filter Env",       "Wave Env",        "LFO 1 Env",
    "Key Track",    "Velocity",      "Release Velocity", "Channel Pressure", "Poly Aftertouch", "Pitch Bend",
    "Mod Wheel",    "Sustain Pedal", "Volume Control",   "Panning Control",  "Breath Control",  "Controller W",
    "Controller X", "Controller Y",  "Controller Z",     "Maximum",          "Minimum",         "MIDI Clock Rate"};

namespace {

// Source, control and amount parameter of each slot.
const int kSlotPids[SynthModPool::kNumSlots][3] = {
    {pid::Osc1Mod1Source, pid::Osc1Mod1Control, pid::Osc1Mod1Amount},
    {pid::Osc1Mod2Source, -1, pid::Osc1Mod2Amount},
    {pid::Osc2Mod1Source, pid::Osc2Mod1Control, pid::Osc2Mod1Amount},
    {pid::Osc2Mod2Source, -1, pid::Osc2Mod2Amount},
    {pid::Osc1WaveMod1Source, pid::Osc1WaveMod1Control, pid::Osc1WaveMod1Amount},
    {pid::Osc1WaveMod2Source, -1, pid::Osc1WaveMod2Amount},
    {pid::Osc2WaveMod1Source, pid::Osc2WaveMod1Control, pid::Osc2WaveMod1Amount},
    {pid::Osc2WaveMod2Source, -1, pid::Osc2WaveMod2Amount},
    {pid::VolumeMod1Source, pid::VolumeMod1Control, pid::VolumeMod1Amount},
    {pid::VolumeMod2Source, -1, pid::VolumeMod2Amount},
    {pid::CutoffMod1Source, pid::CutoffMod1Control, pid::CutoffMod1Amount},
    {pid::CutoffMod2Source, -1, pid::CutoffMod2Amount},
    {pid::ResoModSource, -1, pid::ResoModAmount},
    {pid::AmpEnvAttackModSource, -1, pid::AmpEnvAttackModAmount},
    {pid::AmpEnvDecayModSource, -1, pid::AmpEnvDecayModAmount},
    {pid::AmpEnvSustainModSource, -1, pid::AmpEnvSustainModAmount},
    {pid::AmpEnvReleaseModSource, -1, pid::AmpEnvReleaseModAmount},
    {pid::FilterEnvDelayModSource, -1, pid::FilterEnvDelayModAmount},
    {pid::FilterEnvAttackModSource, -1, pid::FilterEnvAttackModAmount},
    {pid::FilterEnvDecayModSource, -1, pid::FilterEnvDecayModAmount},
    {pid::FilterEnvSustainModSource, -1, pid::FilterEnvSustainModAmount},
    {pid::FilterEnvReleaseModSource, -1, pid::FilterEnvReleaseModAmount},
    {pid::Osc1WaveEnvTimeModSource, -1, pid::Osc1WaveEnvTimeModAmount},
    {pid::Osc1WaveEnvLevelModSource, -1, pid::Osc1WaveEnvLevelModAmount},
    {pid::Osc2WaveEnvTimeModSource, -1, pid::Osc2WaveEnvTimeModAmount},
    {pid::Osc2WaveEnvLevelModSource, -1, pid::Osc2WaveEnvLevelModAmount},
    {pid::Lfo1RateModSource, -1, pid::Lfo1RateModAmount},
    {pid::Lfo1LevelModSource, -1, pid::Lfo1LevelModAmount},
    {pid::PanModSource, -1, pid::PanModAmount},
    {pid::Osc1VolModSource, -1, pid::Osc1VolModAmount},
    {pid::Osc2VolModSource, -1, pid::Osc2VolModAmount},
    {pid::NoiseVolModSource, -1, pid::NoiseVolModAmount},
};

// x x 65536 truncated towards zero, divided by 65536 (16-bit fraction).
inline float q16(float x) { return std::trunc(x * 65536.0f) / 65536.0f; }

// The -1 entries in the slot table fail this check, which is how updateTargets skips a missing
// control column.
inline bool validPid(int p) { return p >= 0 && p < kNumParams; }

// Source number 0 to 23 named by a parameter value, or -1.
inline int sourceIndex(float value) {
    const int s = paramInt(value);
    // Any value outside 0..23 gives -1, and the slot or its control is then ignored.
    return s >= 0 && s < SynthModPool::kNumSources ? s : -1;
}

// Delay in control updates for a delay parameter index n: n + floor(n^2/8).
inline float delaySteps(int n) { return static_cast<float>(n + n * n / 8); }

// Integer part of 127 x v for v in 0..1.
inline int index127(float v) {
    // Example: v = 0.5 gives 63.5, truncated to 63; NaN and negative values give 0, values above 1
    // give 127.
    const float x = 127.0f * clamp01(v);
    return static_cast<int>(x);
}

inline int clampPoint(int p) { return p < 0 ? 0 : (p > 7 ? 7 : p); }

// Integer part of a parameter value, limited to the int range.
inline int truncParam(float v) {
    // NaN is the only value unequal to itself; the bounds keep the cast within the int range.
    if (!(v == v))
        return 0;
    if (v >= 2.0e9f)
        return 2000000000;
    if (v <= -2.0e9f)
        return -2000000000;
    return static_cast<int>(v);
}

} // namespace

// Every source starts at 0 except Maximum, held at 1, so a slot controlled by Maximum passes its
// source unchanged and one controlled by Minimum gives 0.
SynthModPool::SynthModPool() {
    for (float& s : sources)
        s = 0.0f;
    sources[kSrcMaximum] = 1.0f;
    for (int i = 0; i < kNumSlots; ++i)
        slots[i] = {kSlotPids[i][0], kSlotPids[i][1], kSlotPids[i][2], 0.0f};
    for (dsp::SV1Env* e : {&lfo1Env, &lfo2Env, &ampEnv, &filterEnv})
        e->sustain = 1.0f;
    // Until setupWaveEnv runs, key-off and loop sit on the last point, 7.
    for (dsp::SV1WaveEnv* w : {&waveEnv1, &waveEnv2}) {
        w->keyOffPoint = 7;
        w->loopPoint = 7;
        w->pointTimes[0] = 67;
    }
}

// With no timbre bound, every parameter reads as 0.
float SynthModPool::param(int p) const { return timbre ? timbre->getParam(p) : 0.0f; }

void SynthModPool::updateTargets() {
    for (int i = 0; i < kNumSlots; ++i) {
        Slot& slot = slots[i];
        // Reset first, so a slot skipped by any check below outputs 0 rather than its previous
        // value.
        slot.value = 0.0f;
        if (!validPid(slot.sourcePid) || !validPid(slot.amountPid))
            continue;
        const int s = sourceIndex(param(slot.sourcePid));
        if (s < 0)
            continue;
        float value = sources[s];
        // A control source multiplies the source value; a missing or out-of-range control leaves
        // it unscaled.
        if (validPid(slot.controlPid)) {
            const int c = sourceIndex(param(slot.controlPid));
            if (c >= 0)
                value *= sources[c];
        }
        if (i == kSlotVolume1 || i == kSlotVolume2) {
            // The amount 0..1 becomes a factor -1..1 applied linearly. Example: amount 0.75 gives
            // 0.5, so a source value of 0.8 becomes 0.4 before truncation to a 16-bit fraction.
            value = q16(value * (2.0f * param(slot.amountPid) - 1.0f));
        } else if (i == kSlotLfo1Level) {
            // The amount parameter plays no part here; the source value is only truncated.
            value = q16(q16(value));
        } else {
            // The amount is scaled to an index 0..127 into MEXTAB, whose entry divided by 32768 is
            // the factor. Example: amount 0.5 gives index 64; amount 1.0 gives 128, limited to
            // 127; NaN or negative amounts give index 0.
            const float amount = param(slot.amountPid) * 128.0f;
            const int a = amount > 0.0f ? (amount < 127.0f ? static_cast<int>(amount) : 127) : 0;
            value = q16(q16(value) * static_cast<float>(dsp::MEXTAB[a]) / 32768.0f);
        }
        slot.value = value;
    }
}

// Any firstPid other than Osc1's point-1 time takes envelope 2's modulation slots. Point i's time
// is at firstPid + 2i and its value at firstPid + 2i + 1; the modulation slot values are divided
// by 8 and added before limiting.
void SynthModPool::setupWaveEnv(dsp::SV1WaveEnv& env, int firstPid, bool modulated) {
    // firstPid is the point-1 time; key-off, loop point and loop mode precede it.
    const bool first = firstPid == pid::Osc1WaveEnvPt1Time;
    const float timeMod = modulated ? slots[first ? kSlotWaveEnv1Time : kSlotWaveEnv2Time].value / 8.0f : 0.0f;
    const float levelMod = modulated ? slots[first ? kSlotWaveEnv1Level : kSlotWaveEnv2Level].value / 8.0f : 0.0f;
    for (int i = 0; i < 8; ++i) {
        // Times become integer steps 0..127; values stay in 0..1.
        env.pointTimes[i] = static_cast<std::uint8_t>(index127(param(firstPid + 2 * i) + timeMod));
        env.pointValues[i] = clamp01(param(firstPid + 2 * i + 1) + levelMod);
    }
    // Points outside 0..7 do not exist; they are limited.
    env.keyOffPoint = clampPoint(truncParam(param(firstPid - 3)));
    env.loopPoint = clampPoint(truncParam(param(firstPid - 2)));
    // Any nonzero loop-mode value turns looping on.
    env.loopMode = param(firstPid - 1) != 0.0f;
}

void SynthModPool::startGenerators() {
    // LFOs restart; with a delay or a clock they also start from phase 0.
    lfo1.restart = 1;
    // A clocked setting counts only above 0.1; any positive delay also resets the phase.
    if (param(pid::Lfo1Delay) > 0.0f || param(pid::Lfo1Clocked) > 0.1f) {
        lfo1.output = 0;
        lfo1.phase = 0;
        lfo1.previousShapedPhase = 0;
    }
    lfo2.restart = 1;
    if (param(pid::Lfo2Delay) > 0.0f || param(pid::Lfo2Clocked) > 0.1f) {
        lfo2.output = 0;
        lfo2.phase = 0;
        lfo2.previousShapedPhase = 0;
    }

    const float decayFloor = 1.0f / 127.0f;
    struct LfoEnvPids {
        dsp::SV1Env* env;
        int delay, attack, decay;
    };
    for (const LfoEnvPids& l : {LfoEnvPids{&lfo1Env, pid::Lfo1Delay, pid::Lfo1Attack, pid::Lfo1Decay},
                                LfoEnvPids{&lfo2Env, pid::Lfo2Delay, pid::Lfo2Attack, pid::Lfo2Decay}}) {
        const float decay = param(l.decay);
        l.env->delay = delaySteps(index127(param(l.delay)));
        l.env->attack = param(l.attack);
        // The decay is lowered by 1/127 and floored at 0; updateGenerators later sets decay from
        // the parameter without this subtraction.
        l.env->decay = decay - decayFloor > 0.0f ? decay - decayFloor : 0.0f;
        // A decay of 0 keeps the LFO at full level.
        l.env->sustain = decay >= 0.0078740157f ? 0.0f : 1.0f;
        l.env->start();
    }

    // The amplifier envelope never has a delay.
    ampEnv.delay = 0.0f;
    ampEnv.attack = param(pid::AmpEnvAttack);
    ampEnv.decay = param(pid::AmpEnvDecay);
    ampEnv.sustain = param(pid::AmpEnvSustain);
    ampEnv.release = param(pid::AmpEnvRelease);
    ampEnv.start();

    // Example: a delay of 0.5 gives index 63, and 63 + 3969/8 (integer division, 496) = 559
    // control updates.
    filterEnv.delay = delaySteps(index127(param(pid::FilterEnvDelay)));
    filterEnv.attack = param(pid::FilterEnvAttack);
    filterEnv.decay = param(pid::FilterEnvDecay);
    filterEnv.sustain = param(pid::FilterEnvSustain);
    filterEnv.release = param(pid::FilterEnvRelease);
    filterEnv.start();

    // Both wave envelopes are set up here without slot modulation.
    setupWaveEnv(waveEnv1, pid::Osc1WaveEnvPt1Time, false);
    waveEnv1.start();
    setupWaveEnv(waveEnv2, pid::Osc2WaveEnvPt1Time, false);
    waveEnv2.start();
}

void SynthModPool::setupEnvelopes() {
    // The slot value scales the parameter by 1 + 2 x value, limited to 0..1. Example: slot value
    // -0.5 gives factor 0, 0.5 gives factor 2, so a parameter of 0.4 becomes 0.8.
    const auto modulated = [this](int slot, int p) { return clamp01((1.0f + 2.0f * slots[slot].value) * param(p)); };

    // Not limited before index127, which does the limiting itself.
    filterEnv.delay = delaySteps(index127((1.0f + 2.0f * slots[kSlotFilterDelay].value) * param(pid::FilterEnvDelay)));
    filterEnv.attack = modulated(kSlotFilterAttack, pid::FilterEnvAttack);
    filterEnv.decay = modulated(kSlotFilterDecay, pid::FilterEnvDecay);
    filterEnv.sustain = modulated(kSlotFilterSustain, pid::FilterEnvSustain);
    filterEnv.release = modulated(kSlotFilterRelease, pid::FilterEnvRelease);

    ampEnv.attack = modulated(kSlotAmpAttack, pid::AmpEnvAttack);
    ampEnv.decay = modulated(kSlotAmpDecay, pid::AmpEnvDecay);
    ampEnv.sustain = modulated(kSlotAmpSustain, pid::AmpEnvSustain);
    ampEnv.release = modulated(kSlotAmpRelease, pid::AmpEnvRelease);

    // Kept after modulation so the voice can read the attacks without touching the envelopes.
    filterAttackCopy = filterEnv.attack;
    ampAttackCopy = ampEnv.attack;
}

void SynthModPool::updateGenerators(std::uint64_t samples) {
    SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    const std::uint8_t tick = st ? st->tickCounter : 0;
    // The 8-bit difference wraps, and shifting by 2 counts ticks in steps of four counter values.
    // Example: lastTick 250 and tick 6 give a difference of 12, so 3 ticks.
    const int ticks = static_cast<std::uint8_t>(tick - lastTick) >> 2;
    lastTick = tick;
    // Without a timbre the clock falls back to 120.
    const double tempo = timbre ? timbre->time.tempo : 120.0;
    const std::uint8_t humanizeByte = st ? st->humanizeByte() : 0;
    const std::uint8_t randomByte = st ? st->voiceRandomByte(voiceIndex) : 0;

    const auto setupLfoEnv = [this](dsp::SV1Env& env, int delayPid, int attackPid, int decayPid) {
        const float decay = param(decayPid);
        env.delay = delaySteps(index127(param(delayPid)));
        env.attack = param(attackPid);
        env.decay = decay;
        env.sustain = decay >= 0.0078740157f ? 0.0f : 1.0f;
    };
    // Ratio settings are limited to 0..11.
    const auto ratioIndex = [](float v) {
        const int r = paramInt(v);
        return r < 0 ? 0 : (r > 11 ? 11 : r);
    };

    // LFO 1 envelope and LFO 1.
    setupLfoEnv(lfo1Env, pid::Lfo1Delay, pid::Lfo1Attack, pid::Lfo1Decay);
    lfo1Env.calc();
    if (param(pid::Lfo1Clocked) > 0.1f) {
        lfo1.rate = dsp::SV1Lfo::clockedRate(samples, tempo, ticks, ratioIndex(param(pid::Lfo1Ratio)));
    } else {
        const float m = slots[kSlotLfo1Rate].value;
        // The rate modulation is squared with its sign kept and added to the speed: m = 0.5 adds
        // 0.25, m = -0.5 subtracts 0.25.
        lfo1.rate = clamp01(std::fabs(m) * m + param(pid::Lfo1Speed));
    }
    lfo1.humanize = static_cast<float>(paramInt(param(pid::Lfo1Humanize)));
    lfo1.symmetry = param(pid::Lfo1Symmetry);
    lfo1.shape = truncParam(param(pid::Lfo1Waveform));
    lfo1.calc(ticks, humanizeByte, randomByte);

    // LFO 2 envelope and LFO 2, which may follow LFO 1 at a phase offset.
    setupLfoEnv(lfo2Env, pid::Lfo2Delay, pid::Lfo2Attack, pid::Lfo2Decay);
    lfo2Env.calc();
    const float shift = param(pid::Lfo2PhaseShift);
    // With a phase shift, LFO 2 takes LFO 1's rate, humanize, symmetry and shape, ignoring its own
    // speed, clock and waveform settings.
    if (shift > 0.0f) {
        lfo2.rate = lfo1.rate;
        lfo2.humanize = lfo1.humanize;
        lfo2.symmetry = lfo1.symmetry;
        lfo2.shape = lfo1.shape;
        // The offset is added to LFO 1's phase and wraps at 16 bits; a shift of 1.0 gives 30326.
        const std::uint32_t offset = static_cast<std::uint32_t>(truncParam(shift * 30326.0f));
        lfo2.phase = static_cast<std::uint16_t>(lfo1.phase + offset);
    } else {
        if (param(pid::Lfo2Clocked) > 0.1f)
            lfo2.rate = dsp::SV1Lfo::clockedRate(samples, tempo, ticks, ratioIndex(param(pid::Lfo2Ratio)));
        else
            lfo2.rate = param(pid::Lfo2Speed);
        lfo2.humanize = static_cast<float>(paramInt(param(pid::Lfo2Humanize)));
        lfo2.symmetry = param(pid::Lfo2Symmetry);
        lfo2.shape = truncParam(param(pid::Lfo2Waveform));
    }
    lfo2.calc(ticks, humanizeByte, randomByte);

    // Wave envelopes, envelope 1 first.
    setupWaveEnv(waveEnv1, pid::Osc1WaveEnvPt1Time, true);
    waveEnv1.calc();
    setupWaveEnv(waveEnv2, pid::Osc2WaveEnvPt1Time, true);
    waveEnv2.calc();

    // Filter and amplifier envelopes.
    setupEnvelopes();
    filterEnv.calc();
    ampEnv.calc();

    // Sources 5, 0, 1, 4, 3, 2.
    const float lfo1Out =
        param(pid::Lfo1Sync) != 0.0f && st ? st->sharedLfo1.load(std::memory_order_relaxed) : lfo1.output;
    const float lfo2Out =
        param(pid::Lfo2Sync) != 0.0f && st ? st->sharedLfo2.load(std::memory_order_relaxed) : lfo2.output;
    sources[kSrcLfo1Env] = lfo1Env.value;
    // The LFO output divided by 32768 is scaled by the level slot and the LFO envelope; LFO 2 has
    // no level slot.
    sources[kSrcLfo1] = lfo1Out / 32768.0f * slots[kSlotLfo1Level].value * lfo1Env.value;
    sources[kSrcLfo2] = lfo2Out / 32768.0f * lfo2Env.value;
    // Only wave envelope 1 feeds the Wave Env source.
    sources[kSrcWaveEnv] = waveEnv1.value;
    sources[kSrcFilterEnv] = filterEnv.value;
    sources[kSrcVolEnv] = ampEnv.value;
}

void SynthModPool::releaseGenerators() {
    filterEnv.startRelease();
    ampEnv.startRelease();
    waveEnv1.startRelease();
    waveEnv2.startRelease();
}

} // namespace tul
