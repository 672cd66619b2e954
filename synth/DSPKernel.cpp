/*
 * Runs a fixed set of parts, each one ensemble with a single timbre, its own voices and its own
 * controller ramps, and renders them one kBlock at a time. wireParts points every voice of every
 * part at the kernel's one synthData (wavetable memory and user tunings), and prepare sets the
 * engine rate and initialises each part's ensemble from the configuration. Parameter records
 * arrive through updateParams by group, are routed to one part or to several, and reach the timbre
 * as engine pids through the DSPParams table. process16 steps a part through ensemble and timbre
 * changes every 64 samples, the performer, controller smoothing, the modulation matrix, the timbre
 * clock with its shared LFOs, the voices, the master and the output chain. The const readers give
 * views a voice's envelope, wave and filter state from atomic loads.
 */
#include "synth/DSPKernel.h"

#include "engine/config.h"
#include "engine/debug.h"
#include "engine/params.h"
#include "engine/performer.h"
#include "engine/player.h"
#include "engine/timbre.h"
#include "engine/voice.h"
#include "synth/DSPParams.h"
#include "synth/dsp.h"
#include "synth/f32vec4.h"
#include "synth/limiter.h"
#include "synth/synthmod.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

using tul::intSetting;

// Blocks are walked in groups of four below (compressor groups, SSE additions), and the volume
// step in mainOutputChain scales sixteen samples in four groups.
constexpr int kBlock = DSPKernel::kBlock;

// Engine parameters the part reads besides the sound records.
constexpr int kPidPerNoteBendRange = 481;
// Any change of this pid sets the timbre's keyboard offset back to 0 in applyTimbreChanges; the
// value itself is not used.
constexpr int kPidKeyboardOffset = 1404;
// Unison setting: voices per note become 1 plus the setting, limited to the voice count.
constexpr int kPidUnison = 1405;
// Layer setting: the layer voice count is the setting plus 1, and it divides the voice load in
// timbre mode 1.
constexpr int kPidLayerVoices = 1420;
// prepare writes 0 to this pid on every part.
constexpr int kPidFinalColor = 1411;
// Indexed by the group number updateParams receives, 0 to 4, in the order sound, instrument,
// multi, global, plugin.
constexpr int kFirstRecordOfGroup[5] = {DSPParams::kFirstSound, DSPParams::kFirstInstrument, DSPParams::kFirstMulti,
                                        DSPParams::kFirstGlobal, DSPParams::kFirstPlugin};
// Each group's records run up to the first record of the next group, and the plugin group's up to
// kNumInfos, so the groups are taken as contiguous and in this order in DSPParams::Infos.
constexpr int kRecordsOfGroup[5] = {
    DSPParams::kFirstInstrument - DSPParams::kFirstSound, DSPParams::kFirstMulti - DSPParams::kFirstInstrument,
    DSPParams::kFirstGlobal - DSPParams::kFirstMulti, DSPParams::kFirstPlugin - DSPParams::kFirstGlobal,
    DSPParams::kNumInfos - DSPParams::kFirstPlugin};

// The unipolar switch of each assignable source. The first two follow the
// defaults the ensemble's initialisation derives from pids 590 and 591; the
// other four take the next pids in the same way (nothing registers them, so
// they read 0 and those sources stay bipolar unless a controller map sets
// them).
constexpr int kAssignableSwitchPids[6] = {590, 591, 592, 593, 594, 595};

// Controller smoothing lengths in blocks.
constexpr int kPitchBendRampBlocks = 10;
// Lengths count blocks because each ramp advances once per block in smoothControllers; pitch bend
// glides over 10 blocks, the other controllers over 100.
constexpr int kControllerRampBlocks = 100;

// 1/496 s: one tick of the LFO clock.
constexpr float kLfoClockPeriod = 0.002016129f;

