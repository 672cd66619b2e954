/*
 * Renders one synth voice a block at a time, in three stages. pass2Begin checks whether the voice
 * has its turn in the part's update rotation and starts a queued note there. renderBlock runs the
 * samples, and pass2End applies a queued release and the cancel fade. At the block's update
 * sample, controlUpdate reads the part's parameters and controllers into the modulation pool,
 * steps its generators, then sets the oscillator, pitch, filter, amplifier and pan targets in that
 * order. noteStart takes its glide start from the voice that played the previous note, so note
 * starts across voices must run in order. A note's first block seeds the amplifier and pan
 * smoothers and arms the countdown that controlEventsAt uses for the early step of a zero attack.
 */
#include "synth/synthvoice.h"

#include "engine/debug.h"
#include "engine/ensemble.h"
#include "engine/timbre.h"
#include "engine/voice.h"
#include "synth/synthdata.h"
#include "synth/synthtimbre.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tul {

// Shared start state of the start-position draws. noteStart keeps bits 16 and up of each stepped
// value, modulo 128, as an oscillator start position.
std::atomic<std::uint32_t> SynthVoice::startPositionGen{1846};

namespace {

// Parameter id read by updateSources: above 0.1, poly aftertouch follows the note's own pressure
// instead of the part's last per-note pressure.
constexpr int kPidAfterTouchDoPoly = 615;

// Integer part of v limited to lo..hi; not-a-number gives lo. The limits
// are applied before the conversion, so no value is out of range for it.
inline int truncClamped(double v, int lo, int hi) {
    // The negated comparison is also true for not-a-number, so NaN lands here and gives lo.
    if (!(v > static_cast<double>(lo)))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    return static_cast<int>(v);
}

// Integer part of v limited to +-1,000,000; not-a-number gives 0.
inline int truncLimited(double v) {
    // Only not-a-number fails v == v. Without this check truncClamped would return the lower
    // limit, -1,000,000, instead of 0.
    if (!(v == v))
        return 0;
    return truncClamped(v, -1000000, 1000000);
}

// Bounds are inclusive; the result for lo > hi is not meaningful.
inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Integer setting limited to a range that keeps the arithmetic built on it
// far from overflow.
inline int settingInt(float v) { return clampInt(paramInt(v), -1024, 1024); }

// Volume curve of the instrument: linear in steps from step 10 on, cubic
// below, meeting at 0.02539.
inline float volumeCurve(float x) {
    // The input is read as one of 128 steps: x = 0.5 gives n = 64, x = 1.0 gives 127. Values at or
    // above 127/128 give step 127, the full level of 1.0.
    const int n = truncClamped(static_cast<double>(x) * 128.0, 0, 127);
    // Example: n = 64 gives 1 - 0.00833 * 63 = 0.4752. n = 9 falls through to the cubic, t = 0.9,
    // giving 0.02539 * 0.729 = 0.01851.
    if (n >= 10)
        return 1.0f - 0.00833f * static_cast<float>(127 - n);
    const float t = 0.1f * static_cast<float>(n);
    return 0.025390029f * (t * t * t);
}

// Pitch modulation quantized to (Q & 7) more bits of the 16-bit fraction
// cleared; Q = 0 leaves it as it is.
inline float quantize(float m, float setting) {
    const int q = paramInt(setting);
    if (q == 0)
        return m;
    // The magnitude is taken in 16.16 fixed point and the sign is restored at the end, so negative
    // modulation is quantized toward zero like positive.
    const double mag = std::fabs(static_cast<double>(m)) * 65536.0;
    const std::uint32_t raw = static_cast<std::uint32_t>(truncClamped(mag, 0, 0x7FFFFFFF));
    // Eight low bits are always cleared, plus q & 7 more. Example: m = 0.01 gives raw 655. With q
    // = 1 the low 9 bits go, leaving 512, so the result is 0.0078125. A q of 8 wraps to the base 8
    // bits.
    const std::uint32_t mask = 0xFFFFFF00u << (static_cast<unsigned>(q) & 7u);
    const float v = static_cast<float>(raw & mask) / 65536.0f;
    return m < 0.0f ? -v : v;
}

} // namespace

