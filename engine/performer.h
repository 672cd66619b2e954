// The performer of a timbre: key map, voice allocator and the generator
// section (arpeggiator, sequencer and their tracks) that can play the voices
// in the keys' stead.
//
// Its parameters are engine pids without descriptors, bound on its endpoint
// "Performer::ParamHost"; they stay at 0 unless a configured controller map
// reaches them, so by default the section is off and the keys play the
// voices directly. Audio thread only.
#pragma once

#include "engine/allocator.h"
#include "engine/notemap.h"
#include "engine/params.h"
#include "engine/player.h"

#include <cstdint>

namespace tul {

class Timbre;

class Performer {
public:
    static constexpr int kPreviousNoteResetPid = 608;
    static constexpr int kMonoPid = 609;
    static constexpr int kLatchPid = 610;
    static constexpr int kChordLatchPid = 611;
    static constexpr int kSectionPid = 618;

    Performer() { paramHost.setParamHostName("Performer::ParamHost"); }
    Performer(const Performer&) = delete;
    Performer& operator=(const Performer&) = delete;

    // Part of the ensemble's initialisation: binds every performer pid to
    // its member at the default (0), resets the key map, the latch flags and
    // the key-entry fields, switches the section off and wires the player.
    void init(Timbre* owner);

    // Key-up (the ensemble's note-off entry): latches, sustains or releases
    // the key and its voices.
    void noteOff(int note, float velocity, unsigned long long time, int source);

    // Once per block, before the voices: drains the endpoint, applies the
    // changed latch, mono, section and generator-type values, follows the
    // keys and runs the tracks while the section plays.
    void calc16();

    // The section is switched off: generators stopped, generated voices
    // released, the keys play the voices again.
    void stopSection();

    // True when the previous-note reset option (pid 608) is on.
    bool previousNoteResetOn() const { return intSetting(keys.previousNoteReset) == 1; }

    // Releases every latched key (voices too, unless the section drives
    // them).
    void releaseLatchedKeys();

    ParamHost paramHost;
    Timbre* timbre = nullptr;
    int monoFlag = 0; // 0 poly, 1 mono
    float monoValue = 0.0f;
    bool latch = false;
    float latchValue = 0.0f;
    bool chordLatch = false;
    float chordLatchValue = 0.0f;
    NoteMap keys;
    float sectionValue = 0.0f; // pid 618
    bool drive = false;        // the section plays the voices; keys only update the key map
    VoiceAllocator allocator;
    Player player;
    int lastNoteOnSource = 0;
    int sourcePerKey[128];
    std::uint64_t lastNoteOnTime = 0;
    std::uint64_t lastTriggerTime = 0;
    std::uint64_t lastKeyUpTime = 0;

private:
    void applyMono();
    void applySection();
};

} // namespace tul