// Integer part toward zero, limited to lo..hi before the conversion; NaN
// gives lo.
int truncClamped(float v, int lo, int hi) {
    // Written as !(v > lo) so that a NaN, for which every comparison is false, lands here too.
    // Example: truncClamped(-2.7f, -5, 5) gives -2, toward zero; truncClamped(9.0f, -5, 5) gives
    // 5.
    if (!(v > static_cast<float>(lo)))
        return lo;
    // The limits are applied before the cast because converting a float outside int's range is
    // undefined behaviour.
    if (v >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(v);
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Every caller passes the same length the constructor set for that ramp, so in practice only the
// target changes between starts.
void startRampTo(tul::MasterRamp& ramp, float target, int length) {
    ramp.target = target;
    ramp.length = length;
    ramp.start();
}

} // namespace

// --- construction --------------------------------------------------------------

DSPKernel::Part::Part() {
    // Every voice of the part renders through this part's own synth object.
    for (tul::SynthVoice& v : synthVoices)
        v.synth = &synth;
    // The part's own scope and the ensemble's 22 meters are never looked at.
    ensemble.scope.switchedOn = false;
    ensemble.metersOn = false;
    // The ensemble's endpoint may start with changed flags (when the
    // parameter table was registered before this part was built); a fresh
    // part reacts only to values set after it exists. Left set, the first
    // block would switch the timbre mode again, which ends every voice,
    // including notes queued before that block.
    for (tul::ParamHost::Slot& s : ensemble.slots)
        s.changed = false;
    // The same lengths startRampTo passes later: 100 blocks for the controllers, 10 for pitch
    // bend.
    for (tul::MasterRamp& r : assignableRamps)
        r.length = kControllerRampBlocks;
    modWheelRamp.length = kControllerRampBlocks;
    footControllerRamp.length = kControllerRampBlocks;
    cc11Ramp.length = kControllerRampBlocks;
    cc2Ramp.length = kControllerRampBlocks;
    pressureRamp.length = kControllerRampBlocks;
    pitchBendRamp.length = kPitchBendRampBlocks;
}

DSPKernel::DSPKernel() = default;

// Gives each part its number and links every voice to the kernel's synthData, so both oscillators
// of all voices in all parts read one wavetable memory and one set of user tunings.
void DSPKernel::wireParts() {
    for (int n = 0; n < kNumParts; ++n) {
        Part& p = parts[n];
        p.id = n;
        p.synthTimbre.partNumber = n;
        // Part 0's timbre has multi 0; every other part's is marked multi 1.
        p.synthTimbre.multi = n > 0 ? 1 : 0;
        for (tul::SynthVoice& v : p.synthVoices) {
            v.synthData = &synthData;
            for (dsp::SV1WavetableOsc* o : {&v.osc1, &v.osc2}) {
                o->waveMemory = &synthData.wavetable;
                o->userTunings = synthData.userTunings;
            }
        }
    }
}

void DSPKernel::prepare() {
    // A global of the dsp code, so this sets the rate for every part at once, before the
    // configuration and the ensembles are prepared.
    dsp::dsp_sample_rate = dsp::kEngineRate;
    tul::Config::prepare();
    for (Part& p : parts) {
        // The ensemble gets the part's synth, synth timbre and voices, then takes its settings
        // from the configuration prepared just above.
        p.ensemble.init(&p.synth, &p.synthTimbre, p.synthVoices);
        p.ensemble.initFromConfig();
        // Falls back to the first timbre when the initialisation left no current timbre.
        tul::Timbre* t = p.ensemble.currentTimbre ? p.ensemble.currentTimbre : &p.ensemble.timbres[0];
        t->setParam(kPidFinalColor, 0.0f, 4);
        t->setParam(tul::kPidTimeSync, 1.0f, 4); // "External": the tempo follows the host
        // The initialisation put the performer back to poly and the
        // allocator to its defaults, while the part keeps its voice mode; a
        // push of the same mode sends nothing, so the mode is given to the
        // fresh ensemble here.
        if (p.voiceMode != 0)
            p.applyVoiceMode();
        // A switch pid the timbre has not bound is marked here, and smoothControllers then reads
        // it with storedValue rather than getParam.
        for (int i = 0; i < 6; ++i)
            p.switchStoredOnly[i] = !t->bound(kAssignableSwitchPids[i]);
    }
}

// --- parameter entry -----------------------------------------------------------

void DSPKernel::Part::recordLoop(const float* values, const bool* changed, bool all, int first, int count) {
    // Records always go to the part's first timbre, whatever timbre is current.
    tul::Timbre& t = ensemble.timbres[0];
    for (int i = 0; i < count; ++i) {
        // With all set every record of the range is written; otherwise only those whose changed
        // flag is set, and a null changed array then writes nothing.
        if (!all && !(changed && changed[i]))
            continue;
        // values and changed are indexed from the group's start (i), while Infos is indexed by the
        // absolute record number first + i.
        const int pid = DSPParams::Infos[first + i].pid;
        // Records whose pid is negative or not below kNumParams are skipped.
        if (pid >= 0 && pid < tul::kNumParams)
            t.setParam(pid, values[i], 4);
    }
}

// Mode 0 is poly, every other mode mono. Modes 4 and up return to a held key; modes 2 and 5 give
// note priority -1, modes 3 and 6 give 1, the rest 0. Example: mode 6 sets mono, return to held
// key and priority 1.
void DSPKernel::Part::applyVoiceMode() {
    const int m = voiceMode;
    ensemble.timbres[0].setParam(tul::Performer::kMonoPid, m > 0 ? 1.0f : 0.0f, 4);
    tul::VoiceAllocator& a = ensemble.timbres[0].performer.allocator;
    a.returnToHeldKey = m >= 4;
    a.notePriority = (m == 2 || m == 5) ? -1 : ((m == 3 || m == 6) ? 1 : 0);
}

void DSPKernel::Part::updateParams(const float* values, const bool* changed, bool all, int group) {
    // Groups outside 0 to 4, or a null value array, are ignored.
    if (group < 0 || group > 4 || !values)
        return;
    if (group == kGroupInstrument) {
        const float* v = values; // v[i] is record 188 + i
        enableState = intSetting(v[0]);
        // Out-of-range windows keep the low byte of their integer part.
        keyLow = static_cast<std::uint8_t>(intSetting(v[6]));
        keyHigh = static_cast<std::uint8_t>(intSetting(v[7]));
        velocityLow = static_cast<std::uint8_t>(intSetting(v[8]));
        velocityHigh = static_cast<std::uint8_t>(intSetting(v[9]));
        // Each controller switch is on when its record is above 0.
        controllerSwitches[kSwitchProgramChange] = v[12] > 0.0f;
        controllerSwitches[kSwitchPitchWheel] = v[13] > 0.0f;
        controllerSwitches[kSwitchModWheel] = v[14] > 0.0f;
        controllerSwitches[kSwitchChannelPressure] = v[15] > 0.0f;
        controllerSwitches[kSwitchPolyPressure] = v[16] > 0.0f;
        controllerSwitches[kSwitchVolume] = v[17] > 0.0f;
        controllerSwitches[kSwitchPan] = v[18] > 0.0f;
        controllerSwitches[kSwitchSustain] = v[19] > 0.0f;
        // The voice mode is applied only when it changes, so a repeated push of the same mode
        // leaves the allocator as it is; prepare re-applies it after the ensemble is initialised.
        const int m = intSetting(v[20]);
        if (m != voiceMode) {
            voiceMode = m;
            mono = m > 0;
            applyVoiceMode();
        }
    }
    // After the part's own fields, the group's records, the instrument group's included, are
    // written to the timbre.
    recordLoop(values, changed, all, kFirstRecordOfGroup[group], kRecordsOfGroup[group]);
}

// The unnamed float argument is not used. Multi, global and plugin records ignore part: in multi
// mode they go to parts 1 onward, never to part 0, otherwise only to part 0. Instrument records
// reach only parts 1 onward, sound records any part; a part number out of range drops the records.
void DSPKernel::updateParams(const float* values, const bool* changed, float, bool all, int group, int part) {
    switch (group) {
    case kGroupMulti:
    case kGroupGlobal:
    case kGroupPlugin:
        if (multiMode) {
            for (int n = 1; n < kNumParts; ++n)
                parts[n].updateParams(values, changed, all, group);
        } else {
            parts[0].updateParams(values, changed, all, group);
        }
        break;
    case kGroupInstrument:
        if (part >= 1 && part < kNumParts)
            parts[part].updateParams(values, changed, all, group);
        break;
    case kGroupSound:
        if (part >= 0 && part < kNumParts)
            parts[part].updateParams(values, changed, all, group);
        break;
    default: break;
    }
}

void DSPKernel::Part::cc(int controller, int value, std::uint64_t time) {
    tul::Timbre& t = ensemble.timbres[0];
    // v is the 7-bit value scaled to 0..1: 127 gives 1, 64 about 0.504.
    const float v = static_cast<float>(value) / 127.0f;
    switch (controller) {
    // The factor written below is 1/127, the same scaling as v.
    case 1:
        // The wheel goes straight to the timbre, without the controller map.
        if (controllerSwitches[kSwitchModWheel] && ensemble.admits(t, 0, 0))
            t.modWheel = static_cast<float>(value) * 0.007874016f;
        break;
    case 7:
        if (controllerSwitches[kSwitchVolume])
            ensemble.setCC(controller, 7, v, time, 0, 0, -1);
        break;
    case 10:
        if (controllerSwitches[kSwitchPan])
            ensemble.setCC(controller, 10, v, time, 0, 0, -1);
        break;
    // Sustain holds from value 64 upward: 63 releases, 64 holds.
    case 64:
        if (controllerSwitches[kSwitchSustain])
            ensemble.setSustain(controller, value >= 64, time, 0, 0);
        break;
    // Every other controller number goes to the ensemble with no switch check, its own number
    // passed twice; the pitch-wheel, pressure and program-change switches are not consulted here.
    default: ensemble.setCC(controller, controller, v, time, 0, 0, -1); break;
    }
}

// Starts a fade on each sounding voice not yet cancelled; a voice already cancelled keeps its
// running countdown, so repeated calls do not lengthen its fade.
void DSPKernel::Part::cancelAllVoices() {
    for (tul::Voice& v : ensemble.voices) {
        if (v.state.load(std::memory_order_relaxed) == tul::kVoiceIdle || v.silenced.load(std::memory_order_relaxed))
            continue;
        if (!v.cancelled.load(std::memory_order_relaxed)) {
            v.fadeCountdown = tul::kVoiceFadeBlocks;
            // The countdown is written before the flag is stored.
            v.cancelled.store(true);
        }
        // Set whenever any voice is sounding, cancelled before or not; process16 then skips the
        // meter scan of its next block and clears the flag.
        cancelled = true;
    }
}

// Voices waiting on a queued onset or legato onset give it up: they return to active, or to idle
// when already silenced; voices in any other state are left alone.
void DSPKernel::Part::dropQueuedOnsets() {
    for (tul::Voice& v : ensemble.voices) {
        const int s = v.state.load(std::memory_order_relaxed);
        if (s != tul::kVoiceOnsetQueued && s != tul::kVoiceLegatoQueued)
            continue;
        v.state.exchange(v.silenced.load(std::memory_order_relaxed) ? tul::kVoiceIdle : tul::kVoiceActive);
    }
}

// --- readers ---------------------------------------------------------------------

bool DSPKernel::Part::voiceInUse(int voice) const {
    if (voice < 0 || voice >= tul::kNumVoices)
        return false;
    const tul::Voice& v = ensemble.voices[voice];
    // A voice counts as in use only when it is neither idle nor silenced.
    return v.state.load(std::memory_order_acquire) != tul::kVoiceIdle && !v.silenced.load(std::memory_order_acquire);
}

DSPKernel::Part::PlayPos DSPKernel::Part::envPlayPos(int voice, bool amplifier) const {
    if (!voiceInUse(voice)) {
        // Nothing to show: the level's bits are all set, as the views expect
        // of a silent voice (they draw nothing for step and stage -1).
        float allBits;
        const std::uint32_t ones = 0xFFFFFFFFu;
        std::memcpy(&allBits, &ones, sizeof allBits);
        // Step, stage and the third field are -1, and the level is the all-ones bit pattern, a
        // NaN.
        return {-1, -1, -1, allBits, 0.0f};
    }
    const tul::SynthModPool& pool = synthVoices[voice].pool;
    // amplifier picks the amplifier envelope, otherwise the filter envelope.
    const dsp::SV1Env& e = amplifier ? pool.ampEnv : pool.filterEnv;
    const int stage = e.state.load(std::memory_order_relaxed);
    // Only the stages from delay to release have a step counter to show; any other stage reports
    // step -1.
    const int step =
        stage >= dsp::kEnvDelay && stage <= dsp::kEnvRelease ? e.stepCounter.load(std::memory_order_relaxed) : -1;
    return {step, stage, 0, e.levelReadout.load(std::memory_order_relaxed), 0.0f};
}

DSPKernel::Part::PlayPos DSPKernel::Part::ampEnvPlayPos(int voice) const { return envPlayPos(voice, true); }

DSPKernel::Part::PlayPos DSPKernel::Part::filterEnvPlayPos(int voice) const { return envPlayPos(voice, false); }

DSPKernel::Part::PlayPos DSPKernel::Part::waveEnvPlayPos(int voice) const {
    // Unlike the envelope readers, a silent voice reports a level of 0 here, with a loop count of
    // 0.
    if (!voiceInUse(voice))
        return {-1, -1, 0, 0.0f, 0.0f};
    const dsp::SV1WaveEnv& w = synthVoices[voice].pool.waveEnv1;
    // Only the first wave envelope is shown. Progress is fixed point with 16384 as 1: 8192 reads
    // as 0.5.
    return {w.stepCounter.load(std::memory_order_relaxed), w.currentPoint.load(std::memory_order_relaxed),
            w.loopCounter.load(std::memory_order_relaxed), w.levelReadout.load(std::memory_order_relaxed),
            static_cast<float>(w.progress.load(std::memory_order_relaxed)) / 16384.0f};
}

DSPKernel::Part::WaveMarker DSPKernel::Part::waveMarker(int voice, int oscillator) const {
    // Oscillators are numbered 1 and 2; any other number, or a voice not in use, gives index -1.
    if ((oscillator != 1 && oscillator != 2) || !voiceInUse(voice))
        return {-1, 0.0f};
    const tul::SynthVoice& sv = synthVoices[voice];
    const std::atomic<int>& readout = oscillator == 1 ? sv.waveReadout1 : sv.waveReadout2;
    const dsp::SV1Env& amp = sv.pool.ampEnv;
    // The marker's level is 1 through attack, decay and sustain, follows the amplifier level in
    // release, and is 0 in any other stage.
    float level = 0.0f;
    switch (amp.state.load(std::memory_order_relaxed)) {
    case dsp::kEnvAttack:
    case dsp::kEnvDecay:
    case dsp::kEnvSustain: level = 1.0f; break;
    case dsp::kEnvRelease: level = amp.levelReadout.load(std::memory_order_relaxed); break;
    default: break;
    }
    return {readout.load(std::memory_order_relaxed), level};
}

// Picks the non-idle, uncancelled voice with the latest onset time; on equal times the lower index
// wins, as only a strictly later time replaces the pick.
int DSPKernel::Part::newestVoiceInUse() const {
    int newest = -1;
    std::int64_t newestTime = 0;
    for (int i = 0; i < tul::kNumVoices; ++i) {
        const tul::Voice& v = ensemble.voices[i];
        if (v.state.load(std::memory_order_acquire) == tul::kVoiceIdle || v.cancelled.load(std::memory_order_acquire))
            continue;
        const std::int64_t t = v.onsetTimeReadout.load(std::memory_order_relaxed);
        if (newest < 0 || t > newestTime) {
            newest = i;
            newestTime = t;
        }
    }
    // The winner is checked once more: if it is silenced the result is -1, with no fallback to an
    // older voice.
    return newest >= 0 && voiceInUse(newest) ? newest : -1;
}

bool DSPKernel::Part::filterReadout(int voice, FilterReadout& out) const {
    // On false, out is left untouched.
    if (!voiceInUse(voice))
        return false;
    const tul::SynthVoice& sv = synthVoices[voice];
    // Both readouts are fixed point with 16384 as 1.
    out.pitch = static_cast<float>(sv.filterPitchReadout.load(std::memory_order_relaxed)) / 16384.0f;
    out.resonance = static_cast<float>(sv.filterResoReadout.load(std::memory_order_relaxed)) / 16384.0f;
    return true;
}

// --- block step ------------------------------------------------------------------

// The ensemble's own values, every 64 samples of the part's block counter.
void DSPKernel::Part::applyEnsembleChanges() {
    // Each flag is cleared before its change is applied, so one change is acted on once.
    tul::Ensemble& e = ensemble;
    tul::ParamHost::Slot* s = e.slots;
    if (s[tul::Ensemble::kInputRoutingPid].changed) {
        s[tul::Ensemble::kInputRoutingPid].changed = false;
        e.inputRouting = intSetting(e.inputRoutingValue);
    }
    if (s[tul::Ensemble::kInputVolumePid].changed) {
        s[tul::Ensemble::kInputVolumePid].changed = false;
        // A changed input volume, compression or main volume only restarts its ramp; the ramps
        // advance in process16 and mainOutputChain.
        e.inputVolume.start();
    }
    if (s[tul::Ensemble::kTimbreModePid].changed) {
        s[tul::Ensemble::kTimbreModePid].changed = false;
        // Switching the mode ends every voice; while the timbre is active, a resend of all its
        // parameters is scheduled 64 samples on.
        e.setTimbreMode(intSetting(e.timbreModeValue));
        if (e.timbres[0].active) {
            resendScheduled = true;
            resendTime = blockSampleCounter + 64;
        }
    }
    if (s[tul::Ensemble::kMainCompressionPid].changed) {
        s[tul::Ensemble::kMainCompressionPid].changed = false;
        e.mainCompression.start();
    }
    if (s[tul::Ensemble::kMainVolumePid].changed) {
        s[tul::Ensemble::kMainVolumePid].changed = false;
        e.mainVolume.start();
    }
}

// The timbre's own values, every 64 samples of its clock.
void DSPKernel::Part::applyTimbreChanges() {
    tul::Timbre& t = ensemble.timbres[0];
    // Queued parameter values are applied first, so the changed flags below include them.
    t.paramHost.processQueues();
    tul::ParamHost::Slot* s = t.paramHost.slots;
    if (s[kPidPerNoteBendRange].changed) {
        s[kPidPerNoteBendRange].changed = false;
        // Settings 0 to 4 pick a fixed factor; anything above 4 is taken as 5, anything below 0 as
        // 0. Example: a setting of 9 keeps the custom range.
        const int index = clampInt(intSetting(t.pitchBendRangeValue), 0, 5);
        // Setting 5 is the timbre's custom range, which keeps what it holds.
        if (index < 5)
            t.perNotePitchBendRange = tul::Timbre::PerNotePitchBendFactors[index];
    }
    if (s[kPidKeyboardOffset].changed) {
        s[kPidKeyboardOffset].changed = false;
        // Any change of the offset puts it back at 0.
        t.keyboardOffset = 0;
    }
    if (s[kPidUnison].changed) {
        // Example: a unison setting of 3 gives 4 voices per note; 20 gives kNumVoices.
        s[kPidUnison].changed = false;
        // Unison beyond the 8 voices adds nothing.
        t.voicesPerNote = 1 + clampInt(intSetting(t.unisonValue), 0, tul::kNumVoices - 1);
    }
    if (s[tul::Ensemble::kSplitMinKeyPid].changed) {
        s[tul::Ensemble::kSplitMinKeyPid].changed = false;
        // Split keys enter the part's fields as their integer settings, without limits.
        splitMinKey = intSetting(t.splitMinKeyValue);
    }
    if (s[tul::Ensemble::kSplitMaxKeyPid].changed) {
        s[tul::Ensemble::kSplitMaxKeyPid].changed = false;
        splitMaxKey = intSetting(t.splitMaxKeyValue);
    }
    if (s[kPidLayerVoices].changed) {
        s[kPidLayerVoices].changed = false;
        const int v = intSetting(t.layerVoicesValue);
        // The +1 is skipped at INT_MAX so it cannot overflow; a setting of 3 gives 4 layer voices.
        const int n = v < 2147483647 ? v + 1 : v;
        if (n != layerVoiceCount) {
            layerVoiceCount = n;
            // Only in timbre mode 1 does the new count take effect at once: the mode is set again
            // and a full resend is scheduled, as for a mode change.
            if (ensemble.timbreMode == 1) {
                ensemble.setTimbreMode(1);
                resendScheduled = true;
                resendTime = blockSampleCounter + 64;
            }
        }
    }
}

// Writes each timbre parameter its own current value again, so whatever reacts to setParam sees
// the values anew after a timbre mode switch or a layer change.
void DSPKernel::Part::resendTimbreParams() {
    tul::Timbre& t = ensemble.timbres[0];
    for (int pid = 0; pid < tul::kNumParams; ++pid) {
        const tul::Param& p = tul::Param::infos[pid];
        // Skipped: table entries whose pid is not their own index, scopes other than 1 and 2, and
        // chunk parameters.
        if (p.pid != pid || (p.scope != 1 && p.scope != 2) || p.type == tul::kParamChunk)
            continue;
        t.setParam(pid, t.getParam(pid), 4);
    }
    tul::Player& player = t.performer.player;
    const int type = intSetting(t.getParam(tul::Player::kGeneratorTypePid));
    // The generator is selected again only when its type differs from the player's.
    if (type != player.generatorType) {
        player.generatorType = type;
        player.selectGenerator(type);
    }
}

// Every 64 samples of the timbre's clock: controller list, pressure and
// controller ramps, voice load, assignable sources, matrix slots.
void DSPKernel::Part::applyControllers(tul::Timbre& t) {
    // Up to 128 queued controller events enter the table, each only with a controller number from
    // 0 to 127; the count is then reset, so events past 128 are dropped.
    for (int i = 0; i < t.controllerCount && i < 128; ++i) {
        const tul::Timbre::ControllerEvent& ev = t.controllerList[i];
        if (ev.controller >= 0 && ev.controller < 128)
            t.controllerTable[ev.controller] = ev.value;
    }
    t.controllerCount = 0;

    // For every sounding voice of this timbre the pressure, CC 11 and CC 2 ramps restart toward
    // current values; with several voices the last one's note sets the pressure target, and with
    // none the ramps are not restarted.
    for (const tul::Voice& v : ensemble.voices) {
        if (v.owner != &t || v.state.load(std::memory_order_relaxed) == tul::kVoiceIdle)
            continue;
        if (v.note >= 0 && v.note <= 127)
            startRampTo(pressureRamp, t.pressureIsPerNote ? t.channelPressure : t.pressurePerNote[v.note],
                        kControllerRampBlocks);
        startRampTo(cc11Ramp, t.controllerTable[11], kControllerRampBlocks);
        startRampTo(cc2Ramp, t.controllerTable[2], kControllerRampBlocks);
    }

    // A mono timbre reports no voice load.
    if (t.performer.monoFlag == 1) {
        t.voiceLoadSource = 0.0f;
    } else {
        const float sounding = static_cast<float>(t.soundingVoices);
        switch (ensemble.timbreMode) {
        // Voice load: in mode 1 sounding voices over the layer count (3 of 4 gives 0.75, and 0
        // when the count is 0), in mode 2 over 4, otherwise over 8.
        case 1: t.voiceLoadSource = layerVoiceCount != 0 ? sounding / static_cast<float>(layerVoiceCount) : 0.0f; break;
        case 2: t.voiceLoadSource = sounding * 0.25f; break;
        default: t.voiceLoadSource = sounding * 0.125f; break;
        }
    }

    tul::ParamHost::Slot* s = t.paramHost.slots;
    for (int i = 0; i < 6; ++i) {
        const int pid = tul::Timbre::AssignablePids[i];
        // An assignable source ramps toward its new value only when its pid changed.
        if (s[pid].changed) {
            s[pid].changed = false;
            startRampTo(assignableRamps[i], t.assignableValues[i], kControllerRampBlocks);
        }
    }

    // These three ramps restart only when the value moved, so a steady controller is not restarted
    // every 64 samples.
    if (t.pitchBend != pitchBendRamp.target)
        startRampTo(pitchBendRamp, t.pitchBend, kPitchBendRampBlocks);
    if (t.modWheel != modWheelRamp.target)
        startRampTo(modWheelRamp, t.modWheel, kControllerRampBlocks);
    if (t.footController != footControllerRamp.target)
        startRampTo(footControllerRamp, t.footController, kControllerRampBlocks);

    // The matrix slots update after all the sources above are set.
    t.modMatrix.updateSlots();
}

// The newest onset sets the key, velocity and voice-number sources and
// restarts the matrix's random values.
void DSPKernel::Part::takeNewestOnset(tul::Timbre& t) {
    if (!t.newestOnset)
        return;
    tul::Voice* v = t.newestOnsetVoice;
    if (v) {
        t.velocitySource = v->queued.velocity;
        // Out-of-range notes are logged by the tuning and read the end notes.
        const float p = ensemble.tuning.pitchForNote(v->queued.note);
        // Example: pitch 60 gives 0, pitch 127 gives 1.
        t.keySource = p * 0.014925373f - 0.8955224f; // (p - 60) / 67
        // Voice indices 0 to 7 map to 0..1; voice 7 gives 1.
        t.voiceNumberSource = static_cast<float>(v->index) / 7.0f;
        t.modMatrix.onset(nullptr);
    }
    // The flag clears even when no onset voice was recorded.
    t.newestOnset = false;
}

void DSPKernel::Part::smoothControllers(tul::Timbre& t) {
    // Each ramp advances one step per block, so the lengths set earlier count blocks.
    modWheelRamp.advance();
    footControllerRamp.advance();
    cc11Ramp.advance();
    cc2Ramp.advance();
    pressureRamp.advance();
    pitchBendRamp.advance();
    t.smoothedModWheel = modWheelRamp.current;
    t.smoothedFootController = footControllerRamp.current;
    t.smoothedCC11 = cc11Ramp.current;
    t.smoothedCC2 = cc2Ramp.current;
    t.smoothedPressure = pressureRamp.current;
    t.smoothedPitchBend = pitchBendRamp.current;
    for (int i = 0; i < 6; ++i) {
        assignableRamps[i].advance();
        const float v = assignableRamps[i].current;
        const int pid = kAssignableSwitchPids[i];
        const float on = switchStoredOnly[i] ? t.storedValue(pid) : t.getParam(pid);
        // A source whose switch reads above 0.1 is unipolar and passes the ramp value as it is;
        // otherwise the value is spread to -1..1: 0.25 becomes -0.5.
        t.assignableSources[i] = on > 0.1f ? v : 2.0f * v - 1.0f;
    }
}

// The product timbre's clock: LFO ticks, the jitter of the update rotation
// and, at voice 0's turns, the part's shared LFOs.
void DSPKernel::Part::runTimbreClock(tul::Timbre& t) {
    tul::SynthTimbre& st = synthTimbre;
    const double rate = t.time.engineRate;
    // T is one block's duration in seconds: kBlock over the timbre's engine rate, or over
    // kEngineRate when that rate is not positive.
    const float T = static_cast<float>(static_cast<double>(kBlock) / (rate > 0.0 ? rate : dsp::kEngineRate));

    // No master effect exists, so there is nothing for an effect update.

    st.lfoClockTimer += T;
    // At most one tick per block; subtracting the period keeps the remainder, so the ticks keep
    // their average rate while a block is shorter than one period.
    if (st.lfoClockTimer >= kLfoClockPeriod) {
        st.lfoClockTimer -= kLfoClockPeriod;
        ++st.randomIndex;
        ++st.tickCounter;
    }

    st.jitterTimer += T;
    // Each jitter period, the remainder past it picks the sample of this block for the control
    // update: with no remainder x is 16, held to 15; a remainder of half the period gives sample
    // 8.
    if (st.jitterTimer >= st.jitterPeriod) {
        st.jitterTimer -= st.jitterPeriod;
        const float r = st.jitterTimer;
        const float x = 16.0f - r * 16.0f / st.jitterPeriod;
        // Sample 16 does not exist: a voice given it would miss its control
        // update for a whole round. The last sample of the block stands in.
        st.updateIndex = x < 15.0f ? (x > 0.0f ? static_cast<int>(x) : 0) : 15;
        st.updateJitter();
        // The shared LFOs run only on voice 0's turn of the rotation.
        if (st.selectedVoice == 0)
            runSharedLfos(t);
    } else {
        // -1: no control update falls in this block.
        st.updateIndex = -1;
    }
}

void DSPKernel::Part::runSharedLfos(tul::Timbre& t) {
    using namespace tul::pid;
    tul::SynthTimbre& st = synthTimbre;
    // Ticks since the last run come from the low byte of the counter difference, so the counter
    // may wrap: from 250 to 2 the byte is 8, giving 2 ticks.
    const int ticks = static_cast<std::uint8_t>(st.tickCounter - sharedLfoTick) / 4;
    const std::uint64_t elapsed = t.time.sampleClock - sharedLfoClock;
    // The mark and the clock are stored before use, so the next run measures from here.
    sharedLfoTick = st.tickCounter;
    sharedLfoClock = t.time.sampleClock;
    const std::uint8_t randomByte = st.humanizeByte();
    const double rate = t.time.engineRate;

    // The tempo in force (the host's while the tempo follows it), as the
    // voices' clocked LFOs use it.
    const auto clocked = [&](int ratioPid) {
        // The clock ratio setting is held to 0..11.
        const int r = clampInt(intSetting(t.getParam(ratioPid)), 0, 11);
        return dsp::SV1Lfo::clockedRate(elapsed, t.time.tempo, ticks, r, rate);
    };

    dsp::SV1Lfo& l1 = sharedLfo1;
    if (t.getParam(Lfo1Clocked) > 0.1f) {
        l1.rate = clocked(Lfo1Ratio);
    } else {
        // The rate modulation of voice 0, whose turn this is.
        const float m = synthVoices[0].pool.slots[tul::kSlotLfo1Rate].value;
        // The modulation adds its signed square: m = 0.5 adds 0.25, m = -0.5 subtracts 0.25.
        l1.rate = t.getParam(Lfo1Speed) + m * std::fabs(m);
    }
    l1.humanize = t.getParam(Lfo1Humanize);
    l1.symmetry = t.getParam(Lfo1Symmetry);
    l1.shape = truncClamped(t.getParam(Lfo1Waveform), -1000000, 1000000);
    l1.calc(ticks, randomByte, randomByte);
    // The output is halved into 16 bits and published with an atomic exchange.
    st.sharedLfo1.exchange(static_cast<std::int16_t>(static_cast<float>(l1.output) * 0.5f));

    dsp::SV1Lfo& l2 = sharedLfo2;
    const float shift = t.getParam(Lfo2PhaseShift);
    // With a phase shift, LFO2 copies LFO1's rate, humanize, symmetry and shape and runs at LFO1's
    // phase plus the shift times 30326, kept to 16 bits: a shift of 0.5 adds 15163.
    if (shift > 0.0f) {
        l2.rate = l1.rate;
        l2.humanize = l1.humanize;
        l2.symmetry = l1.symmetry;
        l2.shape = l1.shape;
        const int offset = truncClamped(shift * 30326.0f, 0, 1 << 30);
        l2.phase = static_cast<std::uint16_t>(l1.phase + static_cast<std::uint32_t>(offset));
    } else {
        // Without a shift LFO2 uses its own settings, and its free rate takes no modulation from
        // voice 0.
        l2.rate = t.getParam(Lfo2Clocked) > 0.1f ? clocked(Lfo2Ratio) : t.getParam(Lfo2Speed);
        l2.humanize = t.getParam(Lfo2Humanize);
        l2.symmetry = t.getParam(Lfo2Symmetry);
        l2.shape = truncClamped(t.getParam(Lfo2Waveform), -1000000, 1000000);
    }
    l2.calc(ticks, randomByte, randomByte);
    st.sharedLfo2.exchange(static_cast<std::int16_t>(static_cast<float>(l2.output) * 0.5f));
}

// Clamp, final colour, compressor, main volume and main limiter: the output
// stages of an ensemble that plays without a product synth.
void DSPKernel::Part::mainOutputChain() {
    tul::Ensemble& e = ensemble;
    float* L = outputLeft;
    float* R = outputRight;
    dsp::b16::clipX_finite(L);
    dsp::b16::clipX_finite(R);
    // The final colour filter runs only when its setting is above 0.1.
    if (e.finalColor > 0.1f)
        e.finalColorFilter.calc16Stereo(L, R);

    Compressor& c = compressor;
    e.mainCompression.advance();
    // The threshold is (1 - compression) squared, held to 0.01..1 and 1 on NaN; makeUp is 0.8 over
    // it. Example: compression 0.5 gives threshold 0.25 and makeUp 3.2.
    const float k = 1.0f - e.mainCompression.current;
    float thr = k * k;
    thr = thr < 0.01f ? 0.01f : (thr > 1.0f ? 1.0f : thr);
    if (!(thr == thr))
        thr = 1.0f;
    c.threshold = thr;
    c.makeUp = 0.8f / thr;
    for (int g = 0; g < kBlock; g += 4) {
        float peak = 0.0f;
        for (int i = g; i < g + 4; ++i) {
            const float a = std::fabs(L[i]) > std::fabs(R[i]) ? std::fabs(L[i]) : std::fabs(R[i]);
            if (a > peak)
                peak = a;
        }
        // The envelope follows the louder channel's peak of each four samples, rising with factor
        // 0.6 and falling with 0.002.
        c.envelope += (peak - c.envelope) * (peak >= c.envelope ? 0.6f : 0.002f);
        if (c.envelope > thr)
            c.reduction = c.reduction * 0.8f + (c.envelope - thr) * 0.2f;
        else
            c.reduction *= 0.98f;
        // A gain below 1, or NaN, is raised to 1, so this stage never lowers the level: the
        // reduction only takes back part of the make-up. Example: threshold 1 gives makeUp 0.8, so
        // the gain stays 1.
        float gain = (c.reduction > 0.0f ? thr / (c.reduction + thr) : 1.0f) * c.makeUp;
        if (!(gain >= 1.0f))
            gain = 1.0f;
        // Output comes from the 48-sample rings at readPosition while input goes in at
        // writePosition, so the signal is delayed by their distance (48 samples when they
        // coincide, since each read precedes its write); the gain from these four inputs thus acts
        // on older samples.
        for (int i = 0; i < 4; ++i) {
            const float inL = L[g + i];
            const float inR = R[g + i];
            L[g + i] = c.ringLeft[c.readPosition + i] * gain;
            R[g + i] = c.ringRight[c.readPosition + i] * gain;
            c.ringLeft[c.writePosition + i] = inL;
            c.ringRight[c.writePosition + i] = inR;
        }
        c.readPosition = (c.readPosition + 4) % 48;
        c.writePosition = (c.writePosition + 4) % 48;
    }

    // The volume is squared and stepped linearly over four groups of four, from its value before
    // the advance toward its value after: from 1 to 0 the factors are 1, 0.75, 0.5 and 0.25.
    const float a = e.mainVolume.current;
    e.mainVolume.advance();
    const float b = e.mainVolume.current;
    for (int g = 0; g < 4; ++g) {
        const float f = a * a + static_cast<float>(g) * (b * b - a * a) / 4.0f;
        for (int i = 4 * g; i < 4 * g + 4; ++i) {
            L[i] *= f;
            R[i] *= f;
        }
    }

    // The limiter follows, and the last clip bounds its output.
    e.mainLimiter.calc16Stereo(L, R);
    dsp::b16::clip_finite(L);
    dsp::b16::clip_finite(R);
}

void DSPKernel::Part::process16(float* left, float* right, float tempo, bool playing, double position,
                                dsp::StereoFilterFeed* feed) {
    tul::Ensemble& e = ensemble;
    tul::Timbre& t = e.timbres[0];

    // Every block reports tempo and position as valid and no jump.
    hostPosition.playing = playing;
    hostPosition.tempoValid = true;
    hostPosition.tempo = tempo;
    hostPosition.positionValid = true;
    hostPosition.position = position;
    hostPosition.positionJump = false;

    // The audio input carries silence in this system: its rings are not
    // built, and every use below adds nothing.

    if (blockSampleCounter % 64 == 0)
        applyEnsembleChanges();
    // The input volume ramp advances every block, though the input is silent.
    e.inputVolume.advance();

    if (t.active)
        t.time.update(hostPosition);

    e.processQueues();
    // Sounding counts are rebuilt every block from the voices: for the ensemble, for voice groups
    // 0 to 2 and for the owning timbre; idle and silenced voices do not count.
    e.soundingVoices = 0;
    for (int& c : e.soundingPerGroup)
        c = 0;
    t.soundingVoices = 0;
    for (int n = 0; n < tul::kNumVoices; ++n) {
        const tul::Voice& v = e.voices[n];
        if (v.state.load(std::memory_order_relaxed) == tul::kVoiceIdle || v.silenced.load(std::memory_order_relaxed))
            continue;
        ++e.soundingVoices;
        const int g = e.voiceGroup[n];
        if (g >= 0 && g <= 2)
            ++e.soundingPerGroup[g];
        if (v.owner)
            ++v.owner->soundingVoices;
    }

    if (!t.active) {
        // An inactive timbre still takes its queued parameter values.
        t.paramHost.processQueues();
    } else {
        const std::uint64_t clock = t.time.sampleClock;
        const bool every64 = clock % 64 == 0;
        if (every64)
            applyTimbreChanges();
        // The resend waits until the clock reaches the time set when the mode or the layer count
        // changed.
        if (resendScheduled && clock >= resendTime) {
            resendTimbreParams();
            resendScheduled = false;
        }
        // Order: changes, resend, performer, controller list, newest onset, smoothing, then the
        // matrix, so its calc runs after this block's sources are written, and last the clock with
        // the shared LFOs.
        t.performer.calc16();
        if (every64)
            applyControllers(t);
        takeNewestOnset(t);
        smoothControllers(t);
        t.modMatrix.advanceBlockStamp();
        t.modMatrix.calc();
        runTimbreClock(t);
    }

    // All voices render the block, whatever timbre owns them.
    tul::Voice::calc16(e.voices, tul::kNumVoices, laneWork, feed);

    tul::Master& m = e.master;
    if (t.active) {
        // Outputs 2 and 3 of each sounding voice of this timbre are summed into the master's
        // inputs, and each such voice adds to the master's voice count.
        for (const tul::Voice& v : e.voices) {
            if (v.owner != &t || v.state.load(std::memory_order_relaxed) == tul::kVoiceIdle)
                continue;
            // Sample by sample, four samples to an SSE register (the
            // compiler cannot tell the arrays apart).
            for (int i = 0; i < kBlock; i += 4) {
                (dsp::F32vec4::load(m.inputLeft + i) + dsp::F32vec4::load(v.out[2] + i)).store(m.inputLeft + i);
                (dsp::F32vec4::load(m.inputRight + i) + dsp::F32vec4::load(v.out[3] + i)).store(m.inputRight + i);
            }
            ++m.voiceCount;
        }
        // Routing 2 mixes the (silent) input into the master.
        if (e.inputRouting == 2)
            ++m.voiceCount;
    }

    m.process16();

    // A non-free scope restarts when a voice is in its first block (samplesSinceOnset equal to one
    // block); the constructor switches the scope off, so this is skipped unless it is switched on
    // again.
    if (e.scope.switchedOn && e.scope.mode != tul::Scope::kModeFree) {
        for (const tul::Voice& v : e.voices) {
            if (v.state.load(std::memory_order_relaxed) != tul::kVoiceIdle &&
                !v.silenced.load(std::memory_order_relaxed) && v.samplesSinceOnset == kBlock) {
                e.scope.restart();
                break;
            }
        }
    }

    if (t.active) {
        // The part's output arrays take the master's output; the scope reads the master only while
        // this timbre is the current one.
        std::memcpy(outputLeft, m.outputLeft, sizeof outputLeft);
        std::memcpy(outputRight, m.outputRight, sizeof outputRight);
        if (e.currentTimbre == &t) {
            e.scope.run16(m.outputLeft, m.outputRight, scopePitch, 2);
            e.scope.run16(m.inputLeft, m.inputRight, scopePitch, 0);
        }
    } else {
        // An inactive timbre outputs silence.
        std::memset(outputLeft, 0, sizeof outputLeft);
        std::memset(outputRight, 0, sizeof outputRight);
    }
    // Routing 1 passes the (silent) input to the output even while the
    // timbre is inactive.
    if (!e.synth && (t.active || e.inputRouting == 1))
        mainOutputChain();

    // Silence feeds the scope's input channel and the input clicks, the input being silent.
    static const float silence[kBlock] = {};
    e.scope.run16(outputLeft, outputRight, scopePitch, 4);
    e.scope.run16(silence, silence, scopePitch, 3);
    if (outputClicksOn)
        outputClicks.feed16(outputLeft, outputRight);
    if (inputClicksOn)
        inputClicks.feed16(silence, silence);

    if (t.active) {
        // The master's inputs are accumulators: cleared after use, so the next block sums afresh.
        std::memset(m.inputLeft, 0, sizeof m.inputLeft);
        std::memset(m.inputRight, 0, sizeof m.inputRight);
    }
    if (e.metersOn)
        for (tul::VU& meter : e.meters)
            meter.scanInput();

    t.time.advance();

    std::memcpy(left, outputLeft, sizeof outputLeft);
    std::memcpy(right, outputRight, sizeof outputRight);
    // The counter advances by one block per call; applyEnsembleChanges' 64-sample test reads it.
    blockSampleCounter += kBlock;

    // The meters scan only when metersWatched is set and no voice was cancelled since the last
    // block.
    if (!cancelled && metersWatched.load(std::memory_order_relaxed)) {
        // The part's own copy of the block: the caller's arrays need not
        // outlive the call.
        meterLeft.input = outputLeft;
        meterRight.input = outputRight;
        meterLeft.scanInput();
        meterRight.scanInput();
    }
    // Reset every block, so one cancelAllVoices call skips exactly one scan.
    cancelled = false;
}