// Without a timbre every parameter reads as 0, which selects the zero or "off" case of each
// setting below.
float SynthVoice::param(int p) const { return timbre ? timbre->getParam(p) : 0.0f; }

// Maps a 0..127 velocity through user velocity table (curve - 6) when the curve selects one. The &
// 127 keeps the table index in range, and the result is capped at 127.
int SynthVoice::curvedVelocity(int velocity) const {
    const int curve = paramInt(param(pid::InstVeloCurve));
    if (synthData == nullptr || curve < kFirstUserVelocityCurve ||
        curve >= kFirstUserVelocityCurve + kNumUserVelocityTables)
        return velocity;
    const std::uint8_t& entry = synthData->userVelocities[curve - kFirstUserVelocityCurve][velocity & 127];
    return std::min<int>(loadTableByte(entry), 127);
}

// Without a framework voice nothing renders and no release or fade runs. pass2End runs even when
// pass2Begin returned false, so the fade still scales the silent block.
void SynthVoice::pass2() {
    if (!voice)
        return;
    if (pass2Begin()) {
        // renderBlock takes an array of voices, so the lone voice is passed as a one-element
        // array.
        SynthVoice* self = this;
        renderBlock(&self, 1);
    }
    pass2End();
}

bool SynthVoice::startsNoteThisBlock() const {
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    // All three are needed: the part has an update this block (updateIndex != -1), the selected
    // voice is this one, and an onset is still queued.
    return st && st->selectedVoice == pool.voiceIndex && st->updateIndex != -1 && onsetTrigger;
}

bool SynthVoice::pass2Begin() {
    // The voice's turn in the timbre's update rotation.
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    const bool turn = st && st->selectedVoice == pool.voiceIndex;
    // Outside its turn the voice has no control update this block. At its turn the update happens
    // at the part's chosen sample.
    blockUpdateSample = turn ? st->updateIndex : -1;
    if (startsNoteThisBlock()) {
        // A note start moves the update to sample 0, so the new note's targets are set before its
        // first sample.
        noteStart();
        blockUpdateSample = 0;
    } else {
        // firstBlock stays 1 only for the block that started the note. This limits the smoother
        // seeding in updatePan and updateVCA to that block.
        firstBlock = 0;
    }

    if (onsetTrigger) {
        // The note waits for its turn.
        std::memset(voice->out[2], 0, kVoiceBlockSamples * sizeof(float));
        std::memset(voice->out[3], 0, kVoiceBlockSamples * sizeof(float));
        return false;
    }
    // The filter decision is frozen here. A mode change at this block's control update takes
    // effect only from the next block.
    blockFiltered = originalMode || !filterBypass;
    return true;
}

int SynthVoice::controlEventsAt(int k) {
    // When the update has just armed the countdown (first block of a note), that sample must not
    // also count down.
    bool countdownSet = false;
    if (k == blockUpdateSample) {
        controlUpdate();
        countdownSet = firstBlock != 0;
    }
    if (!countdownSet && earlyStepCountdown > 0 && --earlyStepCountdown == 0) {
        // A zero attack reaches full level one step early, shortly after the
        // note's first update.
        if (pool.filterAttackCopy < 0.001f) {
            pool.filterEnv.calc();
            updateFilter();
        }
        if (pool.ampAttackCopy < 0.001f) {
            pool.ampEnv.calc();
            updateVCA();
        }
    }
    // After the decrement at k, the countdown equals the samples left to its step. Example:
    // countdown 5 at k = 3 gives next = 8. skipEventFreeSamples(3, 8) removes 4, and the call at 8
    // brings it to 0.
    int next = blockUpdateSample > k ? blockUpdateSample : kVoiceBlockSamples;
    // The countdown moves by one at every later sample and acts where it
    // reaches 0.
    if (earlyStepCountdown > 0 && earlyStepCountdown < static_cast<std::uint64_t>(next - k))
        next = k + static_cast<int>(earlyStepCountdown);
    return next;
}

void SynthVoice::skipEventFreeSamples(int k, int end) {
    // Removes the samples strictly between k and end. The call at end removes the last one, so
    // each sample is counted once. This relies on end > k.
    if (earlyStepCountdown > 0)
        earlyStepCountdown -= static_cast<std::uint64_t>(end - k - 1);
}

