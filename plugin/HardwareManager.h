// The link to a connected hardware instrument: one MIDI output over which the
// plug-in sends program dumps (BPRD), user wave and wavetable dumps (UWVD),
// live parameter messages and the host's MIDI.
//
// Threads. Dumps and output changes come from the message thread (and from
// the developer test's worker thread); live messages and forwarded MIDI come
// from the host's audio thread, one call at a time. The audio thread never
// waits for the other threads, never allocates and never prints: it reaches
// the output through an atomic pointer and announces itself in a counter, and
// whoever replaces the output deletes the old one only once that counter
// shows the audio thread can no longer hold it. The other threads serialise
// among themselves with a lock the audio thread never takes.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dsp {
struct SV1Wavetable;
}

// Where the link's bytes go: one complete MIDI message per call. The link
// owns it; the default one writes to an open juce::MidiOutput, tests record.
class HardwareOutput {
public:
    virtual ~HardwareOutput() = default;

    // Message thread or worker thread, one caller at a time: the message is
    // sent before the call returns. May allocate and block.
    virtual void send(const std::uint8_t* bytes, int size) = 0;

    // Audio thread: must not allocate, take a lock another thread may hold,
    // or print.
    virtual void sendFromAudioThread(const std::uint8_t* bytes, int size) noexcept = 0;
};

// Hands messages from the audio thread to a sender thread of its own, which
// passes them on in order. The framework's immediate MIDI send allocates for
// any message longer than 8 bytes (every live sysex message) and is not safe
// to call from two threads at once on some systems, so the audio thread only
// copies bytes into a lock-free ring; the sender thread and send() deliver
// under one lock, never at the same time.
//
// The sender thread lives as long as the queue (the link makes one only for
// an open output) and sleeps while the ring is empty: a push wakes it through
// a signal that never blocks, locks or allocates.
class HardwareSendQueue : private juce::Thread {
public:
    using Deliver = std::function<void(const std::uint8_t* bytes, int size)>;

    // capacityBytes is rounded up to a power of two; each message takes its
    // length plus 4 bytes of the ring.
    HardwareSendQueue(Deliver deliver, int capacityBytes = 1 << 16);

    // Stops the sender thread, then delivers what is still queued.
    ~HardwareSendQueue() override;

    // Audio thread (one producer): queues one whole message, or drops it
    // whole when the ring has no room (counted in droppedMessages). Never
    // allocates or blocks.
    bool push(const std::uint8_t* bytes, int size) noexcept;

    // Any other thread: delivers at once, after waiting for a delivery the
    // sender thread may be making.
    void sendNow(const std::uint8_t* bytes, int size);

    int droppedMessages() const noexcept { return dropped.load(std::memory_order_relaxed); }

    // Times the sender thread has woken up since construction.
    long wakeUps() const noexcept { return wakeUps_.load(std::memory_order_relaxed); }

private:
    static constexpr int kHeaderBytes = 4;

    // Wakes the sender thread; post() is safe on the audio thread.
    class WakeSignal;

    void run() override;
    // Delivers every complete message in the ring (sender thread, or the
    // destructor once that thread has stopped).
    void drain();

    Deliver deliver;
    juce::CriticalSection deliverLock;
    std::vector<std::uint8_t> ring;
    std::uint32_t mask = 0;
    std::atomic<std::uint32_t> writePos{0}; // advanced by the audio thread only
    std::atomic<std::uint32_t> readPos{0};  // advanced by the consumer only
    std::vector<std::uint8_t> scratch;      // one message, consumer side
    std::atomic<int> dropped{0};
    std::unique_ptr<WakeSignal> wake;
    // Raised by a push, lowered by the sender thread before it drains: a
    // push posts the signal only when it raises it, so a burst of messages
    // wakes the thread once.
    std::atomic<bool> wakePending{false};
    std::atomic<long> wakeUps_{0};
};

class HardwareManager {
public:
    static constexpr int kBPRDBytes = 187;
    static constexpr int kUWVDBytes = 10887;
    static constexpr int kSoundMessageBytes = 11;
    static constexpr int kGlobalMessageBytes = 9;
    // The hardware pane's entry for no output, stored literally under
    // "MidiOutput".
    static constexpr const char* kDisabledChoice = "(disabled)";

    HardwareManager() = default;
    // Closes the output. By then no audio callback runs.
    ~HardwareManager();

    // Byte 3 of every message sent.
    const std::uint8_t deviceByte = 0;

    // Opens the MIDI output whose device name equals `name` (the last one
    // listed when several share it) and makes it the output, then closes the
    // previous one; a name no device carries, or a device that does not
    // open, leaves no output. The empty name (nothing chosen yet) and
    // "(disabled)" (the hardware pane's entry for no output) select none
    // without asking the system for its devices, so a device of that name
    // cannot be chosen: the pane could not show it as chosen either.
    void setMidiOutput(const juce::String& name);

    // No output any more (the hardware pane's "(disabled)").
    void closeMidiOutput();

    // Makes `next` (null for none) the output and deletes the previous one
    // once the audio thread cannot hold it. Message thread.
    void setOutput(std::unique_ptr<HardwareOutput> next);

    bool hasOutput() const noexcept { return output.load(std::memory_order_acquire) != nullptr; }

    // Sends a 187-byte program dump around a 180-byte program image. Nothing
    // without an output or an image.
    void sendBPRD(const std::uint8_t* image);

    // Sends the 10887-byte user wave and wavetable dump of the wave memory:
    // user control tables 0-11 (wavetables 32-43) as stored, 65535 included,
    // then user waves 0-60. Nothing without an output or a wave memory.
    void sendUWVD(const dsp::SV1Wavetable* waveMemory);

    // Audio thread: the live message of a record at an engine value (a sound
    // or a global parameter message, or nothing for a record the instrument
    // does not know).
    void sendLiveParameter(int record, float value) noexcept;

    // Audio thread: every event of the buffer in buffer order, at once;
    // sample positions play no part.
    void forwardMidi(const juce::MidiBuffer& midi) noexcept;

    // The live message of kind 1 (sound) or 2 (global) for a hardware number
    // (its low byte) and data byte, written to out (at least 11 bytes).
    // Returns its length: 11, 9, or 0 for any other kind.
    static int buildLiveMessage(unsigned kind, unsigned number, std::uint8_t byte, std::uint8_t device,
                                std::uint8_t* out) noexcept;

    // The identifier of the last listed device named `name`; empty when none
    // is (or when that device has no identifier).
    static juce::String findOutputIdentifier(const juce::Array<juce::MidiDeviceInfo>& devices,
                                             const juce::String& name);

private:
    template <typename Send>
    void withAudioOutput(Send&& send) noexcept;

    std::atomic<HardwareOutput*> output{nullptr};
    // Audio-thread sends under way; a replacement waits for it to read 0.
    std::atomic<int> audioSenders{0};
    // Taken by everything but the audio thread: output changes and dumps.
    juce::CriticalSection outputLock;

    JUCE_DECLARE_NON_COPYABLE(HardwareManager)
};
