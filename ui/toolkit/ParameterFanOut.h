// Carries host parameter changes from whatever thread made them to the
// message thread, for one processor and its editor, without allocating,
// locking or posting on the changing thread. One per processor (it outlives
// every editor and binding of that processor, so no changing thread ever
// reaches a freed one); the open editor's timer drains it, and nothing else.
//
// It carries two kinds of change:
// - The editor's listened parameters: each has a slot with its last value
//   and a changed flag; the drain hands the changed slots to the editor, in
//   registration order.
// - The widget bindings (ParamAttachment): a binding raises its own flag and
//   the fan-out's; the drain delivers every flagged binding the parameter's
//   current value, in the order the bindings were made.
//
// Threading contract:
// - listen, add, remove, drain: message thread only. listen runs while
//   nothing posts (the editor registers its parameter listeners after it and
//   removes them before the next).
// - post, indexOf, bindingChanged: any thread, concurrently (the host's
//   audio and automation threads, the message thread). Lock-free and
//   allocation-free.
// Several changes of one parameter between two drains arrive as one, with
// the last value. A value written while its slot is being drained arrives
// at this drain or the next one, never lost.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class ParamAttachment;

class ParameterFanOut {
public:
    ParameterFanOut() = default;
    ParameterFanOut(const ParameterFanOut&) = delete;
    ParameterFanOut& operator=(const ParameterFanOut&) = delete;

    // ids: the listened host parameter ids in registration order, replacing
    // the previous ones (with their unread changes).
    void listen(const std::vector<juce::String>& ids);

    // The slot of an id, or -1 for an id that is not listened.
    int indexOf(const juce::String& id) const noexcept;

    // Records value as the slot's last value and marks it changed.
    void post(int index, float value) noexcept;

    // Bindings join at construction and leave at destruction.
    void add(ParamAttachment* binding);
    void remove(ParamAttachment* binding);
    // A binding's flag went up.
    void bindingChanged() noexcept { anyBindingChanged.store(true, std::memory_order_release); }

    // Hands every changed slot, in registration order, to
    // deliver(index, id, value) and clears its flag, then delivers the
    // flagged bindings. Returns at once when nothing changed since the last
    // drain.
    template <typename Deliver>
    void drain(Deliver&& deliver) {
        if (anyChanged.exchange(false, std::memory_order_acquire))
            for (std::size_t i = 0; i < idList.size(); ++i) {
                Slot& slot = slots[i];
                if (slot.changed.load(std::memory_order_relaxed) &&
                    slot.changed.exchange(false, std::memory_order_acquire))
                    deliver(static_cast<int>(i), idList[i], slot.value.load(std::memory_order_relaxed));
            }
        if (anyBindingChanged.exchange(false, std::memory_order_acq_rel))
            deliverBindings();
    }

    const std::vector<juce::String>& ids() const noexcept { return idList; }

private:
    struct Slot {
        std::atomic<float> value{0.0f};
        std::atomic<bool> changed{false};
    };

    void deliverBindings();

    std::vector<juce::String> idList;
    std::unique_ptr<Slot[]> slots;
    // Ids sorted for the lookup, with their slots.
    std::vector<std::pair<juce::String, int>> sorted;
    std::atomic<bool> anyChanged{false};

    std::vector<ParamAttachment*> bindings;
    std::atomic<bool> anyBindingChanged{false};
    // Set while deliverBindings walks the list: a value callback may make or
    // remove bindings.
    bool delivering = false;
};
