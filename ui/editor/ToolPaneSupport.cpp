/*
 * Implements the tool pages' bottom-aligned layout helper and builds the MIDI device name lists
 * from JUCE's device queries.
 */
#include "ui/editor/ToolPaneSupport.h"

#include <juce_audio_devices/juce_audio_devices.h>

void placeBottomAt(GenComponent& widget, int x, int bottom, int width, float scale) {
    // Height -1 gives the natural height; the widget is then moved up so its bottom sits at bottom
    // times scale, so bottom 140 at scale 0.5 with height 30 puts its top at 40.
    widget.setScaledBounds(x, 0, width, -1, scale);
    widget.setTopLeftPosition(widget.getX(), static_cast<int>(static_cast<float>(bottom) * scale) - widget.getHeight());
}

namespace {

juce::StringArray namesOf(const juce::Array<juce::MidiDeviceInfo>& devices) {
    juce::StringArray names;
    for (const juce::MidiDeviceInfo& d : devices)
        names.add(d.name);
    return names;
}

} // namespace

juce::StringArray systemMidiOutputNames() { return namesOf(juce::MidiOutput::getAvailableDevices()); }

juce::StringArray systemMidiInputNames() { return namesOf(juce::MidiInput::getAvailableDevices()); }
