/*
 * Runs the generator section that can play a timbre's voices in place of its keys. Each block,
 * Track::run reads the beat position from the timbre's Time and lets the RhythmGenerator decide
 * when a step starts and when its notes end. At each played step it asks its NoteGenerator (off,
 * arpeggiator or sequencer) for notes, folds them into 0 to 127 and starts voices through the
 * performer's allocator; releases go through Player::doOffset. All parts share the performer's key
 * map and its endpoint slots, and whoever reacts to a slot's changed flag also clears it.
 * Player::init needs the performer's timbre already set, because Time and the matrix's zero come
 * from it.
 */
#include "engine/player.h"

#include "engine/allocator.h"
#include "engine/debug.h"
#include "engine/ensemble.h"
#include "engine/performer.h"
#include "engine/timbre.h"
#include "engine/time.h"
#include "engine/voice.h"

#include <cmath>

namespace tul {

namespace {

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Non-negative remainder.
int mod12(int x) { return ((x % 12) + 12) % 12; }

// A NaN fails the first test and gives 0.
float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

float defaultOf(int pid) { return Param::infos[pid].defaultValue; }

// The member ends up at the descriptor default, not at its in-class initializer.
void bindDefault(ParamHost& host, int pid, float* target) {
    host.bind(pid, target);
    *target = defaultOf(pid);
}

// Notes above 127 become the highest note with the same pitch class.
int limitTop(int note) { return note > 127 ? 116 + (note - 116) % 12 : note; }

} // namespace

int foldNote(int note) {
    // Widened so the +11 below cannot overflow for notes near the int limits.
    long long n = note;
    // Drops the fewest octaves that bring the note to 127 or below: 140 drops 2 octaves and
    // becomes 116.
    if (n > 127)
        n -= 12 * ((n - 127 + 11) / 12);
    // Likewise upwards: -5 gains one octave and becomes 7.
    if (n < 0)
        n += 12 * ((-n + 11) / 12);
    return static_cast<int>(n);
}

// --- Arpeggiator ---------------------------------------------------------------

void ArpNoteGenerator::init(Performer* p) {
    performer = p;
    ParamHost& host = p->paramHost;
    bindDefault(host, kOctavesPid, &octavesValue);
    bindDefault(host, kOrderPid, &orderValue);
    bindDefault(host, kDirectionPid, &directionValue);
    bindDefault(host, kResetAfterPid, &resetAfterValue);
    bindDefault(host, kVelocityModePid, &velocityModeValue);
    // Kept so getNotes sees changes to pid 620; until the first change the arpeggio never resets.
    resetAfterSlot = &host.slots[kResetAfterPid];
    resetAfterSteps = kNeverReset;
    // The key order walks the performer's key map.
    order.keys = &p->keys;
    order.order = 0;
    order.current = 60;
    lastDirectionMode = 0;
    direction = 0;
    // Leaves no key chosen, so the first step starts a fresh walk from an end key.
    reset();
}

void ArpNoteGenerator::reset() {
    currentKey = -1;
    currentOctave = 0;
}

int ArpNoteGenerator::randomKey() {
    int present[128];
    int count = 0;
    // Present keys are collected in rising order; with none, -1 is returned and take() keeps the
    // previous key.
    for (int k = 0; k < 128; ++k)
        if (order.keys->present(k))
            present[count++] = k;
    if (count == 0)
        return -1;
    // Up to 19 steps upwards from the lowest key, from the highest on to the
    // lowest.
    return present[(random.next() % 20) % count];
}

void ArpNoteGenerator::chooseKey(int d) {
    // Always at least 1, because getNotes sets octaveCount before calling this.
    const int o = octaveCount;
    // Ignoring -1 keeps the previous key when the order yields nothing.
    auto take = [this](int k) {
        if (k != -1)
            currentKey = k;
    };
    // Both the key and the octave are drawn anew on every step.
    if (d == 6) {
        take(randomKey());
        currentOctave = random.next() % o;
        return;
    }
    // A fresh walk: the downward-starting modes 1, 4 and 5 begin at the last key in the top
    // octave, the others at the first key in octave 0.
    if (currentKey == -1) {
        if (d == 1 || d == 4 || d == 5) {
            take(order.getLastNote());
            direction = 1;
            currentOctave = o - 1;
        } else {
            take(order.getFirstNote());
            direction = 0;
            currentOctave = 0;
        }
        return;
    }
    // The walk goes on from the key the arpeggiator plays.
    order.current = currentKey;
    // Going up: past the last key the walk climbs an octave and starts again at the first key; in
    // the top octave mode 0 wraps to octave 0 and the turning modes reverse.
    if (direction == 0) {
        const int k = order.getNextNote();
        if (k != -1) {
            currentKey = k;
        } else if (currentOctave < o - 1) {
            ++currentOctave;
            take(order.getFirstNote());
        } else if (d == 0) {
            currentOctave = 0;
            take(order.getFirstNote());
        } else if (d == 2 || d == 4) {
            // Positions the order on its last key, so getPrevNote gives the key below it and the
            // top key is not played twice; with a single key an octave is dropped instead.
            order.getLastNote();
            int prev = order.getPrevNote();
            if (prev == -1) {
                if (currentOctave > 0)
                    --currentOctave;
                prev = order.getLastNote();
            }
            direction = 1;
            take(prev);
        } else if (d == 3 || d == 5) {
            // Modes 3 and 5 take the last key again, so the top key sounds twice.
            take(order.getLastNote());
            direction = 1;
        }
    } else {
        // Going down mirrors the upward branch: octave by octave, then mode 1 wraps to the top
        // octave and the other modes turn.
        const int k = order.getPrevNote();
        if (k != -1) {
            currentKey = k;
        } else if (currentOctave > 0) {
            --currentOctave;
            take(order.getLastNote());
        } else if (d == 1) {
            currentOctave = o - 1;
            take(order.getLastNote());
        } else if (d == 3 || d == 5) {
            // Modes 3 and 5 repeat the bottom key before going up.
            take(order.getFirstNote());
            direction = 0;
        } else if (d == 2 || d == 4) {
            order.getFirstNote();
            int next = order.getNextNote();
            if (next == -1) {
                if (currentOctave < o - 1)
                    ++currentOctave;
                next = order.getFirstNote();
            }
            direction = 0;
            take(next);
        }
    }
}

void ArpNoteGenerator::getNotes(int* notes, int* offsets, float* velocities, int& count, bool& hold, float& gate) {
    // A value r from 1 up gives r + 1 steps, so 3 resets after 4 steps; 0 or below means never.
    // The flag is cleared here, so nothing else reacts to this change.
    if (resetAfterSlot && resetAfterSlot->changed) {
        const int r = intSetting(resetAfterValue);
        resetAfterSteps = r >= 1 && r < kNeverReset ? r + 1 : kNeverReset;
        resetAfterSlot->changed = false;
    }
    // Defaults for every early return: no notes, no hold, full gate.
    hold = false;
    gate = 1.0f;
    count = 0;
    const NoteMap& keys = performer->keys;
    // With no keys nothing is played, but the walk's position is kept.
    if (keys.allOff())
        return;

    const int d = intSetting(directionValue);
    // A new direction mode restarts the walk from an end key.
    if (d != lastDirectionMode) {
        lastDirectionMode = d;
        reset();
    }
    // Setting 0 means one octave; the limit keeps at most 16.
    octaveCount = clampInt(intSetting(octavesValue), 0, kMaxOctaves - 1) + 1;
    order.order = intSetting(orderValue);
    // Direction modes outside 0 to 6 walk upwards.
    chooseKey(d >= 0 && d <= 6 ? d : 0);
    if (currentKey < 0 || currentKey > 127)
        return; // an order outside 0 to 6 left no key chosen
    // Keeps the shift at most 180 semitones.
    currentOctave = clampInt(currentOctave, 0, kMaxOctaves - 1);

    // Octave 2 shifts by 24.
    const int shift = 12 * currentOctave;
    if (order.order == 6) {
        // The chord runs upwards from the softest present key (ties: the
        // lower key); keys below it are left out.
        int start = -1;
        for (int k = 0; k < 128; ++k)
            if (keys.present(k) && (start < 0 || keys.velocity[k] < keys.velocity[start]))
                start = k;
        // If start stayed -1, the k >= 0 test leaves count at 0.
        for (int k = start; k >= 0 && k < 128 && count < kMaxGeneratedNotes; ++k)
            if (keys.present(k))
                notes[count++] = limitTop(k + shift);
    } else {
        // limitTop keeps the note at or below 127 while keeping its pitch class.
        notes[count++] = limitTop(currentKey + shift);
    }

    float velocity;
    // Mode 1 takes the velocity of keys.earliestKey(), mode 2 that of keys.latestKey(), others
    // that of the arpeggiated key, even when order 6 plays a chord.
    switch (intSetting(velocityModeValue)) {
    case 1: velocity = keys.velocity[keys.earliestKey()]; break;
    case 2: velocity = keys.velocity[keys.latestKey()]; break;
    default: velocity = keys.velocity[currentKey]; break;
    }
    for (int i = 0; i < count; ++i) {
        velocities[i] = velocity;
        // Each note records the octave shift it was given.
        offsets[i] = shift;
    }
    Debug::log(12, "NoteGen %d velo %.2g\n", notes[0], static_cast<double>(velocity));
}

// --- Sequencer -----------------------------------------------------------------

void Sequencer::init(Performer* p) {
    performer = p;
    ParamHost& host = p->paramHost;
    bindDefault(host, kPlayModePid, &playModeValue);
    bindDefault(host, kStepCountPid, &stepCountValue);
    bindDefault(host, kScaleTypePid, &scaleTypeValue);
    bindDefault(host, kScaleRootPid, &scaleRootValue);
    bindDefault(host, kStartModePid, &startModeValue);
    // Step s, value j goes to pid 635 + 12 s + j: step 2, value 3 is pid 662.
    for (int s = 0; s < kSteps; ++s)
        for (int j = 0; j < kValuesPerStep; ++j)
            bindDefault(host, kFirstStepPid + kValuesPerStep * s + j, &steps[s][j]);
    // Kept so the scale is rebuilt only when the type or root changes.
    scaleTypeSlot = &host.slots[kScaleTypePid];
    scaleRootSlot = &host.slots[kScaleRootPid];
    // Reads the matrix's constant zero while a timbre is present, so only pid 631 sets the count.
    stepCountModulation = p->timbre ? &p->timbre->modMatrix.zero : nullptr;
}

int Sequencer::stepCount() const {
    const float mod = stepCountModulation ? *stepCountModulation : 0.0f;
    // Computed in long long so large settings cannot overflow; setting 15 with no modulation gives
    // 16 steps.
    const long long n = static_cast<long long>(intSetting(stepCountValue)) + intSetting(63.0f * mod) + 1;
    // Zero or negative results play one step.
    if (n < 2)
        return 1;
    return n > kSteps ? kSteps : static_cast<int>(n);
}

void Sequencer::setUpScaleIfDue() {
    if (!scaleTypeSlot || !scaleRootSlot || !(scaleTypeSlot->changed || scaleRootSlot->changed))
        return;
    const int rootSetting = intSetting(scaleRootValue);
    // Root setting 0 roots the scale on the played key; a setting r of 1 or more fixes the root at
    // pitch class r - 1.
    relativeRoot = rootSetting == 0;
    scale.create(intSetting(scaleTypeValue), rootSetting <= 0 ? 0 : rootSetting - 1);
    // Both flags are cleared, so a change to both values causes one rebuild.
    scaleTypeSlot->changed = false;
    scaleRootSlot->changed = false;
}

void Sequencer::start() {
    // Builds any pending scale before the first step.
    setUpScaleIfDue();
    reset();
}

void Sequencer::reset() {
    bounce = 0;
    const int l = stepCount();
    switch (intSetting(startModeValue)) {
    // l is at least 1, so the modulo is always defined.
    case 2: position = random.next() % l; break;
    case 1:
        // Mode 1 resumes where the sequence stopped; only a stopped one (-1) restarts at step 0.
        if (position < 0)
            position = 0;
        break;
    case 0: {
        const int m = intSetting(playModeValue);
        // Backward play starts at the last step, the other known modes at the first; unknown modes
        // keep the position.
        if (m == 1)
            position = l - 1;
        else if (m == 0 || (m >= 2 && m <= 5))
            position = 0;
        break;
    }
    default: break;
    }
    currentStep = position;
    for (float& lane : lanes)
        lane = 0.0f;
    // Forces the first getNotes to treat the latest key as new.
    lastKey = -1;
}

void Sequencer::advance(int m) {
    const int l = stepCount();
    // A one-step sequence stays on step 0 in every mode.
    if (l == 1) {
        position = 0;
        return;
    }
    switch (m) {
    case 1: position = (position + l - 1) % l; break;
    // Mode 2 with 4 steps plays 0, 1, 2, 3, 2, 1, 0, 1; bounce records the direction between
    // calls.
    case 2:
    case 3:
        if (bounce) {
            if (position > 0) {
                position = (position + l - 1) % l;
            } else {
                bounce = 0;
                if (m == 2)
                    position = 1; // mode 3 plays the bottom step twice
            }
        } else if (position < l - 1) {
            position = (position + 1) % l;
        } else {
            bounce = 1;
            if (m == 2)
                position = l - 2; // mode 3 plays the top step twice
        }
        break;
    // Mode 4 plays the steps once and then stops at -1 until a new key restarts it in getNotes.
    case 4: position = position < l - 1 ? position + 1 : -1; break;
    default: position = (position + 1) % l; break;
    }
}

void Sequencer::getNotes(int* notes, int* offsets, float* velocities, int& count, bool& hold, float& gate) {
    count = 0;
    hold = false;
    gate = 1.0f;
    // With no key present the steps go on from key -1.
    const int key = performer->keys.latestKey();
    const int m = intSetting(playModeValue);
    // A new latest key restarts mode 4; mode 5 plays a step only when the key changes.
    if (key != lastKey) {
        if (m == 4)
            position = 0;
        lastKey = key;
    } else if (m == 5) {
        return; // one step per new key
    }
    if (position < 0)
        return;
    // Keeps steps[position] inside the table.
    if (position >= kSteps)
        position = 0;

    currentStep = position;
    const float* step = steps[position];
    // Step value 0 selects the kind: 1 rests (no note), 2 holds the sounding notes, any other
    // value plays.
    const int kind = intSetting(step[0]);
    count = kind == 1 ? 0 : 1;
    hold = kind == 2;
    setUpScaleIfDue();

    // Step value 1 holds the offset from the key plus 24. The offsets of
    // this system's controller values are small; the limit keeps the
    // arithmetic inside int for any value.
    const int f = clampInt(intSetting(step[1]), -100000, 100000);
    // With a fixed root, g is the pitch class of key plus offset and base is the C at or below
    // that note; with the relative root both are taken from the offset alone, so the scale sits on
    // the key.
    const int g = relativeRoot ? mod12(f) : mod12(key + f);
    const int base = key + f - g;
    const int e = scale.nextElementIdx(g); // -1 while the scale is empty
    // Example with a fixed root, key 60, value 26: g = 2, base = 84; if the scale's next element
    // is 4 the note is 88 - 24 = 64. An element below g lies in the next octave, hence the 12.
    int u = base + e + (e < g ? 12 : 0);
    // Raises the note by whole octaves so that it is at least 24 before the 24 is removed, so the
    // result is never negative.
    if (u < 24)
        u += 12 * ((24 - u + 11) / 12);
    u -= 24;
    if (u > 127)
        u -= 12 * ((u - 127 + 11) / 12);

    notes[0] = u;
    offsets[0] = 0;
    // Step values 2 and 3 give the velocity and a factor on the track's gate.
    velocities[0] = step[2];
    gate = step[3];
    for (int i = 0; i < kLanes; ++i)
        lanes[i] = 2.0f * step[4 + i] - 1.0f;
    // Advances after reading, so currentStep names the step just played.
    advance(m);
}

// --- Rhythm generator ------------------------------------------------------------

const double RhythmGenerator::StepVals[17] = {4.0,       3.0,   2.0,     1.5,        1.0,   0.75,
                                              2.0 / 3.0, 0.5,   0.375,   1.0 / 3.0,  0.25,  0.1875,
                                              1.0 / 6.0, 0.125, 0.09375, 1.0 / 12.0, 0.0625};

// Read only by RhythmGenerator::init, which repeats each 16-step row twice across the 32 pattern
// steps.
const int TarquenPatterns[15][16] = {
    {1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1}, {1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1}, {1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1}, {1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0},
    {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0}, {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0},
    {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0}, {1, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1}, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0},
};

