// What the hardware link sent: an output that records every message into
// storage reserved up front, so recording from the audio thread allocates
// nothing.
#pragma once

#include "plugin/HardwareManager.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace sv1test {

using Bytes = std::vector<std::uint8_t>;

// What an output received. Storage is reserved up front, so recording from
// the audio thread allocates nothing. One writer at a time.
class Recording {
public:
    static constexpr int kBytes = 1 << 21;
    static constexpr int kMessages = 1 << 16;

    Recording() : bytes(kBytes), ends(kMessages), audio(kMessages) {}

    void add(const std::uint8_t* data, int size, bool fromAudio) noexcept {
        const int n = count.load(std::memory_order_relaxed);
        const int start = n == 0 ? 0 : ends[static_cast<std::size_t>(n - 1)];
        if (n >= kMessages || size < 0 || start + size > kBytes) {
            overflow = true;
            return;
        }
        std::memcpy(bytes.data() + start, data, static_cast<std::size_t>(size));
        ends[static_cast<std::size_t>(n)] = start + size;
        audio[static_cast<std::size_t>(n)] = fromAudio;
        count.store(n + 1, std::memory_order_release);
    }

    int messages() const { return count.load(std::memory_order_acquire); }
    Bytes message(int i) const {
        const int start = i == 0 ? 0 : ends[static_cast<std::size_t>(i - 1)];
        return Bytes(bytes.begin() + start, bytes.begin() + ends[static_cast<std::size_t>(i)]);
    }
    bool fromAudioThread(int i) const { return audio[static_cast<std::size_t>(i)]; }
    std::vector<Bytes> all() const {
        std::vector<Bytes> list;
        for (int i = 0; i < messages(); ++i)
            list.push_back(message(i));
        return list;
    }
    void clear() { count = 0; }

    std::atomic<bool> overflow{false};

private:
    std::vector<std::uint8_t> bytes;
    std::vector<int> ends;
    std::vector<bool> audio;
    std::atomic<int> count{0};
};

// Counts outputs deleted while an audio-thread send was inside them.
inline std::atomic<int> gDeletedWhileSending{0};

class RecordingOutput : public HardwareOutput {
public:
    explicit RecordingOutput(Recording& r, std::atomic<int>* deletions = nullptr) : rec(r), deleted(deletions) {}
    ~RecordingOutput() override {
        if (inAudioSend.load() != 0)
            ++gDeletedWhileSending;
        if (deleted != nullptr)
            ++*deleted;
    }
    void send(const std::uint8_t* b, int n) override { rec.add(b, n, false); }
    void sendFromAudioThread(const std::uint8_t* b, int n) noexcept override {
        ++inAudioSend;
        rec.add(b, n, true);
        --inAudioSend;
    }

private:
    Recording& rec;
    std::atomic<int>* deleted;
    std::atomic<int> inAudioSend{0};
};

inline Bytes hex(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

} // namespace sv1test
