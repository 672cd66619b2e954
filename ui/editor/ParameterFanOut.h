// Carries changes of the editor's listened host parameters from whatever
// thread changed them to the message thread, without allocating, locking or
// posting on the changing thread: each listened parameter has a slot with
// its last value and a changed flag; the editor's timer drains the slots in
// registration order.
//
// Threading contract:
// - Construction and destruction: message thread, while nothing posts (the
//   owner registers its parameter listeners after construction and removes
//   them before destruction).
// - post, indexOf: any thread, concurrently (the host's audio and automation
//   threads, the message thread). Lock-free and allocation-free.
// - drain: message thread only.
// Several changes of one parameter between two drains arrive as one, with
// the last value. A value written while its slot is being drained arrives
// at this drain or the next one, never lost.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class ParameterFanOut {
public:
    // ids: the listened host parameter ids in registration order.
    explicit ParameterFanOut(const std::vector<juce::String>& ids);

    // The slot of an id, or -1 for an id that is not listened.
    int indexOf(const juce::String& id) const noexcept;

    // Records value as the slot's last value and marks it changed.
    void post(int index, float value) noexcept;

    // Hands every changed slot, in registration order, to
    // deliver(index, id, value) and clears its flag. Returns at once when
    // nothing changed since the last drain.
    template <typename Deliver>
    void drain(Deliver&& deliver) {
        if (!anyChanged.exchange(false, std::memory_order_acquire))
            return;
        for (int i = 0; i < count; ++i) {
            Slot& slot = slots[static_cast<std::size_t>(i)];
            if (slot.changed.load(std::memory_order_relaxed) && slot.changed.exchange(false, std::memory_order_acquire))
                deliver(i, idList[static_cast<std::size_t>(i)], slot.value.load(std::memory_order_relaxed));
        }
    }

    int size() const noexcept { return count; }
    const std::vector<juce::String>& ids() const noexcept { return idList; }

private:
    struct Slot {
        std::atomic<float> value{0.0f};
        std::atomic<bool> changed{false};
    };

    const std::vector<juce::String> idList;
    const int count;
    std::unique_ptr<Slot[]> slots;
    // Ids sorted for the lookup, with their slots.
    std::vector<std::pair<juce::String, int>> sorted;
    std::atomic<bool> anyChanged{false};
};
