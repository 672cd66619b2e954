/*
 * Sets up one ensemble and turns MIDI input into note and controller state of its single timbre.
 * The constructor links timbre, master and voices to each other; init then resets parameters, the
 * output section and the voices, binds the product timbre and voices, and ends with
 * setTimbreMode(0), after which initFromConfig reads the controller map, TimeSync and FinalColor
 * from the configuration store under its lock. Each MIDI entry first asks admits whether
 * timbres[0] takes the event; note-ons go through keyDown, which handles latch, chord latch and
 * mono mode before starting voices. All notes off, all sound off and MIDI reset end every voice at
 * once.
 */
#include "engine/ensemble.h"

#include "engine/config.h"
#include "engine/debug.h"
#include "synth/dbtogain.h"
#include "synth/dsp.h"
#include "synth/synthtimbre.h"
#include "synth/synthvoice.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tul {

// The groups repeat 2, 1, 0 over voices 0 to 7, so group 0 gets voices 2 and 5 and groups 1 and 2
// three voices each, matching voicesPerGroup {2, 3, 3}.
const int Ensemble::kVoiceGroups[kNumVoices] = {2, 1, 0, 2, 1, 0, 2, 1};

namespace {

// Voice trace level: off in this system.
constexpr int kVoiceTrace = 11;

// pid must index Param::infos; the default comes from that static table.
float defaultOf(int pid) { return Param::infos[pid].defaultValue; }

// Integer part toward zero, saturated to the int range; NaN gives 0.
int truncate(float v) {
    // NaN is the only value that compares unequal to itself.
    if (!(v == v))
        return 0;
    // 2147483647.0f rounds to 2^31, so any value from 2^31 up saturates, and every smaller float
    // casts without overflow.
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(v);
}

// The target holds the table default until the host next writes the parameter.
void bindDefault(ParamHost& host, int pid, float* target) {
    host.bind(pid, target);
    *target = defaultOf(pid);
}

// The ramp starts at rest on the default: current equals target, no step and nothing remaining.
// length is the block count the caller passes, 75 or 1000 here, and changed points at the host
// slot's changed flag for pid.
void bindRamp(ParamHost& host, MasterRamp& ramp, int pid, int length) {
    host.bind(pid, &ramp.target);
    ramp.target = defaultOf(pid);
    ramp.current = ramp.target;
    ramp.step = 0.0f;
    ramp.remaining = 0;
    ramp.length = length;
    ramp.changed = &host.slots[pid].changed;
}

} // namespace

// Points every timbre back to this ensemble and at the master's parameter host, attaches the
// master to timbre 0, and gives each voice its index, timbre 0 as owner and its group. The
// controller map starts empty, -1 in both directions; init repeats much of this at each
// preparation.
Ensemble::Ensemble() {
    setParamHostName("Ensemble::ParamHost");
    for (Timbre& t : timbres) {
        t.ensemble = this;
        t.masterParamHost = &master.paramHost;
    }
    master.attach(&timbres[0], &timbres[0].modMatrix);
    for (int i = 0; i < kNumVoices; ++i) {
        voices[i].index = i;
        voices[i].owner = &timbres[0];
        voiceGroup[i] = kVoiceGroups[i];
    }
    timbres[0].performer.allocator.timbre = &timbres[0];
    currentTimbre = &timbres[0];
    for (VU& m : meters)
        m.decay = 0.07f;
    for (int& p : pidForCC)
        p = -1;
    for (int& c : ccForPid)
        c = -1;
}

// With productVoices null every voice's synthVoice is cleared and nothing more is linked; with
// productTimbre null only the ensemble side is cleared. A non-null productVoices is indexed 0 to
// 7, so it must hold kNumVoices entries.
void Ensemble::bindProductVoices(SynthTimbre* productTimbre, SynthVoice* productVoices) {
    Timbre& t = timbres[0];
    t.synthTimbre = productTimbre;
    if (productTimbre)
        productTimbre->timbre = &t;
    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = voices[n];
        v.synthVoice = productVoices ? &productVoices[n] : nullptr;
        if (!v.synthVoice)
            continue;
        v.synthVoice->voice = &v;
        // The product voice follows the voice's current owner; setTimbreMode rewrites both later.
        v.synthVoice->timbre = v.owner;
        v.synthVoice->pool.timbre = v.owner;
        v.synthVoice->pool.voiceIndex = n;
    }
}

