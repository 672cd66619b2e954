// Helpers of the preset browser and save dialog tests: an editor shown
// with the browsers of chosen instruments beside the top bar's, the
// entries of a box as text, choices made through the boxes' own lists, and
// user preset files written as the save dialog writes them.
#pragma once

#include "widget_rig.h"

#include <memory>
#include <vector>

namespace sv1test {

// A box's entries in order: item texts, "#" + text for a heading, "-" for
// a separator.
juce::StringArray entriesOf(juce::ComboBox& box);

// Opens a box's list with the mouse and chooses the nth entry (from 0) with
// this text, as a user does. False when the list has no such entry.
bool choose(GenComboBox& box, const juce::String& text, int nth = 0);

// Presses a skin button with the left mouse button.
void press(GenImageButton& button);

// The editor shown; instrument(k) makes the browser of instrument k and
// shows its two boxes in the editor, as the multi page does, and adds it
// to the editor's panes, so that the editor's timer reaches it.
struct ShownBrowsers : ShownEditor {
    ShownBrowsers();
    ~ShownBrowsers();
    PresetSelector& top() { return e().topPane.presetSelector; }
    PresetSelector& instrument(int part);
    // Lets the boxes' change reports, the loads they start and the editor's
    // ticks run until the browsers show the result.
    void settle();

    std::vector<std::unique_ptr<PresetSelector>> instruments;
};

// Writes the processor's present state as a user preset file (multi or
// single, as MultiMode is set first), as the save dialog writes it.
void writeUserPreset(PluginProcessor& p, const juce::String& bank, const juce::String& name, bool multi);

// The plain value of a host parameter.
float plainOf(PluginProcessor& p, const juce::String& id);

} // namespace sv1test
