// The performer of a timbre: key map, note generators and their tracks.
#pragma once

#include "engine/allocator.h"
#include "engine/params.h"

#include <cstdint>

namespace tul {

// Which keys are down, sustained or latched, kept by the note entries.
class NoteMap {
public:
    enum KeyState : std::uint8_t { kUp = 0, kHeld = 1, kSustained = 2, kLatched = 3 };

    std::uint8_t keyState[128] = {};
    float velocity[128] = {};
    std::uint64_t noteOnTime[128] = {}; // sample clock of the key-down
    bool changed = false;
    int lastKey = -1;
    bool sustainPedal = false;
    int previousNote = -1;         // previous-note argument of the next onset (glide start)
    float previousNoteReset = 0.0f; // pid 608
};

class Performer {
public:
    Performer() { paramHost.setParamHostName("Performer::ParamHost"); }
    ParamHost paramHost;
    int monoFlag = 0; // 0 poly, 1 mono
    NoteMap keys;
    VoiceAllocator allocator;
};

} // namespace tul
