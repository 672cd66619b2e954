// The computer keyboard's notes on their way from the editor to the audio
// callback: which notes are on, per MIDI channel, and the note events not
// yet played.
//
// Threading contract:
// - noteOn and noteOff: the message thread (the editor's key listener), one
//   thread at a time. They queue into a fixed ring and set or clear atomic
//   note flags: no lock the audio thread could wait on.
// - The audio callback takes the queued events (events()) without waiting
//   or allocating.
// - reset: preparation and release, which never run while the audio
//   callback runs; it may run while the message thread adds.
#pragma once

#include "plugin/MidiInputQueue.h"

#include <atomic>
#include <cstdint>

class KeyboardState {
public:
    static constexpr int kNumChannels = 16;
    static constexpr int kNumNotes = 128;

    KeyboardState() = default;
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

    // Queues a note-on (velocity 0 to 1, sent as round(velocity x 127)) and
    // marks the note on. Channels 1 to 16 and notes 0 to 127; anything else
    // is ignored. A note-on is only queued while the ring keeps room for the
    // note-off of every note that is on, this one included, so a note that
    // starts can always be stopped.
    void noteOn(int midiChannel, int note, float velocity);
    // Queues a note-off for a note that is on and marks it off; a note that
    // is not on sends nothing.
    void noteOff(int midiChannel, int note, float velocity);
    bool isNoteOn(int midiChannel, int note) const;

    // Forgets every note that is on and drops the queued events.
    void reset();

    // The audio callback's side of the queue.
    MidiInputQueue& events() noexcept { return queue; }

private:
    static constexpr int kWords = kNumNotes / 32;
    static bool isValid(int midiChannel, int note);
    int notesOn() const;

    MidiInputQueue queue;
    std::atomic<std::uint32_t> onFlags[kNumChannels][kWords] = {};
};