void RhythmGenerator::init(ParamHost& host, Time* t, const float* gateMod, const float* swingMod) {
    time = t;
    bindDefault(host, kGatePid, &gate);
    bindDefault(host, kStepValuePid, &stepValue);
    bindDefault(host, kSwingPid, &swing);
    bindDefault(host, kPatternPid, &pattern);
    bindDefault(host, kWholeBeatPid, &wholeBeat);
    gateSlot = &host.slots[kGatePid];
    stepValueSlot = &host.slots[kStepValuePid];
    swingSlot = &host.slots[kSwingPid];
    patternSlot = &host.slots[kPatternPid];
    wholeBeatSlot = &host.slots[kWholeBeatPid];
    gateModulation = gateMod;
    swingModulation = swingMod;
    // Pattern 0 plays every step; pattern 2k + 1 rests and pattern 2k + 2
    // ties where row k is silent.
    for (PatternStep& s : patterns[0])
        s = {1, 1.0f};
    // Row 0 fills pattern 1 (silent steps rest) and pattern 2 (silent steps tie).
    for (int k = 0; k < 15; ++k) {
        for (int i = 0; i < kPatternSteps; ++i) {
            const bool sounds = TarquenPatterns[k][i % 16] != 0;
            patterns[2 * k + 1][i] = {static_cast<std::uint8_t>(sounds ? 1 : 0), 1.0f};
            patterns[2 * k + 2][i] = {static_cast<std::uint8_t>(sounds ? 1 : 2), 1.0f};
        }
    }
    patternLength = kPatternSteps;
}

