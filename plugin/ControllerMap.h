// The MIDI controller map: for each of the 128 controllers up to eight host
// parameters that the controller drives, and the learn-pending parameter
// that the next incoming controller is mapped to.
//
// Threads: the audio thread reads the slots for every controller event,
// learns (writes a slot, clears the learn-pending parameter) and applies
// (sets the mapped parameters); the message thread writes slots (loading,
// mapping, freeing) and arms or cancels a learn. Every slot and the
// learn-pending parameter is an atomic pointer, so no side ever sees a torn
// value; a free slot is claimed by compare-and-exchange, so the two threads
// never take the same free slot. A learn's completion goes to the message
// thread through a fixed lock-free ring that the message thread drains: the
// audio thread never allocates, waits or posts a message. Parameters are
// owned by the processor's tree and outlive the map.
#pragma once

#include "engine/containers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// 7-bit MIDI data values (velocities, pressures, controllers) as 0 to 1.
inline constexpr float kMidi7BitScale = 0.007874016f;

class ControllerMap {
public:
    static constexpr int kNumControllers = 128;
    static constexpr int kNumSlots = 8;

    // A slot the audio thread filled by learning, waiting for the message
    // thread to store it in the settings.
    struct Learned {
        int controller = 0;
        int slot = 0;
    };

    ControllerMap();
    ControllerMap(const ControllerMap&) = delete;
    ControllerMap& operator=(const ControllerMap&) = delete;

    static bool isController(int controller) noexcept { return controller >= 0 && controller < kNumControllers; }
    static bool isSlot(int slot) noexcept { return slot >= 0 && slot < kNumSlots; }

    // Any thread: the parameter in a slot; null for a free slot and for
    // numbers outside the map.
    juce::RangedAudioParameter* get(int controller, int slot) const noexcept;

    // Message thread: puts a parameter (null frees the slot) into one slot;
    // numbers outside the map change nothing.
    void set(int controller, int slot, juce::RangedAudioParameter* parameter) noexcept;

    // Puts a parameter into the controller's first free slot, or into slot 0
    // (replacing its parameter) when all eight are taken, and returns the
    // slot; -1 for a controller outside 0-127 or a null parameter.
    int add(int controller, juce::RangedAudioParameter* parameter) noexcept;

    // Message thread: arms a learn for the parameter, or cancels one (null).
    // Arming calls `armed`, if set.
    void setLearnPending(juce::RangedAudioParameter* parameter) noexcept;
    juce::RangedAudioParameter* learnPending() const noexcept;

    // Audio thread: a controller event that is not 120 or 123 (those cancel
    // voices and never reach the map). With a learn pending, the pending
    // parameter takes the controller's first free slot, the learn is cleared
    // and its completion queued; the value is not applied. Otherwise every
    // parameter of the controller's slots, in slot order, is set to
    // value / 127 and its listeners (the host among them) are notified.
    void handleController(int controller, int value) noexcept;

    // Message thread: the oldest learn completion not yet taken.
    bool takeLearned(Learned& learned) noexcept;

    // Message thread: called whenever a learn is armed (the processor starts
    // draining the completions then, and only while a learn is under way).
    std::function<void()> armed;

private:
    std::atomic<juce::RangedAudioParameter*> slots[kNumControllers][kNumSlots];
    std::atomic<juce::RangedAudioParameter*> pending{nullptr};
    // One learn per armed learn: a few entries are plenty. Written by the
    // audio thread only, read by the message thread only.
    tul::Queue<Learned, 16> learned{"ControllerMap::learned"};
};
