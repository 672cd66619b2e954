/*
 * Keeps 128 by 8 atomic parameter pointers and one learn-pending pointer. The message thread fills
 * slots through set and add and arms or cancels a learn; handleController, on the audio thread,
 * either completes a pending learn or sets every parameter mapped to the controller. A completed
 * learn is put in the queue, and takeLearned hands it to the message thread.
 */
#include "plugin/ControllerMap.h"

// Each atomic is given a value here, because an array of default-built atomics starts with no
// defined value; relaxed order is enough because no other thread can reach the map before its
// constructor returns.
ControllerMap::ControllerMap() {
    for (auto& controller : slots)
        for (auto& slot : controller)
            slot.store(nullptr, std::memory_order_relaxed);
}

juce::RangedAudioParameter* ControllerMap::get(int controller, int slot) const noexcept {
    if (!isController(controller) || !isSlot(slot))
        return nullptr;
    return slots[controller][slot].load(std::memory_order_acquire);
}

void ControllerMap::set(int controller, int slot, juce::RangedAudioParameter* parameter) noexcept {
    if (isController(controller) && isSlot(slot))
        slots[controller][slot].store(parameter, std::memory_order_release);
}

int ControllerMap::add(int controller, juce::RangedAudioParameter* parameter) noexcept {
    if (!isController(controller) || parameter == nullptr)
        return -1;
    for (int s = 0; s < kNumSlots; ++s) {
        juce::RangedAudioParameter* expected = nullptr;
        // The exchange succeeds only while the slot is still null, so a slot the message thread
        // filled a moment ago is passed over, not overwritten.
        if (slots[controller][s].compare_exchange_strong(expected, parameter, std::memory_order_acq_rel))
            return s;
    }
    // All eight taken: slot 0 is replaced. For example, controller 7 with slots 0 to 7 full
    // returns 0.
    slots[controller][0].store(parameter, std::memory_order_release);
    return 0;
}

void ControllerMap::setLearnPending(juce::RangedAudioParameter* parameter) noexcept {
    pending.store(parameter, std::memory_order_release);
    if (parameter != nullptr && armed)
        armed();
}

juce::RangedAudioParameter* ControllerMap::learnPending() const noexcept {
    return pending.load(std::memory_order_acquire);
}

void ControllerMap::handleController(int controller, int value) noexcept {
    if (!isController(controller))
        return;
    // Looked at before it is taken: the locked exchange only while armed. The
    // exchange, not a plain store, so that a cancel from the message thread
    // is never undone and a learn is never taken twice.
    if (pending.load(std::memory_order_relaxed) != nullptr) {
        if (juce::RangedAudioParameter* parameter = pending.exchange(nullptr, std::memory_order_acq_rel)) {
            const int slot = add(controller, parameter);
            // The slot is never -1 here: the controller was checked above and the exchanged
            // parameter is not null.
            learned.put(Learned{controller, slot});
            return;
        }
    }
    // Value 127 gives about 1.0 and 64 gives about 0.504.
    const float normalised = static_cast<float>(value) * kMidi7BitScale;
    for (auto& slot : slots[controller])
        if (juce::RangedAudioParameter* parameter = slot.load(std::memory_order_acquire))
            parameter->setValueNotifyingHost(normalised);
}

bool ControllerMap::takeLearned(Learned& out) noexcept { return learned.get(out); }
