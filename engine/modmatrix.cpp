/*
 * Adds or multiplies modulation source values into destination values once per block. bind ties
 * each slot's six parameters to the endpoint. updateSlots turns changed source, control and
 * destination selections into integers. calc then writes the destinations that others read through
 * destinationValue. calc resets a destination only when its stamp differs from blockStamp, so
 * advanceBlockStamp has to run before each block's calc, or the values keep growing from block to
 * block.
 */
#include "engine/modmatrix.h"

#include "engine/debug.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace tul {

ModMatrix::ModMatrix() { drawRandom(); }

void ModMatrix::drawRandom() {
    // The unipolar value runs from 0 to 1 and the bipolar value from -1 to 1, both in steps of
    // 0.0001.
    randomUnipolar = static_cast<float>(random_.next() % 10001) * 0.0001f;
    randomBipolar = static_cast<float>(random_.next() % 20001) * 0.0001f - 1.0f;
}

void ModMatrix::onset(onset_data_t*) {
    drawRandom();
    resetDestinations();
}

void ModMatrix::resetDestinations() {
    for (Destination& d : destinations)
        d.value = d.base;
}

void ModMatrix::bind(ParamHost& host) {
    host_ = &host;
    flagWatch_.forget();
    // Slot 2, for example, binds pids 239 to 244. The integer selections are taken at once, so
    // calc can route before any change flag is raised.
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = slots[i];
        float* targets[6] = {&s.sourceValue, &s.controlValue,  &s.destinationValue,
                             &s.amount,      &s.controlAmount, &s.enable};
        for (int k = 0; k < 6; ++k) {
            const int pid = kFirstSlotPid + 6 * i + k;
            host.bind(pid, targets[k]);
            *targets[k] = Param::infos[pid].defaultValue;
        }
        // Only source, control and destination are kept, because calc reads the amount, control
        // amount and enable directly.
        for (int k = 0; k < 3; ++k)
            params_[i][k] = &host.slots[kFirstSlotPid + 6 * i + k];
        s.source = intSetting(s.sourceValue);
        s.control = intSetting(s.controlValue);
        s.destination = intSetting(s.destinationValue);
    }
}

void ModMatrix::updateSlots() {
    // No flag raised since the last look: none of these is.
    if (host_ && !flagWatch_.raisedSinceLastLook(*host_))
        return;
    bool destinationChanged = false;
    for (int i = 0; i < kSlots; ++i) {
        // Mostly none of the three changed: one test for all.
        if (!params_[i][0] || !(params_[i][0]->changed | params_[i][1]->changed | params_[i][2]->changed))
            continue;
        Slot& s = slots[i];
        if (params_[i][0]->changed) {
            params_[i][0]->changed = false;
            s.source = intSetting(s.sourceValue);
        }
        if (params_[i][1]->changed) {
            params_[i][1]->changed = false;
            s.control = intSetting(s.controlValue);
        }
        if (params_[i][2]->changed) {
            params_[i][2]->changed = false;
            s.destination = intSetting(s.destinationValue);
            destinationChanged = true;
        }
    }
    // calc resets only the destinations that slots reach. Without this step, a destination a slot
    // has just left would keep its last modulated value.
    if (destinationChanged)
        resetDestinations();
}

// The stamp wraps to 0 instead of overflowing a signed int.
void ModMatrix::advanceBlockStamp() { blockStamp = blockStamp == INT_MAX ? 0 : blockStamp + 1; }

void ModMatrix::calc() {
    // Slots routed nowhere do nothing, and most matrices route none: that is
    // found without a test per slot.
    // (Unrolled whole: the usual early return then costs no loop and no
    // saved registers.)
    int routed = 0;
#pragma GCC unroll 40
    for (const Slot& s : slots)
        routed |= s.destination;
    // Negative destinations are nonzero too, so they reach the loop below and get logged.
    if (routed == 0)
        return;
    for (const Slot& s : slots) {
        const int d = s.destination;
        // A negative index is as far out of the table as a too large one.
        if (d >= kDestinations || d < 0) {
            Debug::log(2, "ModMatrix::calc: disIdx %d\n", d);
            continue;
        }
        if (d == 0)
            continue;
        Destination& dest = destinations[d];
        if (dest.stamp != blockStamp) {
            dest.value = dest.base;
            dest.stamp = blockStamp;
        }
        // The destination is already reset at this point, so a slot without a usable source or one
        // switched off (enable under 0.1) leaves it at its base.
        if (s.source <= 0 || s.source >= kSources || !sources[s.source].value)
            continue;
        if (s.enable < 0.1f)
            continue;
        const Source& src = sources[s.source];

        // Amount 0.75 gives a = 0.5, or 0.25 on a squared curve. For a multiplicative, offset
        // destination, amount 0.5 with a unipolar source gives x = 0 + 1, so the value is
        // multiplied by 1.
        const float a = 2.0f * s.amount - 1.0f;
        float x = dest.squaredAmount ? std::fabs(a) * a : a;
        if (s.control > 0 && s.control < kSources && sources[s.control].value) {
            const float ca = 2.0f * s.controlAmount - 1.0f;
            x += ca * *sources[s.control].value * (dest.squaredAmount ? std::fabs(ca) : 1.0f);
        }
        x *= *src.value;
        if (dest.offsetByOne && src.unipolar)
            x += 1.0f;
        float v = dest.multiplicative ? dest.value * x : dest.value + x;
        v = v < -100.0f ? -100.0f : (v > 100.0f ? 100.0f : v);
        dest.value = v;
    }
}

} // namespace tul