void SynthVoice::pass2End() {
    // The release is applied after the block's samples, so it takes effect from the next block.
    applyRelease();
    if (voice->cancelled.load(std::memory_order_relaxed))
        applyCancelFade(voice->out[2], voice->out[3]);
}

void SynthVoice::applyRelease() {
    // A release that arrives while the note still waits for its turn stays
    // pending until the note has started: applied now, the note start would
    // restart the envelopes and the note would never end.
    if (!releaseTrigger || onsetTrigger)
        return;
    released = 1;
    pool.releaseGenerators();
    const float rv = voice ? voice->releaseVelocity : 0.0f;
    // The release velocity is squared, like the note velocity in noteStart.
    pool.sources[kSrcReleaseVelocity] = rv * rv;
    SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    // The index check keeps the shift inside the mask's range. The bit marks this voice in the
    // part's event mask.
    if (st && pool.voiceIndex >= 0 && pool.voiceIndex < kNumVoices)
        st->voiceEventMask |= 1 << pool.voiceIndex;
    // Cleared so the release, and the generators' release, happen once per trigger.
    releaseTrigger = 0;
}

void SynthVoice::applyCancelFade(float* left, float* right) const {
    // The gain moves from c/256 toward (c-1)/256 in steps of four samples.
    const int c = voice->fadeCountdown;
    const float g = c > 0 ? static_cast<float>(c) / 256.0f : 0.0f;
    const float g1 = c > 0 ? static_cast<float>(c - 1) / 256.0f : 0.0f;
    // Over a 16-sample block k / 4 runs 0..3, so the last four samples reach g + 3d. Example: c =
    // 128 gives 0.5 for samples 0-3 and about 0.49707 for 12-15.
    const float d = (g1 - g) / 4.0f;
    for (int k = 0; k < kVoiceBlockSamples; ++k) {
        const float f = g + static_cast<float>(k / 4) * d;
        left[k] *= f;
        right[k] *= f;
    }
}

void SynthVoice::noteStart() {
    // Clearing the onset first lets this block render. It also lets applyRelease act on a release
    // that was held back while the note waited.
    onsetTrigger = 0;
    firstBlock = 1;

    // 7-bit velocity, through the part's user velocity table when its curve
    // is one of them; squared.
    const float vel = clamp01(voice ? voice->velocity : 0.0f);
    // Truncating to 7 bits: velocity 0.5 gives 63. Curved by the identity, that is 63/127 = 0.496,
    // so velocitySquared = 0.246.
    const float v = static_cast<float>(curvedVelocity(static_cast<int>(vel * 127.0f))) / 127.0f;
    velocitySquared = v * v;
    pool.sources[kSrcVelocity] = velocitySquared;
    pool.sources[kSrcReleaseVelocity] = 0.0f;

    pool.startGenerators();

    struct OscStart {
        dsp::SV1WavetableOsc* osc;
        int pid;
    };
    for (const OscStart& o : {OscStart{&osc1, pid::Osc1Startwample}, OscStart{&osc2, pid::Osc2Startwample}}) {
        // A start parameter of 0 picks a random position. Any other value is its 128-step
        // position, and 1.0 caps at 127.
        int s = truncClamped(static_cast<double>(param(o.pid)) * 128.0, 0, 127);
        if (s == 0)
            s = static_cast<int>((SynthTimbre::step(startPositionGen) >> 16) % 128u);
        // Example: s = 64 gives phase 64 << 14 = 1048576.
        o.osc->phase = static_cast<std::uint32_t>(s) << 14;
        o.osc->noteStart = 1;
        o.osc->randomOffset = 0;
    }

    // With no framework voice the note is taken as 60. An out-of-range note is only logged and the
    // start goes on.
    const int note = voice ? voice->note : 60;
    if (note < 0 || note >= 128)
        Debug::log(2, "Tuning::pitchForNote: Note out of range %d!\n", note);

    converter.clearFilter();
    filter.init();
    released = 0;
    cutoffSmoother.clear();
    resoSmoother.clear();
    ampSmoother.clear();
    panSmoother.clear();
    // Jumping rather than ramping keeps the cutoff from sliding over from the previous note's
    // value.
    cutoffRamp.jumpTo(param(pid::FilterFreq));

    // The glide starts from the pitch of the voice that played the previous
    // note; a fingered glide only while that note still sounds.
    SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    const int glideType = paramInt(param(pid::GlideType));
    const int w = st ? st->lastOnsetVoice : -1;
    // -1 is written when no previous voice's pitch is taken: glide type 0, no previous onset, or a
    // type 5/6 glide after that note has fully ended.
    std::int32_t glide = -1;
    if (w >= 0 && w < kNumVoices && glideType != 0 && timbre && timbre->ensemble) {
        const SynthVoice* prev = timbre->ensemble->voices[w].synthVoice;
        if (prev) {
            const bool ended =
                prev->released && prev->pool.ampEnv.state.load(std::memory_order_relaxed) == dsp::kEnvFinished;
            if (!((glideType == 5 || glideType == 6) && ended))
                glide = prev->osc1.glidePitch;
        }
    }
    osc1.glidePitch = glide;
    osc2.glidePitch = glide;
    // Recorded after the previous voice was read, so the next note glides from this one.
    if (st)
        st->lastOnsetVoice = pool.voiceIndex;

    // The chord analysis of the instrument's note start is not carried: no
    // sound path reads its results.
}

