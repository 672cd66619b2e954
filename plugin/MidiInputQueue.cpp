/*
 * Producers copy a message into the slot at writeIndex under producerLock, then publish it by
 * advancing writeIndex; the audio thread copies the slot at readIndex with front and frees it with
 * pop. Both indices wrap at 2^32, which the capacity divides, so their difference stays the queued
 * count.
 */
#include "plugin/MidiInputQueue.h"

#include <cstring>

bool MidiInputQueue::add(const juce::MidiMessage& message, int samplePosition) {
    return add(message.getRawData(), message.getRawDataSize(), samplePosition);
}

bool MidiInputQueue::add(const std::uint8_t* bytes, int size, int samplePosition) {
    if (bytes == nullptr || size < 1 || size > kMaxBytes)
        return false;
    const juce::ScopedLock lock(producerLock);
    const std::uint32_t w = writeIndex.load(std::memory_order_relaxed);
    // Acquiring readIndex ensures the consumer's copy out of this slot has finished before the
    // slot is overwritten.
    if (w - readIndex.load(std::memory_order_acquire) >= static_cast<std::uint32_t>(kCapacity))
        return false;
    Event& e = events[w & kMask];
    e.samplePosition = samplePosition;
    e.size = size;
    std::memcpy(e.bytes, bytes, static_cast<std::size_t>(size));
    // Release pairs with the consumer's acquire load, so the consumer sees the copied bytes.
    writeIndex.store(w + 1, std::memory_order_release);
    return true;
}

int MidiInputQueue::freeSlots() const noexcept {
    const std::uint32_t used = writeIndex.load(std::memory_order_relaxed) - readIndex.load(std::memory_order_acquire);
    return kCapacity - static_cast<int>(used);
}

bool MidiInputQueue::front(Event& event) const noexcept {
    const std::uint32_t r = readIndex.load(std::memory_order_relaxed);
    if (r == writeIndex.load(std::memory_order_acquire))
        return false;
    event = events[r & kMask];
    return true;
}

void MidiInputQueue::pop() noexcept {
    const std::uint32_t r = readIndex.load(std::memory_order_relaxed);
    if (r != writeIndex.load(std::memory_order_acquire))
        readIndex.store(r + 1, std::memory_order_release);
}

bool MidiInputQueue::isEmpty() const noexcept {
    return readIndex.load(std::memory_order_relaxed) == writeIndex.load(std::memory_order_acquire);
}

void MidiInputQueue::clear() noexcept {
    // Events added after this load stay queued.
    readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
}
