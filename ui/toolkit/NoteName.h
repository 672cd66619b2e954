// The name the tables and pages give a MIDI note number: its pitch class
// ("C", "C#", ... "B") followed by the octave n / 12 - 2, so 0 reads C-2,
// 60 C3 and 127 G8. Any byte value is named the same way (255 reads D#19).
//
// Threading: none (pure function).
#pragma once

#include "synth/synthdata.h"

#include <juce_core/juce_core.h>

inline juce::String noteName(int note) {
    const int pitchClass = ((note % 12) + 12) % 12;
    const int octave = (note - pitchClass) / 12 - 2;
    return juce::String(dsp::SV1WavetableNames[dsp::kSelectableTables + pitchClass]) + juce::String(octave);
}