void RhythmGenerator::restartClock() {
    const double beat = time ? time->beatPosition : 0.0;
    clockStart = beat;
    nextStepTime = beat;
    // Aligns the first step to a whole beat; a beat position just past one, such as 3.02, gives 3
    // and starts at once, while 3.5 waits for 4.
    if (transport && wholeBeat > 0.1f)
        nextStepTime = std::ceil(static_cast<float>(beat) - 0.042f);
    // kNone keeps the note-end and step tests false until a step has started.
    noteOffTime = kNone;
    stepStart = kNone;
}

// --- Track -------------------------------------------------------------------------

void Track::clearNotes() {
    for (int i = 0; i < kMaxGeneratedNotes; ++i) {
        // -1 marks an empty entry.
        previousNotes[i] = -1;
        notes[i] = -1;
        offsets[i] = 0;
    }
    noteCount = 0;
}

// The released notes become previousNotes, which the next onsets hand to the allocator; unused
// entries become -1.
void Track::releaseNotes() {
    const int n = clampInt(noteCount, 0, kMaxGeneratedNotes);
    for (int i = 0; i < n; ++i) {
        if (player)
            player->doOffset(notes[i]);
        previousNotes[i] = notes[i];
    }
    for (int i = n; i < kMaxGeneratedNotes; ++i)
        previousNotes[i] = -1;
}