// --- set-up --------------------------------------------------------------------

void Ensemble::bindOutputSection() {
    bindRamp(*this, mainVolume, kMainVolumePid, 75);
    bindRamp(*this, mainCompression, kMainCompressionPid, 1000);
    bindRamp(*this, inputVolume, kInputVolumePid, 75);
    bindDefault(*this, kInputRoutingPid, &inputRoutingValue);
    // inputRouting takes its integer here from the default just bound.
    inputRouting = intSetting(inputRoutingValue);
    bindDefault(*this, kCodecRecLevelPid, &codecRecLevel);
    bindDefault(*this, kPid1408, &value1408);
    bindDefault(*this, kTimbreModePid, &timbreModeValue);
    bindDefault(*this, kLocalControllerModePid, &localControllerModeValue);
    bindDefault(*this, kPidTimeSync, &timeSyncValue);
    bindDefault(*this, kWholeBeatPid, &wholeBeatValue);
    bindDefault(*this, kFinalColorPid, &finalColor);
}

// The final-colour filter: a second-order low-frequency shelf of +7.6 dB at
// 170 Hz with Butterworth poles, its output scaled by 0.7.
void Ensemble::computeOutputFilter() {
    // A zero, negative, NaN or infinite rate returns early and leaves the previous coefficients in
    // place.
    const double rate = dsp::dsp_sample_rate.load();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    // k is the prewarped bilinear frequency tan(pi f0 / fs); at 48000 Hz, tan(pi * 170 / 48000) is
    // about 0.01113.
    const float k = std::tan(3.1415927f * 170.0f / static_cast<float>(rate));
    const float v = dsp::readDbToGain(45350.9140625f); // 10^0.38
    const float sqrt2 = std::sqrt(2.0f);
    const float sqrt2v = std::sqrt(2.0f * v);
    const float kk = k * k;
    // d is the shared denominator with the Butterworth damping sqrt2 * k; the first two values are
    // the denominator terms, (2 - 2k²)/d and -(1 - sqrt2 k + k²)/d, and the last three the
    // numerator terms, each scaled by 0.7.
    const float d = 1.0f + sqrt2 * k + kk;
    finalColorFilter.setCoefficients((2.0f - 2.0f * kk) / d, (sqrt2 * k - 1.0f - kk) / d,
                                     0.7f * ((1.0f + sqrt2v * k + v * kk) / d), 0.7f * ((2.0f * v * kk - 2.0f) / d),
                                     0.7f * ((1.0f + v * kk - sqrt2v * k) / d));
}

