// Short MIDI messages handed from the editor or a worker thread to the audio
// callback: the playing surface's notes and the developer test's injected
// events. A fixed ring of fixed-size events: adding never touches the audio
// thread's data, taking never allocates, waits or blocks.
//
// Producers (any thread but the audio thread) serialise among themselves with
// a lock the audio thread never takes; the audio thread is the one consumer.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

class MidiInputQueue {
public:
    static constexpr int kCapacity = 1024; // events; a power of two
    static constexpr int kMaxBytes = 3;    // channel messages only

    struct Event {
        int samplePosition = 0;
        int size = 0;
        std::uint8_t bytes[kMaxBytes] = {};
    };

    MidiInputQueue() = default;
    MidiInputQueue(const MidiInputQueue&) = delete;
    MidiInputQueue& operator=(const MidiInputQueue&) = delete;

    // Producer side. Queues a message of 1 to 3 bytes (note, pressure,
    // controller, pitch bend, program change); false when the message is
    // longer (system exclusive has no place here) or the queue is full, in
    // which case nothing is queued.
    bool add(const juce::MidiMessage& message, int samplePosition);
    bool add(const std::uint8_t* bytes, int size, int samplePosition);
    // Producer side: events that can still be added. With one producing
    // thread only the consumer changes the answer meanwhile, and only
    // upwards: a producer that keeps room for the events it must send later
    // (the note-offs of its sounding notes) can count on that room.
    int freeSlots() const noexcept;

    // Consumer side (audio thread). The oldest event, if any.
    bool front(Event& event) const noexcept;
    // Removes the oldest event (nothing when empty).
    void pop() noexcept;
    bool isEmpty() const noexcept;
    // Drops every queued event. Consumer side: the audio thread, or a thread
    // that runs while the audio callback cannot (preparation, release).
    void clear() noexcept;

private:
    static constexpr std::uint32_t kMask = kCapacity - 1;
    static_assert((kCapacity & (kCapacity - 1)) == 0, "capacity must be a power of two");

    Event events[kCapacity];
    std::atomic<std::uint32_t> writeIndex{0}; // advanced by producers only
    std::atomic<std::uint32_t> readIndex{0};  // advanced by the consumer only
    juce::CriticalSection producerLock;
};