void SynthVoice::updateSources() {
    float* src = pool.sources;
    const int note = voice ? voice->note : 60;
    // Key tracking is centred on note 60. Example: note 72 gives 12/128 = 0.09375.
    src[kSrcKeyTrack] = static_cast<float>(note - 60) / 128.0f;
    if (!timbre) {
        // Relies on the enum order: every source from channel pressure through controller Z is
        // zeroed, and key tracking keeps its value.
        for (int s = kSrcChannelPressure; s <= kSrcControllerZ; ++s)
            src[s] = 0.0f;
        return;
    }
    const Timbre& t = *timbre;
    const bool inRange = note >= 0 && note < 128;
    src[kSrcChannelPressure] = t.channelPressure;
    // pressurePerNote is indexed by note, so an out-of-range note falls back to channel pressure.
    if (!inRange)
        src[kSrcPolyAftertouch] = t.channelPressure;
    else if (param(kPidAfterTouchDoPoly) > 0.1f)
        src[kSrcPolyAftertouch] = t.pressurePerNote[note];
    else
        src[kSrcPolyAftertouch] = t.lastPerNotePressure;
    src[kSrcPitchBend] = t.smoothedPitchBend;
    src[kSrcModWheel] = t.smoothedModWheel;
    src[kSrcSustainPedal] = t.performer.keys.sustainPedal ? 1.0f : 0.0f;
    // Standard MIDI controller numbers: 7 volume, 10 pan, 2 breath.
    src[kSrcVolumeControl] = t.controllerTable[7];
    src[kSrcPanningControl] = t.controllerTable[10];
    src[kSrcBreathControl] = t.controllerTable[2];
    const bool multi = timbre->synthTimbre && timbre->synthTimbre->multi;
    const int controlPids[4][2] = {{pid::ControlW, pid::MultiControlW},
                                   {pid::ControlX, pid::MultiControlX},
                                   {pid::ControlY, pid::MultiControlY},
                                   {pid::ControlZ, pid::MultiControlZ}};
    for (int i = 0; i < 4; ++i) {
        // A multi part reads the Multi control parameters. A controller number outside 0..127
        // gives the source 0.
        const int c = paramInt(param(controlPids[i][multi ? 1 : 0]));
        src[kSrcControllerW + i] = c >= 0 && c <= 127 ? t.controllerTable[c] : 0.0f;
    }
}

void SynthVoice::controlUpdate() {
    originalMode = param(pid::SV1OriginalMode) > 0.1f ? 1 : 0;

    // Samples since the previous update, for the tempo-clocked LFOs (the
    // difference wraps like the counter if the clock restarts).
    const std::uint64_t now = timbre ? timbre->time.sampleClock : 0;
    // Unsigned subtraction: if the clock restarts below the last count, the difference wraps
    // instead of going negative.
    const std::uint64_t samples = now - pool.lastSampleCount;
    pool.lastSampleCount = now;
    updateSources();

    // Target passes run both before and after the generators step. Every update below reads
    // pool.slots, so each runs only after both passes.
    pool.updateTargets();
    pool.updateGenerators(samples);
    pool.updateTargets();

    // The readouts hold half the LFO outputs as integers, swapped atomically for the editor.
    lfoReadout1.exchange(static_cast<int>(static_cast<float>(pool.lfo1.output) * 0.5f));
    lfoReadout2.exchange(static_cast<int>(static_cast<float>(pool.lfo2.output) * 0.5f));

    updateOscillators();
    updatePitch();

    converter.filterOn = param(pid::DACFilter) > 0.1f ? 1 : 0;
    // Original mode always turns the wrap on, whatever the ASIC bug setting.
    converter.wrap = originalMode || param(pid::ASICBug) > 0.1f ? 1 : 0;

    updateFilter();
    updateVCA();
    updatePan();
}

