// What the tool pages share: a layout helper and the MIDI device lists.
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/GenComponent.h"

// Places a widget that takes its natural height (height -1) at design x with
// that width, its lower edge at design y `bottom`; all times scale.
void placeBottomAt(GenComponent& widget, int x, int bottom, int width, float scale);

// The names of the system's MIDI output destinations and input sources, in
// the order the platform lists them.
juce::StringArray systemMidiOutputNames();
juce::StringArray systemMidiInputNames();