double Track::gateFraction() const {
    const float mod = gateModulation ? *gateModulation : 0.0f;
    // Gate 0.5 with no modulation ends the notes halfway through the step.
    return clamp01(rhythm->gate + mod);
}

void Track::run(bool, bool) {
    // Disabled tracks, tracks without a generator or rhythm, and a player set up without a timbre
    // do nothing.
    if (!enabled || !generator || !rhythm || !player || !time || !performer)
        return;
    RhythmGenerator& r = *rhythm;

    if (r.stepValueSlot && r.stepValueSlot->changed) {
        // The index is clamped to the table: 4 gives 1 beat, 7 half a beat. Until the first change
        // the base length stays 1 beat.
        r.baseStepLength = RhythmGenerator::StepVals[clampInt(intSetting(r.stepValue), 0, 16)];
        r.stepValueSlot->changed = false;
    }
    if (r.patternSlot && r.patternSlot->changed) {
        r.patternIndex = clampInt(intSetting(r.pattern), 0, RhythmGenerator::kPatterns - 1);
        r.patternSlot->changed = false;
    }

    // Transport.
    if (!(time->syncValue > 0.1f)) {
        if (r.transport) {
            r.transport = false;
            r.restartClock();
        }
    } else if (time->syncStart != r.transport) {
        r.transport = time->syncStart;
        r.restartClock();
    }

    const float now = static_cast<float>(time->beatPosition);
    const int patternIndex = clampInt(r.patternIndex, 0, RhythmGenerator::kPatterns - 1);
    const int length = clampInt(r.patternLength, 1, RhythmGenerator::kPatternSteps);
    // Wraps a position left outside a shortened pattern.
    if (r.patternPosition < 0 || r.patternPosition >= length)
        r.patternPosition = 0;

    // Note end; a tie in the coming step keeps the notes.
    if (now >= r.noteOffTime) {
        const int coming = r.patterns[patternIndex][r.patternPosition].kind;
        r.noteOffTime = RhythmGenerator::kNone;
        // The notes end only if the last step played, they still sound and the generator does not
        // hold them.
        if (r.played && coming != 2 && state == kSounding && !hold) {
            releaseNotes();
            state = kReleased;
        }
    }
    if (now < r.nextStepTime)
        return;

    // A step begins.
    const double t = r.nextStepTime;
    r.stepStart = t;
    // Provisional, from the previous step's length; it is replaced below once the new length and
    // the generator's gate are known.
    r.noteOffTime = t + gateFraction() * r.stepLength;
    const float w = r.swing + (swingModulation ? *swingModulation : 0.0f);
    // A negative or NaN swing gives 0.1, above 1 gives 1.9; swing 0.5 gives 1.0, so steps are
    // even.
    float factor = !(w >= 0.0f) ? 0.1f : (w > 1.0f ? 1.9f : 0.1f + 1.8f * w);
    // Odd steps take the mirrored factor, so each pair lasts two base lengths: swing 0.75 gives
    // 1.45 then 0.55.
    if (r.stepCounter & 1)
        factor = 2.0f - factor;
    r.stepLength = factor * r.baseStepLength;
    r.nextStepTime = t + r.stepLength;
    const RhythmGenerator::PatternStep step = r.patterns[patternIndex][r.patternPosition];
    // Wraps at an even count, so the swing's alternation goes on.
    r.stepCounter = (r.stepCounter + 1) & 0x3fffffff;
    r.patternPosition = (r.patternPosition + 1) % length;
    r.played = step.kind == 1;
    if (step.kind != 1)
        return; // rest or tie: the sounding notes go on

    // Ends the old notes before the new onsets, so their notes become the previous notes.
    if (state == kSounding && !hold)
        releaseNotes();

    float gateFactor = 1.0f;
    if (hold) {
        // While holding, the generator is still asked for notes but they go to scratch buffers, so
        // the sounding notes stay; only an empty answer ends them. The call also updates hold for
        // the next step.
        int scratchNotes[kMaxGeneratedNotes];
        int scratchOffsets[kMaxGeneratedNotes];
        float scratchVelocities[kMaxGeneratedNotes];
        int count = 0;
        generator->getNotes(scratchNotes, scratchOffsets, scratchVelocities, count, hold, gateFactor);
        if (count <= 0) {
            releaseNotes();
            state = kReleased;
        }
    } else {
        float velocities[kMaxGeneratedNotes];
        int count = 0;
        generator->getNotes(notes, offsets, velocities, count, hold, gateFactor);
        noteCount = clampInt(count, 0, kMaxGeneratedNotes);
        const long long clock = static_cast<long long>(time->sampleClock);
        for (int i = 0; i < noteCount; ++i) {
            // Folding keeps the allocator's note and the generatedNotes index within 0 to 127.
            const int n = foldNote(notes[i]);
            const float v = velocities[i] * step.velocityFactor;
            if (performer->monoFlag == 1)
                performer->allocator.doOnsetMonoVoice(n, previousNotes[i], v, clock, performer->lastNoteOnSource);
            else
                performer->allocator.doOnsetVoice(n, previousNotes[i], v, clock, performer->lastNoteOnSource);
            player->generatedNotes[n] = 100;
        }
        state = kSounding;
    }
    // Step length 0.5, gate 0.5 and factor 1 end the notes 0.25 beats after the step starts.
    r.noteOffTime = r.stepStart + gateFraction() * gateFactor * r.stepLength;

    // The count stops at kNeverReset, so it cannot overflow; reaching the generator's reset count
    // restarts the generator, the swing alternation and the pattern.
    if (stepCounter < kNeverReset)
        ++stepCounter;
    if (stepCounter >= generator->getResetAfterSteps()) {
        generator->reset();
        r.stepCounter = 0;
        r.patternPosition = 0;
        stepCounter = 0;
    }
}

