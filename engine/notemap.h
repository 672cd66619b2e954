// The key map of a timbre and the orders in which the note generators walk
// its keys. Audio thread only.
#pragma once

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
    int previousNote = -1;          // previous-note argument of the next onset (glide start)
    float previousNoteReset = 0.0f; // pid 608

    // Every key up, velocities and time stamps 0, pedal up, no previous
    // note. The bound reset option is left to its owner.
    void reset();

    // A key is present while held, sustained or latched.
    bool present(int key) const { return key >= 0 && key < 128 && keyState[key] != kUp; }

    // True when all 128 keys are up.
    bool allOff() const;

    // Velocity walks over the present keys; -1 for a key outside 0 to 127 or
    // when there is no such key. Higher: the softest key louder than key (or
    // as loud and above it), ties to the lower key. Lower: the loudest key
    // softer than key (or as loud and below it), ties to the higher key.
    int getNextHigherVeloNote(int key) const;
    int getNextLowerVeloNote(int key) const;

    // The present key pressed first (ties: the lower key) or last (ties: the
    // higher key); -1 when none is present.
    int earliestKey() const;
    int latestKey() const;
};

// The present keys of a key map arranged in one of seven orders:
//   0 pressed first first, 1 pressed last first, 2 key ascending, 3 key
//   descending, 4 softest first, 5 loudest first, 6 (chord) first and last
//   as order 0 with no next or previous key.
// Each operation stores its result as the current key.
class NoteOrder {
public:
    const NoteMap* keys = nullptr;
    int order = 0;
    int current = 60; // -1 for none

    int getFirstNote();
    int getLastNote();
    int getNextNote();
    int getPrevNote();

private:
    // a comes before b in the sequence of this order (orders 0 to 5).
    bool before(int order, int a, int b) const;
    int extreme(int order, bool last) const;
    int neighbour(int order, bool next) const;
};

} // namespace tul
