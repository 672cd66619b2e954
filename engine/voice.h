// The framework voice: request records and the voice state machine.
#pragma once

#include "engine/params.h"

#include <atomic>
#include <cstdint>

namespace tul {

class Timbre;
class SynthVoice;

enum VoiceState {
    kVoiceIdle = 0,
    kVoiceOnsetQueued = 1,
    kVoiceActive = 2,
    kVoiceLegatoQueued = 3,
    kVoiceReleaseQueued = 4,
    kVoiceReleasing = 5,
};

class Voice {
public:
    Voice() = default;

    ParamHost paramHost;
    int index = 0;
    Timbre* owner = nullptr;
    SynthVoice* synthVoice = nullptr;

    // Current note record (copied from the queued onset at onset).
    std::int64_t onsetTime = 0;

    // Published with atomic exchanges: the editor reads it on another thread.
    std::atomic<int> state{kVoiceIdle};
    std::atomic<bool> cancelled{false};
};

} // namespace tul
