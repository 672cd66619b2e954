// Computer-keyboard note input of the editor window: keys of the computer
// keyboard become notes in the processor's keyboard state while the
// processor's keyboard-enable flag is set. Nothing sets that flag, so the
// listener returns at once; the key map comes with the note input's own
// work. Key events are never consumed.
//
// Threading: message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

class VirtualKeyboard : public juce::KeyListener {
public:
    explicit VirtualKeyboard(PluginProcessor& processor);

    bool keyPressed(const juce::KeyPress& key, juce::Component* originator) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* originator) override;

    PluginProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirtualKeyboard)
};