// Returns t to its start state: values reset and marked changed, per-timbre settings bound to
// their defaults, modulation sources pointed at the timbre's smoothed controllers, key and
// sequencer values, controller state cleared, then clock and performer initialised.
void Ensemble::initTimbre(Timbre& t, SynthTimbre* productTimbre) {
    t.index = 0;
    t.ensemble = this;
    t.synthTimbre = productTimbre;
    t.resetValues();
    t.paramHost.markChangedByScope((1u << 1) | (1u << 2));
    t.cachedVoice = -1;
    t.newestOnsetVoice = nullptr;
    t.newestOnset = false;
    t.firstKeyTime = 0;

    ParamHost& host = t.paramHost;
    t.modMatrix.bind(host);
    bindDefault(host, 481, &t.pitchBendRangeValue);
    bindDefault(host, 1404, &t.keyboardOffsetValue);
    bindDefault(host, 1405, &t.unisonValue);
    bindDefault(host, 1420, &t.layerVoicesValue);
    bindDefault(host, kSplitMinKeyPid, &t.splitMinKeyValue);
    bindDefault(host, kSplitMaxKeyPid, &t.splitMaxKeyValue);
    for (int i = 0; i < 6; ++i)
        bindDefault(host, Timbre::AssignablePids[i], &t.assignableValues[i]);
    // Unison beyond the 8 voices adds nothing.
    int unison = intSetting(t.unisonValue);
    // Clamps to 0..7, so unison 3 gives 4 voices per note and 12 clamps to 7, giving all 8.
    unison = unison < 0 ? 0 : (unison > kNumVoices - 1 ? kNumVoices - 1 : unison);
    t.voicesPerNote = 1 + unison;
    t.keyboardOffset = 0;
    t.perNotePitchBendRange = Timbre::PerNotePitchBendFactors[0];

    // Modulation sources: current values of the block step's controller
    // ramps and sources; the key, lanes and assignable sources are unipolar.
    ModMatrix& m = t.modMatrix;
    // Every index not assigned below, such as 0 to 13, 16, 18 and 35, keeps a default-constructed
    // Source.
    for (ModMatrix::Source& s : m.sources)
        s = ModMatrix::Source{};
    m.sources[14] = {&t.smoothedModWheel, false};
    m.sources[15] = {&t.smoothedPitchBend, false};
    m.sources[17] = {&t.smoothedPressure, false};
    m.sources[19] = {&t.smoothedFootController, false};
    m.sources[20] = {&t.smoothedCC11, false};
    m.sources[21] = {&t.smoothedCC2, false};
    // Source c reads controllerTable[c], so source 25 follows controllerTable[25].
    for (int c = 22; c <= 31; ++c)
        m.sources[c] = {&t.controllerTable[c], false};
    m.sources[32] = {&t.keySource, true};
    m.sources[33] = {&t.velocitySource, false};
    m.sources[34] = {&t.voiceNumberSource, false};
    m.sources[36] = {&t.voiceLoadSource, false};
    m.sources[40] = {&t.assignableSources[0], true};
    m.sources[41] = {&t.assignableSources[1], true};
    // Lane i becomes source 42 + i; the sources array must reach index 41 + kLanes.
    for (int i = 0; i < Sequencer::kLanes; ++i)
        m.sources[42 + i] = {&t.performer.player.sequencer.lanes[i], true};

    // Controller state.
    t.pitchBend = 0.0f;
    t.modWheel = 0.0f;
    t.footController = 0.5f;
    for (int n = 0; n < 128; ++n) {
        t.pitchBendPerNote[n] = 0.0f;
        t.pressurePerNote[n] = 0.0f;
    }
    t.lastPerNotePressure = 0.0f;
    t.channelPressure = 0.0f;
    t.controllerCount = 0;
    t.pressureIsPerNote = false;

    t.time.init(host);
    t.performer.init(&t);
}

// Walks the whole parameter table once and writes each chosen default through the timbre's
// setParam or setParamChunk.
void Ensemble::applyDefaultsByScope(Timbre& t) {
    // Single mode takes the layer settings (scope 2) as well.
    const bool single = timbreMode == 0;
    for (int pid = 0; pid < kNumParams; ++pid) {
        const Param& p = Param::infos[pid];
        // Rows whose stored pid differs from their index are skipped, as is the timbre mode, which
        // init sets itself through setTimbreMode.
        if (p.pid != pid || pid == kTimbreModePid)
            continue;
        // Scopes 1 and 3 are always reset, scope 2 only while timbreMode is 0, and any other scope
        // never.
        if (!(p.scope == 1 || p.scope == 3 || (single && p.scope == 2)))
            continue;
        if (p.type == kParamChunk)
            t.setParamChunk(pid, p.chunkDefault);
        else
            t.setParam(pid, p.defaultValue, 4);
    }
}

