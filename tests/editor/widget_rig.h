// Helpers of the widget tests: host gestures and values of a parameter as a
// host sees them, the popup menu open on screen, and an editor opened and
// shown as the test program shows it (rig.h: show).
#pragma once

#include "rig.h"

#include <string>
#include <vector>

namespace sv1test {

// Records what a host hears of one parameter: "begin", "end" and "value"
// events in order, and the last value (normalised).
class HostRecorder : private juce::AudioProcessorParameter::Listener {
public:
    explicit HostRecorder(juce::RangedAudioParameter& parameter);
    ~HostRecorder() override;

    std::vector<std::string> events;
    float lastValue = -1.0f;

    int count(const std::string& kind) const;
    // Every value came between one begin and its end, and gestures nest not.
    bool valuesInsideOneGesture() const;
    void clear() { events.clear(); }

private:
    void parameterValueChanged(int, float value) override;
    void parameterGestureChanged(int, bool starting) override;
    juce::RangedAudioParameter& parameter;
};

// The popup menu on screen (inside the editor or a window of its own), or
// null. Menus open asynchronously: run the loop first.
juce::Component* openMenu();
// The texts of the open menu's items, in order.
juce::StringArray menuItems();
// Chooses the item with this text as a user would (through the item's press
// action) and runs the loop until the menu has answered. False when no such
// item is on screen.
bool chooseMenuItem(const juce::String& text);
// Closes every open menu without a choice and lets the answers run.
void dismissMenus();

// A processor with its editor open and shown (rig.h: show).
struct ShownEditor {
    ShownEditor();
    std::unique_ptr<PluginProcessor> processor;
    EditorPtr editor;
    PluginProcessor& p() { return *processor; }
    VelmoraASICEditor& e() { return *editor; }
    // What is posted delivered, one tick of the editor's timer, and what
    // that tick posted: as the host's loop runs them next.
    void settle();
};

} // namespace sv1test