void SynthVoice::updateOscillators() {
    const SynthModPool::Slot* m = pool.slots;
    const int table1 = clampInt(paramInt(param(pid::Osc1Wavetable)), 0, dsp::kSelectableTables - 1);
    // In original mode oscillator 2 copies oscillator 1's table, and further down its wave
    // envelope and wave mode too.
    const int table2 =
        originalMode ? table1 : clampInt(paramInt(param(pid::Osc2Wavetable)), 0, dsp::kSelectableTables - 1);

    const float v2 = velocitySquared;
    const auto depth = [&](int velPid, int amtPid) {
        const float d = 2.0f * (v2 * (param(velPid) - 0.5f) + param(amtPid) - 0.5f);
        // Limited to -1..1. Example: amount 0.75, velocity amount 1.0, velocitySquared 0.25 gives
        // 2 * (0.125 + 0.25) = 0.75.
        return d > -1.0f ? (d < 1.0f ? d : 1.0f) : -1.0f;
    };
    const float d1 = depth(pid::Osc1WaveEnvVelAmnt, pid::Osc1WaveEnvAmnt);
    const float d2 = depth(pid::Osc2WaveEnvVelAmnt, pid::Osc2WaveEnvAmnt);

    const float key = pool.sources[kSrcKeyTrack]; // (note - 60) / 128
    const float t1 = (param(pid::Osc1WaveKeytrkAmnt) * 4.0f - 2.0f) * key;
    const float t2 = (param(pid::Osc2WaveKeytrkAmnt) * 4.0f - 2.0f) * key;

    const float we1 = pool.waveEnv1.value;
    const float e2 = originalMode ? we1 : pool.waveEnv2.value;
    const bool link = param(pid::Osc2WaveLinkMode) > 0.1f;
    // With link on, oscillator 2's wave position follows oscillator 1's two wave modulation slots
    // instead of its own.
    const float ma = link ? m[kSlotWave1Mod1].value : m[kSlotWave2Mod1].value;
    const float mb = link ? m[kSlotWave1Mod2].value : m[kSlotWave2Mod2].value;

    const int base1 = truncClamped(static_cast<double>(param(pid::Osc1Wave)) * 64.0, 0, 63);
    const float off1 = (t1 + m[kSlotWave1Mod1].value + d1 * we1 + m[kSlotWave1Mod2].value) * 64.0f;
    // Floor before truncation rounds negative offsets down: -3.5 gives -4, not -3. Example: base
    // 32 plus an offset of 0.5 * 64 = 32 gives 64, clamped to 63.
    int pos1 = clampInt(base1 + truncLimited(std::floor(off1)), 0, 63);

    const int base2 = truncClamped(static_cast<double>(param(pid::Osc2Wave)) * 64.0, 0, 63);
    // Oscillator 2's envelope term scales by 63 and is floored apart from the modulation term,
    // unlike oscillator 1's single 64-scaled sum.
    const float envPart = std::floor(63.0f * d2 * e2);
    const float modPart = std::floor((t2 + ma + mb) * 64.0f);
    int pos2 = clampInt(base2 + truncLimited(static_cast<double>(envPart + modPart)), 0, 63);

    if (!originalMode) {
        // Outside original mode the limit options keep positions 61 to 63 at 60.
        if (pos1 >= 61 && param(pid::Osc1LimitWaves) > 0.1f)
            pos1 = 60;
        if (pos2 >= 61 && param(pid::Osc2LimitWaves) > 0.1f)
            pos2 = 60;
    }

    const int mode1 = paramInt(param(pid::Osc1WaveMode));
    const int mode2 = originalMode ? mode1 : paramInt(param(pid::Osc2WaveMode));

    const auto level = [&](int volPid, int slot) {
        const int base = truncClamped(static_cast<double>(param(volPid)) * 8.0, 0, 7);
        // The 0.0001 lifts products just under a whole number: a slot value of 0.42857 gives
        // 2.99999, which truncates to 3 instead of 2.
        const int mod = truncLimited(static_cast<double>(m[slot].value) * 7.0 + 0.0001);
        return clampInt(base + mod, 0, 7);
    };
    int vol1 = level(pid::Osc1Volume, kSlotOsc1Volume);
    int vol2 = level(pid::Osc2Volume, kSlotOsc2Volume);
    int noiseLevel = level(pid::NoiseVolume, kSlotNoiseVolume);
    // Solo 1 keeps oscillator 1 only, solo 2 oscillator 2 only; noise is muted in both.
    switch (paramInt(param(pid::SoloOsc))) {
    case 1:
        vol2 = 0;
        noiseLevel = 0;
        break;
    case 2:
        vol1 = 0;
        noiseLevel = 0;
        break;
    default: break;
    }

    waveReadout1.exchange(pos1);
    waveReadout2.exchange(pos2);
    osc1.tableTarget = table1;
    osc1.waveTarget = pos1;
    osc1.waveMode = mode1;
    osc1.volume = vol1;
    osc2.tableTarget = table2;
    osc2.waveTarget = pos2;
    osc2.waveMode = mode2;
    osc2.volume = vol2;
    noise.level = static_cast<std::int8_t>(noiseLevel);
}