// The level and parameter tables are filled before anything reads defaults, the scope defaults are
// applied before the settings below override them, and setTimbreMode runs last to end the voices
// and assign their owner.
void Ensemble::init(Synth* synthArg, SynthTimbre* productTimbre, SynthVoice* productVoices) {
    synth = synthArg;

    // The level table is process-wide: filled once, then only read.
    dsp::fillDbToGain();
    // The table is published only after it has been filled.
    dsp::gStandardTables.dbToGain.store(dsp::DbToGain);

    // Runs before the first bindDefault, which reads defaults from Param::infos.
    Param::Init();

    bindOutputSection();
    // The controller map is cleared here; initFromConfig refills it.
    learnPending = -1;
    for (int& p : pidForCC)
        p = -1;
    for (int& c : ccForPid)
        c = -1;
    noteOnCount = 0;
    computeOutputFilter();

    Timbre& t = timbres[0];
    initTimbre(t, productTimbre);
    if (productTimbre)
        productTimbre->reset(&t);
    t.performer.allocator.timbre = &t;
    t.performer.allocator.returnToHeldKey = false;

    applyDefaultsByScope(t);

    // 588 and 589 follow 590 and 591: 0 when the partner is above 0.1, else 0.5; 591 at 0.2 sets
    // 589 to 0, and 591 at 0 sets it to 0.5.
    t.setParam(588, t.getParam(590) > 0.1f ? 0.0f : 0.5f, 4);
    t.setParam(589, t.getParam(591) > 0.1f ? 0.0f : 0.5f, 4);
    t.setParam(1403, 0.0f, 3);
    t.setParam(kSplitMinKeyPid, 0.0f, 4);
    // After the scope defaults, the split range is set to 0 to 23.
    t.setParam(kSplitMaxKeyPid, 23.0f, 4);

    currentTimbre = &t;
    // Every sounding-voice counter restarts at zero.
    soundingVoices = 0;
    for (int& c : soundingPerGroup)
        c = 0;
    t.soundingVoices = 0;

    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = voices[n];
        v.index = n;
        // Made anew at every initialisation into this ensemble's own fixed
        // storage: nothing is allocated, nothing leaks.
        std::snprintf(voiceNames_[n], sizeof voiceNames_[n], "Voice %d::ParamHost", n);
        v.paramHost.setParamHostName(voiceNames_[n]);
        v.paramHost.valueQueue.reset();
        voiceGroup[n] = kVoiceGroups[n];
        // A meter scans 16 samples, so voice n's meter reads the voice's left
        // output block, whose first sample goes into its monitor value.
        meters[n].input = v.out[2];
    }
    // Runs after the loop, so each voice's index is set before the product voices take it.
    bindProductVoices(productTimbre, productVoices);

    // The limiter takes the current sample rate and starts switched off.
    mainLimiter.setRate(dsp::dsp_sample_rate.load());
    master.limiterOn = false;

    // Ends every voice and assigns all voices to the currentTimbre set above.
    setTimbreMode(0);
}

void Ensemble::initFromConfig() {
    // One consistent view of the store, even while another instance prepares.
    Config::Lock lock;
    tuning.initFromConfig();

    for (int& p : pidForCC)
        p = -1;
    for (int& c : ccForPid)
        c = -1;
    char key[32];
    // Keys run from PidForCC0 to PidForCC119, and a missing key leaves both directions at -1. A
    // pid outside the table is still stored in pidForCC, but setCC ignores it and no reverse entry
    // is made; when two controllers map to one pid, ccForPid keeps the higher controller.
    for (int n = 0; n < kNumControllers; ++n) {
        std::snprintf(key, sizeof key, "%s%d", "PidForCC", n);
        int pid = 0;
        if (!Config::readInt(kConfigPitch, key, pid))
            continue;
        pidForCC[n] = pid;
        if (pid >= 0 && pid < kNumParams)
            ccForPid[pid] = n;
    }

    // Falls back to timbres[0] while currentTimbre is still null.
    Timbre& t = currentTimbre ? *currentTimbre : timbres[0];
    int timeSync = 0;
    // Each value is written only when its key exists; otherwise the default from init stays.
    if (Config::readInt(kConfigMidi, "TimeSync", timeSync))
        t.setParam(kPidTimeSync, static_cast<float>(timeSync), 4);
    int finalColorSetting = 0;
    if (Config::readInt(kConfigPlexon, "FinalColor", finalColorSetting))
        t.setParam(kFinalColorPid, static_cast<float>(finalColorSetting), 4);
    // "SendCC", "SyncToDownbeat" and the output-routing keys of the
    // "plexon" group drive nothing an ensemble of this system has; they are
    // not read.
}

