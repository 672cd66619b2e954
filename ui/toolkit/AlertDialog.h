// The message overlay: a text and up to two buttons that answer a yes/no
// callback, drawn over the whole window. The editor owns the one instance
// (alertDialog); MIDI learn, preset and bank deletion, import errors and the
// control-table editor show it with show().
//
// Threading: message thread only.
#pragma once

#include "ui/toolkit/EditorPane.h"
#include "ui/toolkit/SV1Widgets.h"

class AlertDialog : public EditorPane {
public:
    explicit AlertDialog(PluginProcessor& processor);

    // Fills the dialog and puts it on screen over the processor's open
    // editor (without one, the content changes and nothing is shown). An
    // empty button text leaves that button out. A click on button 1 closes
    // the overlay, then calls callback(true); button 2 the same with false.
    // The callback may be empty. Another overlay shown over this one takes it
    // off without calling the callback.
    void show(juce::String message, juce::String button1Text, juce::String button2Text,
              std::function<void(bool)> callback);

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Return clicks button 1 and Escape button 2; with one button shown,
    // both keys click that one.
    bool keyPressed(const juce::KeyPress& key) override;

    SV1TextView messageView{true};
    SV1TextButton button1;
    SV1TextButton button2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlertDialog)
};