// --- Player ------------------------------------------------------------------------

void Player::init(Performer* p) {
    performer = p;
    keys = &p->keys;
    // Without a timbre, time and the zero pointers stay null and the tracks never run.
    time = p->timbre ? &p->timbre->time : nullptr;
    allocator = &p->allocator;
    offGenerator.init(p);
    arpeggiator.init(p);
    sequencer.init(p);
    const float* zero = p->timbre ? &p->timbre->modMatrix.zero : nullptr;
    rhythm.init(p->paramHost, time, zero, zero);
    for (Track& t : tracks) {
        t.enabled = false;
        t.time = time;
        t.performer = p;
        t.player = this;
        t.generator = nullptr;
        t.rhythm = nullptr;
        t.hold = false;
        // The matrix has no destinations for the gate and swing in this
        // system: they read its constant zero.
        t.gateModulation = zero;
        t.swingModulation = zero;
        t.clearNotes();
        t.state = Track::kReleased;
        t.stepCounter = 0;
    }
    // The generator type is read once here.
    bindDefault(p->paramHost, kGeneratorTypePid, &generatorTypeValue);
    generatorType = intSetting(generatorTypeValue);
    // Only track 0 is enabled and clocked; the others have no rhythm.
    tracks[0].enabled = true;
    tracks[0].rhythm = &rhythm;
    selectGenerator(generatorType);
    // Starts the sequencer at step 0 rather than stopped.
    sequencer.currentStep = 0;
    sequencer.position = 0;
    running = false;
    active = false;
    for (std::uint8_t& m : generatedNotes)
        m = 0;
    allKeysUp = true;
}

