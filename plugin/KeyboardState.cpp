/*
 * Records the computer keyboard's note events for the audio callback. noteOn and noteOff set or
 * clear one bit per channel and note, in four atomic 32-bit words per channel, and add 3-byte MIDI
 * messages to the MidiInputQueue that the audio callback reads through events(). noteOn reserves
 * room for the note-off of every note that is on.
 */
#include "plugin/KeyboardState.h"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace {

std::uint8_t midiByteOf(float velocity) {
    // Example: 0.5 gives 63.5, rounded to 64; 1 or more gives 127; a negative value, or NaN (for
    // which both comparisons fail), gives 0.
    const float v = std::round(velocity * 127.0f);
    return static_cast<std::uint8_t>(v >= 127.0f ? 127 : (v > 0.0f ? static_cast<int>(v) : 0));
}

} // namespace

bool KeyboardState::isValid(int midiChannel, int note) {
    return midiChannel >= 1 && midiChannel <= kNumChannels && note >= 0 && note < kNumNotes;
}

int KeyboardState::notesOn() const {
    int count = 0;
    for (const auto& channel : onFlags)
        for (const std::atomic<std::uint32_t>& word : channel)
            count += static_cast<int>(std::bitset<32>(word.load(std::memory_order_relaxed)).count());
    return count;
}

void KeyboardState::noteOn(int midiChannel, int note, float velocity) {
    if (!isValid(midiChannel, note))
        return;
    std::atomic<std::uint32_t>& word = onFlags[midiChannel - 1][note / 32];
    const std::uint32_t bit = 1u << (note % 32);
    // A note already on has its note-off counted in notesOn. Example: with three notes on, a new
    // note needs five free slots, while a repeat note-on of one of them needs four.
    const bool wasOn = (word.load(std::memory_order_relaxed) & bit) != 0;
    // Room for this note-on and for the note-off of every note on after it.
    if (queue.freeSlots() < notesOn() + (wasOn ? 1 : 2))
        return;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0x90 | (midiChannel - 1)), static_cast<std::uint8_t>(note),
                                   midiByteOf(velocity)};
    // The bit is set only once the event is queued, so a refused note-on leaves the note off.
    if (queue.add(bytes, 3, 0))
        word.fetch_or(bit, std::memory_order_relaxed);
}

void KeyboardState::noteOff(int midiChannel, int note, float velocity) {
    if (!isValid(midiChannel, note))
        return;
    const std::uint32_t bit = 1u << (note % 32);
    // The clear and the test are one fetch_and, so a second note-off for the same note finds the
    // bit clear and queues nothing.
    if ((onFlags[midiChannel - 1][note / 32].fetch_and(~bit, std::memory_order_relaxed) & bit) == 0)
        return;
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(0x80 | (midiChannel - 1)), static_cast<std::uint8_t>(note),
                                   midiByteOf(velocity)};
    queue.add(bytes, 3, 0);
}

bool KeyboardState::isNoteOn(int midiChannel, int note) const {
    return isValid(midiChannel, note) &&
           (onFlags[midiChannel - 1][note / 32].load(std::memory_order_relaxed) & (1u << (note % 32))) != 0;
}

void KeyboardState::reset() {
    for (auto& channel : onFlags)
        for (std::atomic<std::uint32_t>& word : channel)
            word.store(0, std::memory_order_relaxed);
    queue.clear();
}
