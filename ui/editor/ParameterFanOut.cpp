/*
 * Builds the id lookup, and posts values into the slots that drain later reads on the message
 * thread.
 */
#include "ui/editor/ParameterFanOut.h"

#include <algorithm>

ParameterFanOut::ParameterFanOut(const std::vector<juce::String>& listenedIds)
    : idList(listenedIds), count(static_cast<int>(listenedIds.size())), slots(new Slot[listenedIds.size()]) {
    sorted.reserve(idList.size());
    for (int i = 0; i < count; ++i)
        sorted.emplace_back(idList[static_cast<std::size_t>(i)], i);
    // Pairs sort by id, then by slot, so for a repeated id the lookup finds its first slot.
    std::sort(sorted.begin(), sorted.end());
}

int ParameterFanOut::indexOf(const juce::String& id) const noexcept {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), id,
                                     [](const std::pair<juce::String, int>& entry, const juce::String& key) {
                                         return entry.first < key;
                                     });
    return it != sorted.end() && it->first == id ? it->second : -1;
}

void ParameterFanOut::post(int index, float value) noexcept {
    if (index < 0 || index >= count)
        return;
    Slot& slot = slots[static_cast<std::size_t>(index)];
    // The value is stored before the flags are released, so a drain that acquires a flag sees this
    // value or a later one.
    slot.value.store(value, std::memory_order_relaxed);
    slot.changed.store(true, std::memory_order_release);
    anyChanged.store(true, std::memory_order_release);
}
