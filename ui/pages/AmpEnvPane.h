// The volume-envelope page of one part: attack, decay, sustain and release,
// each with a modulation amount and source, and the envelope view (no
// delay; the first two columns stay empty).
//
// Threading: message thread only (see EnvelopePane.h).
#pragma once

#include "ui/pages/EnvelopePane.h"

class AmpEnvPane : public EnvelopePane {
public:
    AmpEnvPane(PluginProcessor& processor, int part);

    SV1Knob attack{0, 0, 1};
    SV1Knob decay{0, 0, 1};
    SV1Knob sustain{0, 0, 1};
    SV1Knob release{0, 0, 1};
    SV1Knob attackMod{1, 0, 1};
    SV1Knob decayMod{1, 0, 1};
    SV1Knob sustainMod{1, 0, 1};
    SV1Knob releaseMod{1, 0, 1};
    SV1PopupButton attackModSource{0};
    SV1PopupButton decayModSource{0};
    SV1PopupButton sustainModSource{0};
    SV1PopupButton releaseModSource{0};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AmpEnvPane)
};