void SynthVoice::updatePitch() {
    const SynthModPool::Slot* m = pool.slots;
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    const bool multi = st && st->multi;

    const int temperament = paramInt(param(multi ? pid::InstTemperament : pid::Temperament));
    float tune = param(pid::MasterTune);
    if (multi)
        tune += param(pid::InstDetune) - 0.5f;

    const float mod1 = m[kSlotOsc1Pitch1].value + quantize(m[kSlotOsc1Pitch2].value, param(pid::Osc1Mod2Quantize));
    const bool link = param(pid::Osc2LinkMode) > 0.1f;
    const float mod2 =
        link ? mod1 : m[kSlotOsc2Pitch1].value + quantize(m[kSlotOsc2Pitch2].value, param(pid::Osc2Mod2Quantize));

    const unsigned char randomByte = st ? st->randomTable[st->randomIndex] : 0;
    const float bendValue = timbre ? timbre->smoothedPitchBend : 0.0f;
    // Bend in -1..1 scales to +-8192 steps, truncated.
    const int bend = truncLimited(static_cast<double>(bendValue) * 8192.0);
    const unsigned char glideType = static_cast<unsigned char>(paramInt(param(pid::GlideType)));
    const unsigned char glideMode = static_cast<unsigned char>(paramInt(param(pid::GlideMode)));
    const float glideRate = param(pid::GlideRate);
    const float glideAdd = timbre ? timbre->controllerTable[18] : 0.0f;
    // Single parts never transpose here. A multi part's setting of 24 means no transpose.
    const int transpose = multi ? settingInt(param(pid::InstTranspose)) - 24 : 0;

    const int range1 = settingInt(param(pid::Osc1PBRange));
    const int range2 = link ? range1 : settingInt(param(pid::Osc2PBRange));

    struct OscPitch {
        dsp::SV1WavetableOsc* osc;
        int modePid, octavePid, semitonePid, detunePid;
        float mod;
        int range;
    };
    const OscPitch oscs[2] = {
        {&osc1, pid::Osc1PitchMode, pid::Osc1Octave, pid::Osc1Semitone, pid::Osc1Detune, mod1, range1},
        {&osc2, pid::Osc2PitchMode, pid::Osc2Octave, pid::Osc2Semitone, pid::Osc2Detune, mod2, range2},
    };
    for (const OscPitch& o : oscs) {
        // Pitch mode 1 "Fixed" plays every key at note 60.
        const float note = paramInt(param(o.modePid)) != 0 ? 60.0f : notePitch;
        // An octave setting of 2 means no shift.
        const int octave = settingInt(param(o.octavePid)) - 2;
        const int semitone = settingInt(param(o.semitonePid));
        const int detune = truncClamped(static_cast<double>(param(o.detunePid)) * 128.0, 0, 127);
        if (originalMode) {
            o.osc->update_pitch(true, note, octave, semitone, detune, o.mod, randomByte, o.range, bend, temperament,
                                glideType, glideMode, glideRate, glideAdd, tune, transpose);
        } else {
            // Example: note 60, octave setting 3 (+12), semitone 0, range 2 with bend 0.5 (+1),
            // detune 96 (+0.5) gives 73.5.
            const float p = note + static_cast<float>(octave * 12) + static_cast<float>(semitone) +
                            static_cast<float>(o.range) * bendValue + static_cast<float>(detune - 64) / 64.0f;
            o.osc->update_pitch(false, p, octave, semitone, detune, o.mod, randomByte, o.range, bend, temperament,
                                glideType, glideMode, glideRate, glideAdd, tune, transpose);
        }
    }
}