// Covers all eight voices, whatever timbre owns them.
void Ensemble::endAllVoices() {
    for (Voice& v : voices) {
        Debug::log(kVoiceTrace, "Voice %d: end note %d\n", v.index, v.note);
        // A stolen voice whose fade already ran keeps its waiting onset.
        const bool waiting =
            v.cancelled.load(std::memory_order_relaxed) && v.state.load(std::memory_order_relaxed) == kVoiceOnsetQueued;
        if (!waiting) {
            v.state.exchange(kVoiceIdle);
            std::memset(v.out, 0, sizeof v.out);
        }
        // Every voice, waiting or not, is marked silenced and uncancelled.
        v.silenced.store(true);
        v.cancelled.store(false);
        // endTime is where the voice got to: onset at 1000 after 256 samples gives 1256.
        v.endTime = v.onsetTime + v.samplesSinceOnset;
        v.levelVelocity = 0.0f;
        v.monitor = 0.0f;
    }
}

void Ensemble::setTimbreMode(int mode) {
    endAllVoices();
    // Split and Layered assign the voices to two timbres; an ensemble here
    // has one, so every mode keeps the Single assignment.
    if (mode != 0)
        Debug::log(2, "Ensemble::setTimbreMode: mode %d needs a second timbre, Single kept\n", mode);
    timbreMode = 0;
    Timbre& t = timbres[0];
    // The timbre is active only while it is the current one; with currentTimbre null it is
    // inactive and admits drops every MIDI event.
    t.active = currentTimbre == &t;
    for (int n = 0; n < kNumVoices; ++n) {
        Voice& v = voices[n];
        v.owner = currentTimbre;
        // Each voice's five layer values are rebound and reset to their defaults.
        for (int i = 0; i < 5; ++i)
            bindDefault(v.paramHost, Voice::kFirstLayerPid + i, &v.layerValues[i]);
        SynthVoice* sv = v.synthVoice;
        if (!sv)
            continue;
        sv->timbre = currentTimbre;
        sv->pool.timbre = currentTimbre;
        sv->pool.voiceIndex = n;
        // The noise generator advances index mod 8 steps; the single timbre has index 0, which
        // gives none.
        const int steps = currentTimbre ? currentTimbre->index % 8 : 0;
        for (int k = 0; k < steps; ++k)
            sv->noise.calc();
    }
}

// --- MIDI input ------------------------------------------------------------------

bool Ensemble::admits(const Timbre& t, int, int flag) const {
    // Every source follows the rule of the external MIDI sources 0 to 2.
    if (!t.active)
        return false;
    // Mode 2 takes every event, mode 1 only flag 0, mode 0 only the current timbre; setTimbreMode
    // holds timbreMode at 0, so the last case decides.
    switch (timbreMode) {
    case 2: return true;
    case 1: return flag == 0;
    case 0: return currentTimbre == &t;
    default: return false;
    }
}

void Ensemble::noteOn(int port, int note, float velocity, unsigned long long time, int source, int flag) {
    // Velocity 0 counts as a note-off, as in MIDI.
    if (velocity == 0.0f) {
        noteOff(port, note, velocity, time, source, flag);
        return;
    }
    // Counts every non-zero note-on, admitted or not, and stops at INT_MAX instead of wrapping.
    if (noteOnCount < INT_MAX)
        ++noteOnCount;
    Timbre& t = timbres[0];
    if (admits(t, source, flag)) {
        // firstKeyTime marks the first key pressed after all keys were up.
        if (t.performer.keys.allOff())
            t.firstKeyTime = time;
        // Notes outside 0 to 127 stop here, since keyDown indexes 128-entry tables with them.
        if (note >= 0 && note <= 127)
            keyDown(t, note, velocity, time, source);
    }
    // Reported even when the note went no further.
    if (t.active)
        t.setParam(kNoteReportPid, static_cast<float>(note), 4);
}

