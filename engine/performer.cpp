/*
 * Turns key-ups and a few performance parameters of one timbre into key-map changes and allocator
 * calls, and runs the timbre's player of generated tracks. init binds five parameters to fields,
 * writes their defaults and resets all key state. calc16 runs each block: it drains the parameter
 * queues, handles the changed flags of latch, chord latch, mono, section and generator type in
 * that order, then updates the player from the key map. While drive is set, releases do not reach
 * the allocator and key-ups change only the key map.
 */
#include "engine/performer.h"

#include "engine/ensemble.h"
#include "engine/timbre.h"
#include "engine/voice.h"

namespace tul {

void Performer::init(Timbre* owner) {
    timbre = owner;
    // The default is written at once because the queue delivers only later changes.
    // previousNoteReset is bound here since keys.reset leaves it alone.
    auto bindDefault = [this](int pid, float* target) {
        paramHost.bind(pid, target);
        *target = Param::infos[pid].defaultValue;
    };
    bindDefault(kPreviousNoteResetPid, &keys.previousNoteReset);
    bindDefault(kMonoPid, &monoValue);
    bindDefault(kLatchPid, &latchValue);
    bindDefault(kChordLatchPid, &chordLatchValue);
    bindDefault(kSectionPid, &sectionValue);

    keys.reset();
    latch = false;
    chordLatch = false;
    for (int& s : sourcePerKey)
        s = -1;
    lastNoteOnSource = 0;
    lastNoteOnTime = 0;
    lastTriggerTime = 0;
    lastKeyUpTime = 0;
    // The section value is back at 0, so the section is off; the keys play
    // the voices again.
    drive = false;
    player.init(this);
}

// Latched keys always return to up, but their voices are released only while the keys play the
// voices (drive off).
void Performer::releaseLatchedKeys() {
    for (int k = 0; k < 128; ++k) {
        if (keys.keyState[k] != NoteMap::kLatched)
            continue;
        if (!drive)
            allocator.doReleaseVoice(k, 0.0f, 0);
        keys.keyState[k] = NoteMap::kUp;
        keys.changed = true;
    }
}

void Performer::noteOff(int note, float velocity, unsigned long long time, int source) {
    if (note < 0 || note > 127)
        return;
    // Under either latch, a held key is latched instead of released; a key-up for a key that is
    // not held is ignored. In mono without drive, the new latched key clears every other one.
    if (latch || chordLatch) {
        if (keys.keyState[note] != NoteMap::kHeld)
            return;
        keys.keyState[note] = NoteMap::kLatched;
        keys.lastKey = note;
        keys.changed = true;
        if (monoFlag == 1 && !drive) {
            for (int k = 0; k < 128; ++k) {
                if (k != note && keys.keyState[k] == NoteMap::kLatched) {
                    keys.keyState[k] = NoteMap::kUp;
                    keys.changed = true;
                }
            }
        }
        return;
    }
    // The pedal turns the key-up into a sustained key with velocity 0 and releases nothing now.
    if (keys.sustainPedal) {
        keys.keyState[note] = NoteMap::kSustained;
        keys.lastKey = note;
        keys.velocity[note] = 0.0f;
        keys.changed = true;
        return;
    }
    keys.keyState[note] = NoteMap::kUp;
    keys.changed = true;
    lastKeyUpTime = time;
    const long long t = static_cast<long long>(time);
    if (!drive && monoFlag == 1) {
        // The mono release may hand back a note, which becomes the glide start of the next onset;
        // without one, the previous note is cleared only when the reset option is on.
        const int r = allocator.doReleaseMonoVoice(note, keys.previousNote, velocity, &keys, t, source);
        if (r >= 0)
            keys.previousNote = r;
        else if (previousNoteResetOn())
            keys.previousNote = -1;
    } else {
        // In poly, the previous note is forgotten only once every key is up and the reset option
        // is on.
        if (previousNoteResetOn() && keys.allOff())
            keys.previousNote = -1;
        if (!drive)
            allocator.doReleaseVoice(note, velocity, t);
    }
}

void Performer::applyMono() {
    // Only a change of the integer setting acts. Leaving mono changes nothing else; going mono
    // also needs an owner timbre and its ensemble.
    const int m = intSetting(monoValue);
    if (m == monoFlag)
        return;
    monoFlag = m;
    if (m != 1 || !timbre || !timbre->ensemble)
        return;
    // Going mono: only the newest sounding voice keeps playing.
    Voice* keep = timbre->getNewestActiveVoice();
    const long long clock = static_cast<long long>(timbre->time.sampleClock);
    for (Voice& v : timbre->ensemble->voices) {
        if (&v == keep || v.owner != timbre)
            continue;
        const int s = v.state.load(std::memory_order_relaxed);
        // Only this timbre's voices that are queued for onset, sounding or queued for legato get a
        // queued release at velocity 0 and the current sample clock; voices already releasing are
        // left alone.
        if (s == kVoiceOnsetQueued || s == kVoiceActive || s == kVoiceLegatoQueued) {
            v.state.exchange(kVoiceReleaseQueued);
            v.queuedReleaseVelocity = 0.0f;
            v.queuedReleaseTime = clock;
        }
    }
    // Every latched key except the allocator's last mono note is dropped.
    for (int k = 0; k < 128; ++k) {
        if (k != allocator.lastMonoNote && keys.keyState[k] == NoteMap::kLatched) {
            keys.keyState[k] = NoteMap::kUp;
            keys.changed = true;
        }
    }
}

void Performer::stopSection() {
    player.running = false;
    player.active = false;
    player.stopTracks();
    for (std::uint8_t& m : player.generatedNotes)
        m = 0;
    drive = false;
}

void Performer::applySection() {
    // Above 0.1 means on; the negated test treats NaN as off too.
    if (!(sectionValue > 0.1f)) {
        stopSection();
        return;
    }
    // All voices are released before the player takes over. Types 1 and 2 activate from the held
    // keys; other types start each track's generator at once.
    allocator.releaseAllVoices(0);
    player.running = true;
    player.active = false;
    player.generatorType = intSetting(player.generatorTypeValue);
    player.selectGenerator(player.generatorType);
    if (player.generatorType == 1 || player.generatorType == 2) {
        player.updateActivationFromNotes();
    } else {
        player.active = true;
        for (Track& t : player.tracks)
            if (t.generator)
                t.generator->start();
    }
    drive = true;
}

void Performer::calc16() {
    paramHost.processQueues();
    ParamHost::Slot* s = paramHost.slots;

    // Flags are cleared before they are acted on. Turning chord latch off frees latched keys only
    // when plain latch is also off.
    if (s[kLatchPid].changed) {
        s[kLatchPid].changed = false;
        latch = latchValue > 0.1f;
        if (!latch)
            releaseLatchedKeys();
    }
    if (s[kChordLatchPid].changed) {
        s[kChordLatchPid].changed = false;
        chordLatch = chordLatchValue > 0.1f;
        if (!chordLatch && !latch)
            releaseLatchedKeys();
    }
    if (s[kMonoPid].changed) {
        s[kMonoPid].changed = false;
        applyMono();
    }
    if (s[kSectionPid].changed) {
        s[kSectionPid].changed = false;
        applySection();
    }
    // A new generator type stops running tracks but does not restart them; applySection does that.
    if (s[Player::kGeneratorTypePid].changed) {
        s[Player::kGeneratorTypePid].changed = false;
        const int type = intSetting(player.generatorTypeValue);
        if (type != player.generatorType) {
            player.generatorType = type;
            player.selectGenerator(type);
            if (player.running)
                player.stopTracks();
        }
    }

    // The player follows the keys.
    if (keys.allOff()) {
        // The generated notes are cleared once, on the block where the last key goes up.
        if (!player.allKeysUp) {
            player.allKeysUp = true;
            for (std::uint8_t& m : player.generatedNotes)
                m = 0;
        }
    } else {
        player.allKeysUp = false;
    }
    // keys.changed is consumed only here, so outside a running type 1 or 2 generator it stays set
    // until that case comes up.
    if (player.running && (player.generatorType == 1 || player.generatorType == 2) && keys.changed) {
        keys.changed = false;
        player.updateActivationFromNotes();
    }
    // Every track runs on every block while the player is running and active.
    if (player.running && player.active)
        for (Track& t : player.tracks)
            t.run(false, false);
}

} // namespace tul
