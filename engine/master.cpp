/*
 * Turns a timbre's summed voice input into its stereo output, one block of 16 samples at a time.
 * The constructor binds every slot type and bypass, the ramps, the layer gain and the routing to
 * the parameter endpoint, and keeps pointers to their changed flags. process16 drains the endpoint
 * queues and restarts the ramps whose parameter changed. It then recomputes the linear gain and
 * records slot type changes, and only after that sums the lanes and applies volume, pan, fade and
 * dry/wet between the two limiters. A nonzero new slot type calls requestAlgo, which writes
 * through the timbre's parameters to turn other slots off.
 */
#include "engine/master.h"

#include "engine/modmatrix.h"
#include "engine/timbre.h"
#include "synth/dbtogain.h"

#include <climits>
#include <initializer_list>

namespace tul {

namespace {

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// current starts equal to target so nothing glides before the first change. The endpoint writes
// into target, and start() later glides current towards it. The kept flag pointer lets process16
// test and clear the change.
void bindRamp(ParamHost& host, MasterRamp& ramp, int pid, float initial) {
    ramp.current = initial;
    ramp.target = initial;
    host.bind(pid, &ramp.target);
    ramp.changed = &host.slots[pid].changed;
}

} // namespace

Master::Master() {
    paramHost.setParamHostName("Master::ParamHost");
    // The table is filled here, before any block, because process16 reads it whenever the layer
    // gain changes.
    dsp::fillDbToGain();

    for (int n = 0; n < kMasterFxSlots; ++n) {
        MasterFX& s = fx[n];
        s.master = this;
        // Slot n uses type pid 493 + 2n and bypass pid 494 + 2n; slot 2, for example, gets 497 and
        // 498.
        paramHost.bind(kFxTypePid + 2 * n, &s.type);
        paramHost.bind(kFxTypePid + 2 * n + 1, &s.bypass);
        s.typeChanged = &paramHost.slots[kFxTypePid + 2 * n].changed;
    }
    bindRamp(paramHost, layerVolume, kLayerVolumePid, 1.0f);
    bindRamp(paramHost, layerPan, kLayerPanPid, 0.5f);
    // Lane 2 gets pids 491 and 492. Pan 0.5 is the centre: with the pan law in process16 it gives
    // 0.75 of the gain on each side.
    for (int l = 0; l < 3; ++l) {
        bindRamp(paramHost, laneLevel[l], kLaneLevelPid + 2 * l, 1.0f);
        bindRamp(paramHost, lanePan[l], kLaneLevelPid + 2 * l + 1, 0.5f);
    }
    bindRamp(paramHost, dryWet, kDryWetPid, 1.0f);
    paramHost.bind(kLayerGainPid, &layerGain);
    layerGainChanged = &paramHost.slots[kLayerGainPid].changed;
    paramHost.bind(kRoutingPid, &routing);
}

void Master::requestAlgo(int algorithm, MasterFX* slot) {
    // An algorithm outside 1 to 9, or a missing timbre, changes nothing. The calling slot is
    // skipped, so it keeps its own type.
    if (algorithm < 1 || algorithm > 9 || !timbre)
        return;
    for (int n = 0; n < kMasterFxSlots; ++n) {
        if (&fx[n] == slot)
            continue;
        const int pid = kFxTypePid + 2 * n;
        if (intSetting(timbre->getParam(pid)) == algorithm)
            timbre->setParam(pid, 0.0f, 4);
    }
}

float Master::modulation(int destination) const { return modMatrix ? modMatrix->destinationValue(destination) : 0.0f; }

void Master::process16() {
    // Without an active timbre the ramps, flags, fade and sample counter do not move on either.
    if (!timbre || !timbre->active) {
        for (int i = 0; i < 16; ++i)
            outputLeft[i] = outputRight[i] = 0.0f;
        return;
    }

    // The input limiter works in place, so both the wet path and the dry term below use the
    // limited input.
    if (limiterOn)
        inputLimiter.calc16Stereo(inputLeft, inputRight);
    for (int i = 0; i < 16; ++i) {
        outputLeft[i] = inputLeft[i];
        outputRight[i] = inputRight[i];
    }

    paramHost.processQueues();
    // The changed flags below are read only when the endpoint raised any
    // flag since the last block that read them.
    const bool flagsUp = flagWatch_.raisedSinceLastLook(paramHost);

    // Each ramp restarts when its parameter changed, then moves on (the
    // ramps are independent of each other and of the layer gain).
    for (MasterRamp* r : {&layerVolume, &layerPan, &laneLevel[0], &laneLevel[1], &laneLevel[2], &lanePan[0],
                          &lanePan[1], &lanePan[2], &dryWet}) {
        if (flagsUp && *r->changed) {
            r->start();
            *r->changed = false;
        }
        r->advance();
    }
    // Example: layerGain 0.5 indexes 65,536 x 0.7067, about 46,312, which is 10^0.6, about 3.98
    // (+12 dB); layerGain 0 gives exactly 1.
    if (flagsUp && *layerGainChanged) {
        // 65,536 x (0.08 x gain + 2/3) indexes 10^(1.2 x gain) in the table.
        linearGain = dsp::readDbToGain(65536.0f * (0.08f * layerGain + 2.0f / 3.0f));
        *layerGainChanged = false;
    }

    for (MasterFX& s : fx) {
        if (flagsUp && *s.typeChanged) {
            // The flag is cleared even when the new value gives the same integer setting; only a
            // real change claims the algorithm and empties the slot.
            const int t = intSetting(s.type);
            if (t != s.currentType) {
                s.currentType = t;
                if (t != 0)
                    requestAlgo(t, &s);
                s.algo = nullptr;
            }
            *s.typeChanged = false;
        }
    }

    // Every slot passes its input, so every lane of the routing carries the
    // summed input; two or three lanes are levelled, panned and summed.
    int lanes = 1;
    // Routings 1, 2, 5 and 6 give two lanes, routings 3 and 4 give three, and any other value
    // gives one lane.
    switch (intSetting(routing)) {
    case 1:
    case 2:
    case 5:
    case 6: lanes = 2; break;
    case 3:
    case 4: lanes = 3; break;
    default: lanes = 1; break;
    }
    // Each lane carries the same signal, so the sum is scaled down. Two centred lanes at level 1
    // give 0.75 + 0.75 = 1.5 per side, which 0.5 brings back to 0.75.
    float laneFactor = 1.0f;
    if (lanes > 1) {
        laneFactor = lanes == 2 ? 0.5f : 0.33f;
        float sumL[16] = {};
        float sumR[16] = {};
        for (int l = 0; l < lanes; ++l) {
            const float lv = modulation(ModMatrix::kLaneLevel1 + l) + laneLevel[l].current;
            const float g = lv * lv;
            const float p = clamp01(lanePan[l].current);
            // The pan law gives p = 0 as (g, 0), p = 1 as (0, g) and p = 0.5 as (0.75g, 0.75g).
            // Each side only scales its own channel.
            const float kl = g * (1.0f - p * p);
            const float kr = g * (p * (2.0f - p));
            for (int i = 0; i < 16; ++i) {
                sumL[i] += outputLeft[i] * kl;
                sumR[i] += outputRight[i] * kr;
            }
        }
        for (int i = 0; i < 16; ++i) {
            outputLeft[i] = sumL[i];
            outputRight[i] = sumR[i];
        }
    }

    // Volume is squared for gain: 0.5 gives 0.25.
    const float vol = modulation(ModMatrix::kLayerVolume) + layerVolume.current;
    const float g = vol * vol * laneFactor * linearGain;
    const float p = clamp01(modulation(ModMatrix::kLayerPan) + layerPan.current);
    float gL = g * (1.0f - p * p);
    float gR = g * (p * (2.0f - p));

    // fadeOut wins over fadeIn and holds at 0 without clearing itself; !(fade > 0) also stops a
    // NaN. With fadeStep 0.25 the gain goes 0.5625, 0.25, 0.0625, 0.
    if (fadeOut) {
        fade -= fadeStep;
        if (!(fade > 0.0f))
            fade = 0.0f;
        gL *= fade * fade;
        gR *= fade * fade;
    } else if (fadeIn) {
        fade += fadeStep;
        if (fade > 1.0f) {
            fade = 1.0f;
            fadeIn = false;
        }
        gL *= fade * fade;
        gR *= fade * fade;
    }

    // w = 1 gives all wet, w = 0 gives all dry, and w = 0.5 gives 0.75 of each. The dry term also
    // carries volume, pan and fade.
    const float w = dryWet.current;
    const float wet = w * (2.0f - w);
    const float dry = 1.0f - w * w;
    for (int i = 0; i < 16; ++i) {
        outputLeft[i] = outputLeft[i] * gL * wet + inputLeft[i] * gL * dry;
        outputRight[i] = outputRight[i] * gR * wet + inputRight[i] * gR * dry;
    }

    if (limiterOn)
        outputLimiter.calc16Stereo(outputLeft, outputRight);

    // voiceCount returns to zero so that the caller's count for the next block starts from
    // nothing.
    sampleCounter += 16;
    previousVoiceCount = voiceCount;
    voiceCount = 0;
}

} // namespace tul