NoteGenerator* Player::generatorFor(int type) {
    switch (type) {
    case 0: return &offGenerator;
    case 1: return &arpeggiator;
    case 2: return &sequencer;
    // Other types leave track 0 without a generator, so it does nothing.
    default: return nullptr;
    }
}

void Player::selectGenerator(int type) {
    tracks[0].generator = generatorFor(type);
    for (int i = 1; i < kNumTracks; ++i)
        tracks[i].generator = nullptr;
}

void Player::updateActivationFromNotes() {
    // Acts only on transitions: while the key state stays the same, repeated calls do nothing.
    const bool anyKey = keys && !keys->allOff();
    if (active && !anyKey) {
        active = false;
        for (Track& t : tracks)
            if (t.generator)
                t.generator->stop();
        for (Track& t : tracks)
            t.state = Track::kReleased;
        releaseAllVoices();
    } else if (!active && anyKey) {
        active = true;
        for (Track& t : tracks) {
            t.stepCounter = 0;
            if (t.rhythm) {
                RhythmGenerator& r = *t.rhythm;
                // The transport flag is set first, so restartClock can wait for a whole beat.
                r.transport = time && time->syncValue > 0.1f ? time->syncStart : false;
                r.restartClock();
                r.stepCounter = 0;
                r.patternPosition = 0;
                r.played = false;
            }
            if (t.generator)
                t.generator->start();
            t.hold = false;
            t.state = Track::kStarted;
        }
    }
}

