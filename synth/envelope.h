// Control-rate generators of a voice: the delay/ADSR envelope and the
// 8-point wave envelope. Both step once per control update of the voice.
#pragma once

#include <atomic>
#include <cstdint>

namespace dsp {

enum EnvState {
    kEnvDelay = 1,
    kEnvAttack = 2,
    kEnvDecay = 3,
    kEnvSustain = 4,
    kEnvRelease = 5,
    kEnvFinished = 6,
};

// Delay, attack, decay, sustain, release. Rates run through TIMT, so 0 is
// the fastest and 1 the slowest.
class SV1Env {
public:
    float value = 0.0f;        // 0 to 1
    float releaseLevel = 0.0f; // the value when the release started (for the editor)
    float delay = 0.0f;        // a whole number of control updates
    float attack = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.0f;
    std::atomic<int> state{0}; // EnvState; 0 or anything else does nothing
    int delayCounter = 0;
    std::atomic<int> stepCounter{0};       // counts every step; read by the editor
    std::atomic<float> levelReadout{0.0f}; // value, published for the editor at every change

    void calc();

    // Note start: value, counters 0; delay stage, or attack without delay.
    void start();
    // Note release: release stage with the step counter at 0.
    void startRelease();
};

class SV1WaveEnv {
public:
    float value = 0.0f;
    float pointValues[8] = {};
    std::uint8_t pointTimes[8] = {};  // indices into TIMT
    std::atomic<int> currentPoint{0}; // the point whose value is approached
    int keyOffPoint = 0;
    int loopPoint = 0;
    std::uint8_t released = 0;
    std::uint8_t loopMode = 0;
    std::uint8_t holding = 0;  // stopped at the key-off point
    std::uint8_t finished = 0; // passed the last point
    std::atomic<int> stepCounter{0};
    std::atomic<int> loopCounter{0};
    float segmentStart = 0.0f;
    std::atomic<int> progress{0};          // 0 to 16384 within the current segment
    std::atomic<float> levelReadout{0.0f}; // value, published for the editor at every change

    static constexpr int kProgressFull = 16384;

    void calc();

    // Note start: point 0, value 0, counters and flags clear.
    void start();
    // Note release: continue after the key-off point.
    void startRelease();
};

} // namespace dsp
