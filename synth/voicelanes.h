// The workspace of the lanes a part's voices render in side by side (see
// synth/voicelanes.cpp): four or eight lanes of samples and state.
//
// One thread: the audio thread of the part that keeps it. A part keeps one
// from block to block, so that the lanes no voice uses need to be cleared
// only when fewer voices render than before, not at every block.
#pragma once

#include "engine/voice.h"

namespace tul {

struct VoiceLaneWork {
    // The samples and state of four or eight lanes for a segment. Lanes no
    // voice uses hold zeros: their arithmetic stays finite (and at zero) and
    // their results are dropped.
    template <int kLanes>
    struct Lanes {
        static constexpr int kBlock = kVoiceBlockSamples;
        // Every array starts on a 16-byte boundary: the lanes load them four
        // floats or two doubles at a time.
        alignas(16) float x[kBlock][kLanes];       // converter curve output
        alignas(16) double dither[kBlock][kLanes]; // each sample's dither term

        // Converter high-pass.
        alignas(16) double hx1[kLanes];
        alignas(16) double hx2[kLanes];
        alignas(16) double hy1[kLanes];
        alignas(16) double hy2[kLanes];
        // Filter.
        alignas(16) float s1[kLanes];
        alignas(16) float s2[kLanes];
        alignas(16) float s3[kLanes];
        alignas(16) float s4[kLanes];
        alignas(16) float Ga[kLanes];
        alignas(16) float Gb[kLanes];
        alignas(16) float KGb[kLanes];
        alignas(16) float K[kLanes];
        alignas(16) float ra[kLanes];
        alignas(16) float rb[kLanes];
        alignas(16) float k[kLanes];
        alignas(16) float rDen[kLanes];
        alignas(16) float drive10[kLanes];
        alignas(16) float outGain[kLanes];
        // Amplifier and pan smoothers: states and the terms of the held input.
        alignas(16) double ay1[kLanes];
        alignas(16) double ay2[kLanes];
        alignas(16) double py1[kLanes];
        alignas(16) double py2[kLanes];
        alignas(16) double aT0[kLanes];
        alignas(16) double aT1[kLanes];
        alignas(16) double aT[kLanes];
        alignas(16) double pT0[kLanes];
        alignas(16) double pT1[kLanes];
        alignas(16) double pT[kLanes];
        bool highPass[kLanes]; // converter high-pass on
        bool filtered[kLanes]; // filter not bypassed

        // Output (every lane written).
        alignas(16) float left[kBlock][kLanes];
        alignas(16) float right[kBlock][kLanes];

        // Lanes from this one on hold zeros in every sample and state array
        // above (kLanes: not known to).
        int zeroFrom;
    };

    // Nothing known to hold zeros yet.
    VoiceLaneWork() {
        four.zeroFrom = 4;
        eight.zeroFrom = 8;
    }

    Lanes<4> four;
    Lanes<8> eight;
};

} // namespace tul