void SynthVoice::updatePan() {
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    const float m28 = pool.slots[kSlotPan].value;
    float P;
    if (st && st->multi) {
        P = param(pid::InstPan);
        switch (paramInt(param(pid::InstPanMod))) {
        case 1: // "On"
            P += m28;
            break;
        case 2: // "Inv"
            P -= m28;
            break;
        default: // "Off"
            break;
        }
    } else {
        P = param(pid::Panning) + m28;
    }
    // Beyond either end the pan stays at that end.
    const float c = P < 0.0f ? -0.5f : (P > 1.0f ? 0.5f : (P == P ? P - 0.5f : 0.0f));
    float target = param(pid::StereoWdith) * c + 0.5f;
    if (!std::isfinite(target))
        target = 0.5f;
    // Seeding puts the pan straight at its target instead of sliding from the last note. The
    // countdown is 95 samples, counted down by controlEventsAt.
    if (firstBlock) {
        panSmoother.seed(target);
        earlyStepCountdown = 95;
    }
    panSmoother.input = target;
}

void SynthVoice::updateVCA() {
    const SynthModPool::Slot* m = pool.slots;
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    // An amount parameter of 0.5 gives a base gain of 1 before its slot is added.
    const float g1 = 2.0f - 2.0f * param(pid::VolumeMod1Amount) + m[kSlotVolume1].value;
    const float g2 = 2.0f - 2.0f * param(pid::VolumeMod2Amount) + m[kSlotVolume2].value;
    // Example: envelope amount 1.0 and velocity amount 0.5 give a = 0.5. With envelope 1, gains 1
    // and full volumes, x = 0.5 * 2.25 = 1.125, which clamps to 1.
    const float a = (param(pid::AmpEnvAmnt) - 0.5f) + (param(pid::AmpEnvVelAmnt) - 0.5f) * velocitySquared;
    float x = a * g2 * volumeCurve(param(pid::SoundVolume)) *
              (pool.ampEnv.value * 2.25f * g1 * volumeCurve(param(pid::MasterVolume)));
    if (st && st->multi)
        x = x * volumeCurve(param(pid::InstVolume)) * volumeCurve(param(pid::MultiVolume));
    x = clamp01(x);
    if (firstBlock) {
        // A zero attack starts at its level; any other attack from silence.
        if (pool.ampAttackCopy < 0.001f)
            ampSmoother.seed(x);
        else
            ampSmoother.seed(0.0);
    }
    ampSmoother.input = x;
}

void SynthVoice::idleGlide() {
    const SynthTimbre* st = timbre ? timbre->synthTimbre : nullptr;
    // Only at the voice's turn in a block that has an update, like the control update.
    if (!st || st->updateIndex == -1 || st->selectedVoice != pool.voiceIndex)
        return;
    const int type = paramInt(param(pid::GlideType));
    const int mode = paramInt(param(pid::GlideMode));
    const float rate = param(pid::GlideRate);
    // Glide types 3 and 4 pass an add of 1.0; all others pass 0.
    const float add = type == 3 || type == 4 ? 1.0f : 0.0f;
    osc1.advanceGlide(type, mode, rate, add);
    osc2.advanceGlide(type, mode, rate, add);
}

} // namespace tul