void Ensemble::keyDown(Timbre& t, int note, float velocity, unsigned long long time, int source) {
    Performer& p = t.performer;
    NoteMap& keys = p.keys;
    VoiceAllocator& alloc = p.allocator;
    const double rate = t.time.engineRate;
    const long long stamp = static_cast<long long>(time);
    p.lastNoteOnSource = source;

    if (p.latch && !p.chordLatch) {
        // In mono mode without drive, a key other than the last mono note does not toggle its
        // latch; it falls through and plays.
        const bool monoOtherKey = p.monoFlag == 1 && note != alloc.lastMonoNote && !p.drive;
        if (!monoOtherKey && keys.keyState[note] == NoteMap::kLatched) {
            // A second press switches a latched key off.
            if (!p.drive)
                alloc.doReleaseVoice(note, 0.0f, stamp);
            keys.keyState[note] = NoteMap::kUp;
            keys.changed = true;
            // previousNote is cleared only when reset is on and no voice is still active and
            // unreleased, so the next note has no predecessor.
            if (p.previousNoteResetOn() && !alloc.anyVoicesActiveAndNotReleased())
                keys.previousNote = -1;
            return;
        }
    } else if (p.chordLatch) {
        // A key pressed more than 0.1 s after the previous one starts a new chord.
        const auto elapsed = static_cast<float>(static_cast<long long>(time - p.lastNoteOnTime));
        if (elapsed > static_cast<float>(rate * 0.1)) {
            for (int k = 0; k < 128; ++k) {
                if (keys.keyState[k] != NoteMap::kLatched)
                    continue;
                keys.keyState[k] = NoteMap::kUp;
                keys.changed = true;
                if (!p.drive)
                    alloc.doReleaseVoice(k, 0.0f, 0);
            }
        }
    }

    keys.keyState[note] = NoteMap::kHeld;
    keys.noteOnTime[note] = time;
    keys.lastKey = note;
    keys.velocity[note] = velocity;
    keys.changed = true;
    t.pressurePerNote[note] = 0.0f;
    p.lastNoteOnTime = time;
    p.sourcePerKey[note] = source;
    // The old previousNote goes to the allocator before this note replaces it.
    const int previous = keys.previousNote;
    keys.previousNote = note;
    if (!p.drive) {
        if (p.monoFlag == 1) {
            alloc.doOnsetMonoVoice(note, previous, velocity, stamp, source);
            // After a mono onset, every other latched key goes up.
            for (int k = 0; k < 128; ++k) {
                if (k != note && keys.keyState[k] == NoteMap::kLatched) {
                    keys.keyState[k] = NoteMap::kUp;
                    keys.changed = true;
                }
            }
        } else {
            alloc.doOnsetVoice(note, previous, velocity, stamp, source);
        }
    }

    // Generator type 3: every key-down (20 ms apart at least) steps the
    // sequencer; what it yields is not played.
    if (intSetting(t.getParam(Player::kGeneratorTypePid)) == 3 &&
        static_cast<float>(p.lastNoteOnTime) >
            static_cast<float>(p.lastTriggerTime) + static_cast<float>(rate * 0.02)) {
        int notes[kMaxGeneratedNotes];
        int offsets[kMaxGeneratedNotes];
        float velocities[kMaxGeneratedNotes];
        int count = 0;
        bool hold = false;
        float gate = 1.0f;
        // The outputs are left unused; lastTriggerTime starts the next 20 ms hold-off, 960 samples
        // at 48000 Hz.
        p.player.sequencer.getNotes(notes, offsets, velocities, count, hold, gate);
        p.lastTriggerTime = p.lastNoteOnTime;
    }
}

void Ensemble::noteOff(int, int note, float velocity, unsigned long long time, int source, int flag) {
    Timbre& t = timbres[0];
    // Passes the event to the performer unchanged when admitted.
    if (admits(t, source, flag))
        t.performer.noteOff(note, velocity, time, source);
}

void Ensemble::setPitchBend(int, float value, unsigned long long, int source, int flag, int note) {
    Timbre& t = timbres[0];
    if (!admits(t, source, flag))
        return;
    // Note -1 sets the channel-wide bend; notes above 127 are ignored.
    if (note < 0)
        t.pitchBend = value;
    else if (note <= 127)
        t.pitchBendPerNote[note] = value;
}

void Ensemble::setWheel(int, float value, unsigned long long, int source, int flag) {
    Timbre& t = timbres[0];
    if (admits(t, source, flag))
        t.modWheel = value;
}

void Ensemble::setAfterTouch(int, int note, float value, unsigned long long, int source, int flag) {
    Timbre& t = timbres[0];
    // A negative note or an unadmitted event changes nothing.
    if (note < 0 || !admits(t, source, flag))
        return;
    if (note <= 127) {
        t.pressurePerNote[note] = value;
        t.lastPerNotePressure = value;
    }
    t.pressureIsPerNote = false;
}

