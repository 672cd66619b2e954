/*
 * Steps a voice's two envelopes once per control update, turning TIMT rate entries into per-step
 * changes. SV1Env moves through its stages by its atomic state, which start or startRelease must
 * set before calc does anything. SV1WaveEnv approaches its eight point values in turn, holding or
 * looping at the key-off point until startRelease moves past it. Both publish value and counters
 * through atomics for the editor.
 */
#include "synth/envelope.h"

#include "synth/dsptables.h"

namespace dsp {

namespace {

inline float rateOf(float x) { return static_cast<float>(TIMT[timtIndex(x)]); }

// Integer part of a non-negative count, limited to the int range.
inline int wholeCount(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 2.0e9f)
        return 2000000000;
    return static_cast<int>(v);
}

inline int clampPoint(int p) { return p < 0 ? 0 : (p > 7 ? 7 : p); }

} // namespace

void SV1Env::calc() {
    switch (state.load(std::memory_order_relaxed)) {
    case kEnvDelay:
        // A delay of D makes D + 1 silent steps.
        value = 0.0f;
        // Example: delay 2.7 gives 2; the counter is checked at 0, 1 and 2, so attack begins after
        // three silent steps.
        if (delayCounter >= wholeCount(delay))
            state.exchange(kEnvAttack);
        ++delayCounter;
        break;
    case kEnvAttack:
        // 3.0518509e-5 is about 1/32767, so each step adds rate/32767 of the remaining gap to 1.
        value += (3.0518509e-5f - value / 32767.0f) * rateOf(attack);
        // The approach never reaches 1, so it ends at 32512/32767, about 0.992, and snaps to 1.
        if (attack == 0.0f || value * 32767.0f >= 32512.0f) {
            value = 1.0f;
            if (decay == 0.0f) {
                value = sustain;
                state.exchange(kEnvSustain);
            } else {
                state.exchange(kEnvDecay);
            }
        }
        break;
    case kEnvDecay: {
        // Exponential approach in 16-bit fixed point: it can stay a hair
        // above sustain, still decaying.
        const auto fixed = [](float v) -> std::int64_t {
            const float s = v * 65536.0f;
            if (!(s == s))
                return 0;
            return s > 1.0e12f ? std::int64_t(1e12) : (s < -1.0e12f ? -std::int64_t(1e12) : std::int64_t(s));
        };
        const std::int64_t diff = fixed(sustain) - fixed(value);
        // The factor is about 1/(65536 x 32767): it turns the fixed-point gap back into a float
        // and takes rate/32767 of it, as in the attack.
        value += static_cast<float>(diff * TIMT[timtIndex(decay)]) * 4.656755e-10f;
        if (decay == 0.0f || !(value > sustain)) {
            value = sustain;
            state.exchange(kEnvSustain);
        }
        break;
    }
    case kEnvSustain: value = sustain; break;
    case kEnvRelease:
        // Removes rate/32767 of the value per step; below 0.0001 it ends at 0.
        value -= value * rateOf(release) / 32767.0f;
        if (release == 0.0f || !(value > 0.0001f)) {
            value = 0.0f;
            state.exchange(kEnvFinished);
        }
        break;
    default: break;
    }
    levelReadout.store(value, std::memory_order_relaxed);
    stepCounter.fetch_add(1);
}

void SV1Env::start() {
    value = 0.0f;
    levelReadout.store(0.0f, std::memory_order_relaxed);
    delayCounter = 0;
    stepCounter.exchange(0);
    // This is the same wholeCount test as the delay stage, so a delay below 1 starts with attack.
    state.exchange(wholeCount(delay) > 0 ? kEnvDelay : kEnvAttack);
}

void SV1Env::startRelease() {
    releaseLevel = value;
    stepCounter.exchange(0);
    state.exchange(kEnvRelease);
}

void SV1WaveEnv::calc() {
    const int raw = currentPoint.load(std::memory_order_relaxed);
    int p = clampPoint(raw);
    if (p != raw)
        currentPoint.exchange(p);
    const float target = pointValues[p];
    const float r = static_cast<float>(TIMT[pointTimes[p] > 127 ? 127 : pointTimes[p]]) * 1.5259255e-5f;

    if (value < target) {
        value += r;
        if (value > target)
            value = target;
    } else if (value > target) {
        value -= r;
        if (value < target)
            value = target;
    }
    levelReadout.store(value, std::memory_order_relaxed);
    stepCounter.fetch_add(1);

    int prog;
    if (finished || target == segmentStart) {
        // A segment whose target equals its start is complete.
        prog = kProgressFull;
    } else {
        // Limited before the conversion: the target may have moved since the
        // segment started.
        const float f = (value - segmentStart) * 16384.0f / (target - segmentStart);
        // Example: from 0.2 toward 0.6 at value 0.3, f = 0.1 x 16384 / 0.4 = 4096.
        prog = !(f > 0.0f) ? 0 : (f >= 16384.0f ? kProgressFull : static_cast<int>(f));
    }
    progress.exchange(prog);

    if (value != target)
        return;

    // After release, points run up to 7 and then finish; in loop mode, a loop point that differs
    // from the key-off point jumps back to it.
    if (released) {
        if (loopMode && keyOffPoint != loopPoint && p == loopPoint) {
            // Release loop between the key-off point and the loop point.
            p = clampPoint(keyOffPoint);
            loopCounter.fetch_add(1);
        } else if (p > 6) {
            finished = 1;
        } else {
            ++p;
        }
    } else if (p == keyOffPoint) {
        if (loopMode && loopPoint < p) {
            // Sustain loop back to the loop point.
            p = clampPoint(loopPoint);
            loopCounter.fetch_add(1);
        } else {
            holding = 1;
        }
    } else if (p <= 6) {
        ++p;
    }
    currentPoint.exchange(p);

    // While holding, segmentStart stays, so progress keeps reading full; otherwise the next
    // segment starts from the reached value.
    if (!holding) {
        segmentStart = value;
        progress.exchange(finished ? kProgressFull : 0);
    }
}

void SV1WaveEnv::start() {
    value = 0.0f;
    levelReadout.store(0.0f, std::memory_order_relaxed);
    segmentStart = 0.0f;
    currentPoint.exchange(0);
    stepCounter.exchange(0);
    loopCounter.exchange(0);
    progress.exchange(0);
    released = 0;
    holding = 0;
    finished = 0;
}

void SV1WaveEnv::startRelease() {
    int p = clampPoint(keyOffPoint);
    released = 1;
    holding = 0;
    finished = 0;
    // Release resumes at the point after key-off, or stays at 7.
    if (p != 7)
        ++p;
    currentPoint.exchange(p);
    segmentStart = value;
    stepCounter.exchange(0);
}

} // namespace dsp
