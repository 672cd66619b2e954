/*
 * Keeps a state, velocity and note-on time for each of 128 keys and finds held keys by velocity or
 * by press time. NoteOrder walks the keys that keys->present reports, with current as its cursor.
 * Orders 0 and 1 go by press time, 2 and 3 by key, and 4 and 5 by velocity. Order 6 finds first
 * and last by press time but has no next or previous key. Every comparison breaks ties by key
 * number, so each order is strict and a walk never skips or repeats a key whose velocity or time
 * equals another's.
 */
#include "engine/notemap.h"

#include <cstring>

namespace tul {

namespace {

// Softest first, ties to the lower key.
bool softerThan(const NoteMap& m, int a, int b) {
    return m.velocity[a] < m.velocity[b] || (m.velocity[a] == m.velocity[b] && a < b);
}

// Pressed first first, ties to the lower key.
bool earlierThan(const NoteMap& m, int a, int b) {
    return m.noteOnTime[a] < m.noteOnTime[b] || (m.noteOnTime[a] == m.noteOnTime[b] && a < b);
}

} // namespace

void NoteMap::reset() {
    for (int k = 0; k < 128; ++k) {
        keyState[k] = kUp;
        velocity[k] = 0.0f;
        noteOnTime[k] = 0;
    }
    changed = false;
    lastKey = -1;
    sustainPedal = false;
    previousNote = -1;
}

bool NoteMap::allOff() const {
    // Asked several times per block: eight key states per word (kUp is 0).
    static_assert(kUp == 0 && sizeof keyState % sizeof(std::uint64_t) == 0, "key states as words");
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < sizeof keyState; i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, keyState + i, sizeof word);
        any |= word;
    }
    return any == 0;
}

// This finds the softest held key that is louder than key under the tie-broken order; key itself
// need not be held. With key 60 at 0.5, key 64 at 0.5 and key 67 at 0.8, it gives 64 for 60 and 67
// for 64.
int NoteMap::getNextHigherVeloNote(int key) const {
    if (key < 0 || key > 127)
        return -1;
    int best = -1;
    for (int j = 0; j < 128; ++j) {
        if (j == key || keyState[j] == kUp || !softerThan(*this, key, j))
            continue;
        if (best < 0 || softerThan(*this, j, best))
            best = j;
    }
    return best;
}

// This mirrors the method above: it finds the loudest held key softer than key, and -1 when there
// is none.
int NoteMap::getNextLowerVeloNote(int key) const {
    if (key < 0 || key > 127)
        return -1;
    int best = -1;
    for (int j = 0; j < 128; ++j) {
        if (j == key || keyState[j] == kUp || !softerThan(*this, j, key))
            continue;
        if (best < 0 || softerThan(*this, best, j))
            best = j;
    }
    return best;
}

int NoteMap::earliestKey() const {
    int best = -1;
    for (int j = 0; j < 128; ++j)
        if (keyState[j] != kUp && (best < 0 || earlierThan(*this, j, best)))
            best = j;
    return best;
}

int NoteMap::latestKey() const {
    int best = -1;
    for (int j = 0; j < 128; ++j)
        if (keyState[j] != kUp && (best < 0 || earlierThan(*this, best, j)))
            best = j;
    return best;
}

// --- NoteOrder ---------------------------------------------------------------

bool NoteOrder::before(int o, int a, int b) const {
    // Callers pass only 0 to 5, so the default case serves order 5.
    switch (o) {
    case 0: return earlierThan(*keys, a, b);
    case 1: return earlierThan(*keys, b, a);
    case 2: return a < b;
    case 3: return a > b;
    case 4: return softerThan(*keys, a, b);
    default: // 5
        return softerThan(*keys, b, a);
    }
}

// last = false gives the first key in the order and last = true gives the final one; with no key
// present the result is -1.
int NoteOrder::extreme(int o, bool last) const {
    int best = -1;
    for (int j = 0; j < 128; ++j) {
        if (!keys->present(j))
            continue;
        if (best < 0 || (last ? before(o, best, j) : before(o, j, best)))
            best = j;
    }
    return best;
}

// The key that follows (or precedes) the current key in the order; the
// current key need not be present itself. Orders 4 and 5 step exactly as the
// key map's velocity walks.
int NoteOrder::neighbour(int o, bool next) const {
    // An out-of-range cursor gives -1, so once a walk has run off its end, later steps stay at -1.
    if (current < 0 || current > 127)
        return -1;
    int best = -1;
    for (int j = 0; j < 128; ++j) {
        if (j == current || !keys->present(j))
            continue;
        if (next ? !before(o, current, j) : !before(o, j, current))
            continue;
        if (best < 0 || (next ? before(o, j, best) : before(o, best, j)))
            best = j;
    }
    return best;
}

// With no key map, or an order outside 0 to 6, current stays as it was and is returned.
int NoteOrder::getFirstNote() {
    if (keys && order >= 0 && order <= 6)
        current = extreme(order == 6 ? 0 : order, false);
    return current;
}

int NoteOrder::getLastNote() {
    if (keys && order >= 0 && order <= 6)
        current = extreme(order == 6 ? 0 : order, true);
    return current;
}

// Under order 6 a step always ends the walk, which leaves getFirstNote and getLastNote as its only
// results.
int NoteOrder::getNextNote() {
    if (keys && order >= 0 && order <= 6)
        current = order == 6 ? -1 : neighbour(order, true);
    return current;
}

int NoteOrder::getPrevNote() {
    if (keys && order >= 0 && order <= 6)
        current = order == 6 ? -1 : neighbour(order, false);
    return current;
}

} // namespace tul
