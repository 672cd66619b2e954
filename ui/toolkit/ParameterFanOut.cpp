/*
 * Keeps the listened ids with one atomic slot each plus a sorted copy for lookup, and the widget
 * bindings list that the drain walks.
 */
#include "ui/toolkit/ParameterFanOut.h"

#include "ui/toolkit/ParamAttachment.h"

#include <algorithm>

void ParameterFanOut::listen(const std::vector<juce::String>& listenedIds) {
    idList = listenedIds;
    // Fresh slots drop the previous ids' unread changes, and anyChanged is cleared to match.
    slots.reset(new Slot[idList.size()]);
    sorted.clear();
    sorted.reserve(idList.size());
    for (std::size_t i = 0; i < idList.size(); ++i)
        sorted.emplace_back(idList[i], static_cast<int>(i));
    std::sort(sorted.begin(), sorted.end());
    anyChanged.store(false, std::memory_order_relaxed);
}

int ParameterFanOut::indexOf(const juce::String& id) const noexcept {
    const auto it = std::lower_bound(
        sorted.begin(), sorted.end(), id,
        [](const std::pair<juce::String, int>& entry, const juce::String& key) { return entry.first < key; });
    // With a repeated id, the pair with the lower slot sorts first and is the one found.
    return it != sorted.end() && it->first == id ? it->second : -1;
}

void ParameterFanOut::post(int index, float value) noexcept {
    // Makes a post to -1, indexOf's answer for an unlistened id, a no-op.
    if (index < 0 || static_cast<std::size_t>(index) >= idList.size())
        return;
    Slot& slot = slots[static_cast<std::size_t>(index)];
    slot.value.store(value, std::memory_order_relaxed);
    // Value, then slot flag, then anyChanged, the flags with release, so a drain that sees a flag
    // also sees its value.
    slot.changed.store(true, std::memory_order_release);
    anyChanged.store(true, std::memory_order_release);
}

void ParameterFanOut::add(ParamAttachment* binding) { bindings.push_back(binding); }

void ParameterFanOut::remove(ParamAttachment* binding) {
    // Bindings mostly go in the reverse order of their making.
    for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
        if (*it == binding) {
            if (delivering)
                *it = nullptr; // the walk in progress compacts the list
            else
                bindings.erase(std::next(it).base());
            return;
        }
}

void ParameterFanOut::deliverBindings() {
    // Walk by index, and leave removed entries empty until the walk is over.
    delivering = true;
    // Indexing with the size reread each pass survives bindings that a callback adds, and reaches
    // them in this same walk.
    for (std::size_t i = 0; i < bindings.size(); ++i)
        if (ParamAttachment* binding = bindings[i])
            binding->deliverIfChangedElsewhere();
    delivering = false;
    bindings.erase(std::remove(bindings.begin(), bindings.end(), nullptr), bindings.end());
}