void Player::releaseAllVoices() {
    if (allocator)
        allocator->releaseAllVoices(time ? static_cast<long long>(time->sampleClock) : 0);
    // Emptied lists leave no previous notes for the next onsets.
    for (Track& t : tracks)
        t.clearNotes();
}

void Player::stopTracks() {
    for (Track& t : tracks) {
        if (t.generator)
            t.generator->stop();
        t.state = Track::kReleased;
    }
    releaseAllVoices();
}

void Player::doOffset(int note, int) {
    const int n = foldNote(note);
    const long long clock = time ? static_cast<long long>(time->sampleClock) : 0;
    Timbre* timbre = performer ? performer->timbre : nullptr;
    // In mono the matching voices of this timbre are moved straight to a queued release with
    // velocity 0 at the current clock.
    if (performer && performer->monoFlag == 1) {
        // Clears the allocator's record of the last mono note.
        allocator->lastMonoNote = -1;
        Ensemble* e = timbre ? timbre->ensemble : nullptr;
        if (e) {
            for (Voice& v : e->voices) {
                if (v.owner != timbre)
                    continue;
                const int s = v.state.load(std::memory_order_relaxed);
                const bool cancelled = v.cancelled.load(std::memory_order_relaxed);
                // A queued onset or legato matches only while silenced and not cancelled, by its
                // queued note; an active voice matches by its note.
                const bool queuedMatch = (s == kVoiceOnsetQueued || s == kVoiceLegatoQueued) &&
                                         v.silenced.load(std::memory_order_relaxed) && !cancelled && v.queued.note == n;
                const bool activeMatch = s == kVoiceActive && !cancelled && v.note == n;
                if (queuedMatch || activeMatch) {
                    v.state.exchange(kVoiceReleaseQueued);
                    v.queuedReleaseVelocity = 0.0f;
                    v.queuedReleaseTime = clock;
                }
            }
        }
    } else if (allocator) {
        // In poly the allocator releases the voice of note n.
        allocator->doReleaseVoice(n, 0.0f, clock);
    }
    // Marks the note as released by the generator (100 marks an onset).
    generatedNotes[n] = 2;
}

} // namespace tul
