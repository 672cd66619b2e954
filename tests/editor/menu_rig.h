// Helpers of the menu tests: a command menu's popup as it is built, and
// its entries chosen as the popup would.
#pragma once

#include "widget_rig.h"

#include "ui/toolkit/SV1Widgets.h"

namespace sv1test {

// Rebuilds the button's popup as a press does and lists its entries in
// order, "-" for a separator.
juce::StringArray entriesOf(SV1MenuButton& button);

// Rebuilds the popup and runs the action of the entry with this text, as
// choosing it does. False when there is no such entry.
bool choose(SV1MenuButton& button, const juce::String& text);

// Opens the popup with a press on the button, as a user does, and waits
// until it is on screen.
bool openByPress(SV1MenuButton& button);

// The normalised value of a record's host parameter for a part.
float valueOf(PluginProcessor& p, int record, int part = 0);
void setValue(PluginProcessor& p, int record, float normalised, int part = 0);

} // namespace sv1test