void Ensemble::setChannelPressure(int port, float value, unsigned long long time, int source, int flag, int note) {
    // A per-note value is handled as polyphonic aftertouch.
    if (note >= 0) {
        setAfterTouch(port, note, value, time, source, flag);
        return;
    }
    Timbre& t = timbres[0];
    if (admits(t, source, flag))
        t.channelPressure = value;
}

void Ensemble::setCC(int, int controller, float value, unsigned long long, int source, int flag, int) {
    // Controllers outside 0 to 119 are dropped before any state changes, the controller list
    // included.
    if (controller < 0 || controller >= kNumControllers)
        return;
    Timbre& t = timbres[0];
    if (!admits(t, source, flag))
        return;
    // A mapped controller writes its parameter; an unmapped one is only recorded in the list
    // below.
    const int pid = pidForCC[controller];
    if (pid >= 0 && pid < kNumParams) {
        const Param& p = Param::infos[pid];
        float converted = value;
        // Chunk parameters are written as 0, whatever the controller value; continuous ones take
        // the 0 to 1 value as it is.
        if (p.type == kParamChunk) {
            converted = 0.0f;
        } else if (p.type == kParamDiscrete) {
            // 0.49, not 0.5: 0.75 of three values gives index 1.
            const int steps = p.numValues > 1 ? p.numValues - 1 : 0;
            // With three values, 0.8 gives 1.6 + 0.49 = 2.09, so index 2.
            converted = static_cast<float>(truncate(value * static_cast<float>(steps) + 0.49f));
        }
        t.setParam(pid, converted, 4);
    }
    // Keeps one entry per controller in order of first use, at most 127; a new controller past
    // that is not listed but still sets its parameter.
    int listed = 0;
    while (listed < t.controllerCount && t.controllerList[listed].controller != controller)
        ++listed;
    if (listed < t.controllerCount)
        t.controllerList[listed].value = value;
    else if (t.controllerCount < 127)
        t.controllerList[t.controllerCount++] = {controller, value};
    // Controller 4 also sets the foot controller value directly.
    if (controller == 4)
        t.footController = value;
}

void Ensemble::setSustain(int, bool down, unsigned long long time, int source, int flag) {
    Timbre& t = timbres[0];
    if (!admits(t, source, flag))
        return;
    NoteMap& keys = t.performer.keys;
    // A repeated pedal state is ignored, and pressing only records the pedal.
    if (down == keys.sustainPedal)
        return;
    keys.sustainPedal = down;
    if (down)
        return;
    // On release, each voice of this timbre that is queued, active or legato-queued on a sustained
    // key gets a release queued at this time with velocity 0.
    if (!t.performer.drive) {
        for (Voice& v : voices) {
            if (v.owner != &t)
                continue;
            const int s = v.state.load(std::memory_order_relaxed);
            if (s != kVoiceOnsetQueued && s != kVoiceActive && s != kVoiceLegatoQueued)
                continue;
            // The note the voice plays or is about to play: a note pressed
            // and let go within one slice still sits in the queued record.
            const int n = v.effectiveNote();
            if (n < 0 || n > 127 || keys.keyState[n] != NoteMap::kSustained)
                continue;
            v.state.exchange(kVoiceReleaseQueued);
            v.queuedReleaseVelocity = 0.0f;
            v.queuedReleaseTime = static_cast<long long>(time);
        }
    }
    // Sustained keys go up even when drive kept the voices from being released.
    for (int k = 0; k < 128; ++k) {
        if (keys.keyState[k] == NoteMap::kSustained) {
            keys.keyState[k] = NoteMap::kUp;
            keys.changed = true;
        }
    }
}

// Gives 0 while no timbre is current.
int Ensemble::getKeyboardOffset() { return currentTimbre ? currentTimbre->keyboardOffset : 0; }

// All three ignore their arguments and end every voice at once.
void Ensemble::allNotesOff(int, int, int) { endAllVoices(); }

void Ensemble::allSoundOff(int, int) { endAllVoices(); }

void Ensemble::midiReset(unsigned long long, int, int) { endAllVoices(); }

} // namespace tul
